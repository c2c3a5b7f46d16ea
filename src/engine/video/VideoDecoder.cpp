/*
 * Turns one local video file into a sequence of RGBA pictures with times, using FFmpeg to demux,
 * decode and scale. Everything for the current file sits in one State object, which Open replaces
 * as a whole, so a failed Open leaves nothing behind but its message. Open must succeed before
 * Next can give pictures. Next pulls pictures from the decoder and feeds it packets only when it
 * asks for more. Rewind then seeks back and clears the decoder, so that Next can run through the
 * same file again.
 */
#include "engine/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <system_error>

#include "engine/Resources.h"

namespace Engine {
namespace {

// Containers promotion videos come in; nothing else is even probed.
constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";
// Packets the decoder may refuse before the file counts as damaged.
constexpr int kMaxBadPackets = 32;

// av_strerror writes a generic text even for a code it does not know, so the result can go
// straight into a message.
std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

// Owns the raw FFmpeg handles of one file. A handle stays null until Open reaches its step, and a
// non-null codec after Open is what counts as open.
struct VideoDecoder::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    double timeBase = 0;
    // Counted in units of the stream's time base, like the frame timestamps it is subtracted from.
    std::int64_t startPts = 0;
    std::int64_t decoded = 0;  // frames of the current pass
    bool draining = false;     // the demuxer is done; the decoder gives what it holds
    int badPackets = 0;
    VideoInfo info;
    std::string error;

