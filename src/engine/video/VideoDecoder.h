// Reads one local video file with FFmpeg: opens it, finds its video stream and decodes
// the frames one after another into RGBA pixels (4 bytes a pixel, rows top to bottom).
// Used from one thread at a time: VideoPlayer runs one on its worker thread.
//
//     VideoDecoder decoder;
//     if (!decoder.Open("file:///data/cache/Videos/ab12.mp4")) use(decoder.Error());
//     std::vector<std::uint8_t> rgba(decoder.Info().width * decoder.Info().height * 4);
//     double seconds;
//     while (decoder.Next(rgba.data(), seconds) == VideoDecoder::Result::Frame) { ... }
//
// Only local files are read. Video files come from downloads, so they are hostile: FFmpeg
// may open nothing but files (no network or other protocols, also not from inside a
// playlist), only MP4/QuickTime and Matroska/WebM containers are probed, pictures larger
// than 4096 pixels a side are refused, and no message names the file. FFmpeg's own log
// is kept quiet (it would print the file's name); Error() says what went wrong.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

struct VideoInfo {
    int width = 0;
    int height = 0;
    double frameRate = 0;         // frames per second
    double length = 0;            // seconds, as the file states it
    std::int64_t frameCount = 0;  // as the file states it (or length times frame rate)
};

class VideoDecoder {
public:
    static constexpr int MaxSide = 4096;

    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // The local file a player's url names: "file://" followed by an absolute path, an
    // absolute path, or a path relative to the resource root ("Video/sample1.mp4").
    // Empty for anything else ("http://...", "pipe:", "file://host/...").
    static std::optional<std::filesystem::path> LocalFile(std::string_view url);

    // Opens the file and readies the decoder; false with Error() set when it cannot.
    bool Open(std::string_view url);
    bool IsOpen() const;
    const VideoInfo& Info() const;

    enum class Result { Frame, End, Failed };
    // The next frame into `rgba` (Info().width * height * 4 bytes) and its time in seconds
    // from the start. End after the last frame; Failed (Error() set) for a damaged file.
    Result Next(std::uint8_t* rgba, double& seconds);
    // Back to the first frame; false with Error() set when the file cannot seek.
    bool Rewind();

    const std::string& Error() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace Engine