    // Each of these calls accepts a null handle, so a State that Open gave up on halfway is
    // released the same way as a complete one.
    ~State() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// The state exists from the start, because the accessors and Next read it without a null check.
VideoDecoder::VideoDecoder() : state(std::make_unique<State>()) {}
VideoDecoder::~VideoDecoder() = default;

// A NUL byte is refused because FFmpeg gets the path as a C string, which would end there and name
// a different file.
std::optional<std::filesystem::path> VideoDecoder::LocalFile(std::string_view url) {
    if (url.empty() || url.find('\0') != std::string_view::npos) return std::nullopt;
    constexpr std::string_view scheme = "file://";
    if (url.size() >= scheme.size() && url.substr(0, scheme.size()) == scheme) {
        url.remove_prefix(scheme.size());
        // Only "file:///abs/path": a host part would name another machine.
        if (url.empty() || url.front() != '/') return std::nullopt;
        return std::filesystem::path(url);
    }
    if (url.front() == '/') return std::filesystem::path(url);
    // Anything with a scheme ("http:", "pipe:", "concat:") is not a plain path.
    const auto colon = url.find(':');
    const auto slash = url.find('/');
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) return std::nullopt;
    return Resources::Root() / std::filesystem::path(url);
}

bool VideoDecoder::IsOpen() const { return state->codec != nullptr; }
// The reference points into the current State, so it is valid only until the next Open or the
// decoder's destruction.
const VideoInfo& VideoDecoder::Info() const { return state->info; }
const std::string& VideoDecoder::Error() const { return state->error; }

bool VideoDecoder::Open(std::string_view url) {
    // The previous file is closed here, even if the new one then fails to open.
    state = std::make_unique<State>();
    State& s = *state;
    // Swapping in an empty State frees what was opened so far and makes IsOpen false. `s` dangles
    // afterwards, so callers must return at once.
    auto fail = [&](std::string message) {
        const std::string kept = std::move(message);
        state = std::make_unique<State>();
        state->error = kept;
        return false;
    };
    // FFmpeg's own lines would carry the file's name and go straight to stderr.
    av_log_set_level(AV_LOG_QUIET);

    const auto file = LocalFile(url);
    if (!file) return fail("only local video files can be played");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*file, ec)) return fail("the video file does not exist");

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    // "file:" in front, so that a name with a colon is never read as another protocol.
    const std::string ffmpegUrl = "file:" + file->string();
    // On failure this call frees the context and nulls the pointer. It leaves unused options in
    // the dictionary, which is therefore freed on both paths.
    int rc = avformat_open_input(&s.format, ffmpegUrl.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) return fail("the video file cannot be read (" + AvError(rc) + ")");
    rc = avformat_find_stream_info(s.format, nullptr);
    if (rc < 0) return fail("the video file is damaged (" + AvError(rc) + ")");

    const AVCodec* decoder = nullptr;
    s.stream = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (s.stream == AVERROR_DECODER_NOT_FOUND || (s.stream >= 0 && !decoder))
        return fail("the video's picture format cannot be decoded");
    if (s.stream < 0) return fail("the file has no video stream");
    // The demuxer may skip the packets of discarded streams, which saves reading sound; Next still
    // checks the stream index of what arrives.
    for (unsigned i = 0; i < s.format->nb_streams; ++i) {
        if (static_cast<int>(i) != s.stream) s.format->streams[i]->discard = AVDISCARD_ALL;
    }
    AVStream* stream = s.format->streams[s.stream];
    const AVCodecParameters* par = stream->codecpar;
    // The limit also keeps the buffer size within an int: 4096 * 4096 * 4 is 67,108,864 bytes.
    if (par->width <= 0 || par->height <= 0 || par->width > MaxSide || par->height > MaxSide)
        return fail("the video's picture size is not supported");

    // An interrupted download: the file's index names pictures past its end.
    if (const int entries = avformat_index_get_entries_count(stream); entries > 0) {
        // For example, a last entry at 9,000,000 with 50,000 bytes cannot fit in a file of
        // 8,000,000. An unknown file size comes back negative and skips the test.
        const AVIndexEntry* last = avformat_index_get_entry(stream, entries - 1);
        const std::int64_t size = avio_size(s.format->pb);
        if (last && size > 0 && last->pos + last->size > size) return fail("the video file is cut off");
    }

    s.codec = avcodec_alloc_context3(decoder);
    if (!s.codec || avcodec_parameters_to_context(s.codec, par) < 0) return fail("the video decoder cannot be set up");
    // The player decodes on a worker thread of its own; one decoder thread is enough there.
    s.codec->thread_count = 1;
    rc = avcodec_open2(s.codec, decoder, nullptr);
    if (rc < 0) return fail("the video decoder cannot be set up (" + AvError(rc) + ")");
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    if (!s.packet || !s.frame) return fail("out of memory for the video decoder");

    s.timeBase = av_q2d(stream->time_base);
    s.startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    VideoInfo& info = s.info;
    info.width = par->width;
    info.height = par->height;
    const AVRational rate = av_guess_frame_rate(s.format, stream, nullptr);
    info.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 30.0;
    if (!std::isfinite(info.frameRate) || info.frameRate <= 0 || info.frameRate > 1000) info.frameRate = 30.0;
    // The stream's own duration is preferred and counts in time base units; the container's counts
    // in AV_TIME_BASE units, which are microseconds.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        info.length = static_cast<double>(stream->duration) * s.timeBase;
    } else if (s.format->duration != AV_NOPTS_VALUE && s.format->duration > 0) {
        info.length = static_cast<double>(s.format->duration) / AV_TIME_BASE;
    }
    if (!std::isfinite(info.length) || info.length < 0) info.length = 0;
    // Without a stated count it is estimated: 10 s at 29.97 frames per second gives 299.7, rounded
    // to 300. The next line works the other way, from count to length; with neither known, both
    // stay 0.
    info.frameCount = stream->nb_frames > 0 ? stream->nb_frames : std::llround(info.length * info.frameRate);
    if (info.length <= 0 && info.frameCount > 0) info.length = static_cast<double>(info.frameCount) / info.frameRate;
    return true;
}

// One packet may yield no picture or several, so each round first asks the decoder for a finished
// frame and reads a packet only on EAGAIN.
VideoDecoder::Result VideoDecoder::Next(std::uint8_t* rgba, double& seconds) {
    State& s = *state;
    if (!s.codec) {
        // The message of a failed Open is kept, as it says more than this one.
        if (s.error.empty()) s.error = "no video is open";
        return Result::Failed;
    }
    // Unlike the helper in Open, this keeps the State, so the file remains open after a failure.
    auto fail = [&](std::string message) {
        s.error = std::move(message);
        return Result::Failed;
    };
    for (;;) {
        int rc = avcodec_receive_frame(s.codec, s.frame);
        if (rc == 0) {
            const int w = s.info.width, h = s.info.height;
            // A stream may change its picture size midway: every frame is scaled to the
            // size the player was prepared with.
            s.scaler = sws_getCachedContext(s.scaler, s.frame->width, s.frame->height,
                                            static_cast<AVPixelFormat>(s.frame->format), w, h, AV_PIX_FMT_RGBA,
                                            SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!s.scaler) {
                av_frame_unref(s.frame);
                return fail("the video's picture format cannot be converted");
            }
            std::uint8_t* planes[4] = {rgba, nullptr, nullptr, nullptr};
            // RGBA is one packed plane without row padding: a width of 1920 gives rows of 7680
            // bytes.
            int strides[4] = {w * 4, 0, 0, 0};
            sws_scale(s.scaler, s.frame->data, s.frame->linesize, 0, s.frame->height, planes, strides);
            const std::int64_t pts = s.frame->best_effort_timestamp;
            // With a time base of 1/90000 and a start of 3000, a timestamp of 183000 gives 2.0 s.
            // Without a timestamp the frame's index decides: index 45 at 30 frames per second
            // gives 1.5 s.
            seconds = pts != AV_NOPTS_VALUE ? static_cast<double>(pts - s.startPts) * s.timeBase
                                            : static_cast<double>(s.decoded) / s.info.frameRate;
            if (!std::isfinite(seconds) || seconds < 0) seconds = static_cast<double>(s.decoded) / s.info.frameRate;
            av_frame_unref(s.frame);
            ++s.decoded;
            return Result::Frame;
        }
        // The decoder is fully drained. A pass without a single picture counts as a failure, not
        // as an empty video.
        if (rc == AVERROR_EOF) {
            if (s.decoded == 0) return fail("the video file is damaged (no picture in it could be decoded)");
            return Result::End;
        }
        if (rc != AVERROR(EAGAIN)) return fail("the video file is damaged (" + AvError(rc) + ")");
        if (s.draining) return Result::End;  // cannot happen: a draining decoder ends with EOF

        rc = av_read_frame(s.format, s.packet);
        if (rc < 0) {
            // The end of the file, or a cut-off file: what was read so far still plays.
            avcodec_send_packet(s.codec, nullptr);
            // The null packet sent above makes the decoder hand out the frames it still holds and
            // then report AVERROR_EOF, so no further packet is read in this pass.
            s.draining = true;
            continue;
        }
        // Packets of other streams are dropped uncounted; corrupt ones of this stream are
        // tolerated up to 32, and the 33rd fails.
        if (s.packet->stream_index != s.stream || (s.packet->flags & AV_PKT_FLAG_CORRUPT)) {
            if (s.packet->stream_index == s.stream && ++s.badPackets > kMaxBadPackets) {
                av_packet_unref(s.packet);
                return fail("the video file is damaged (too many broken pictures)");
            }
            av_packet_unref(s.packet);
            continue;
        }
        rc = avcodec_send_packet(s.codec, s.packet);
        // The decoder keeps its own reference to the data, so the packet can be emptied for reuse
        // whatever the result was.
        av_packet_unref(s.packet);
        if (rc == AVERROR_INVALIDDATA) {
            // A broken packet spoils a few frames; many of them spoil the file.
            if (++s.badPackets > kMaxBadPackets) return fail("the video file is damaged (" + AvError(rc) + ")");
        } else if (rc < 0 && rc != AVERROR(EAGAIN)) {
            return fail("the video file is damaged (" + AvError(rc) + ")");
        }
    }
}

bool VideoDecoder::Rewind() {
    State& s = *state;
    if (!s.codec) return false;
    // The backward flag picks a keyframe at or before the start, since decoding can only begin at
    // one. If the seek fails, the decoder is left as it was.
    const int rc = av_seek_frame(s.format, s.stream, s.startPts, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) {
        s.error = "the video file cannot go back to its start (" + AvError(rc) + ")";
        return false;
    }
    // A drained decoder keeps answering AVERROR_EOF until it is flushed; the flush also drops
    // frames held from before the seek.
    avcodec_flush_buffers(s.codec);
    s.draining = false;
    // Restarts the index-based times at 0 and the check for a pass without pictures.
    s.decoded = 0;
    return true;
}

}  // namespace Engine
