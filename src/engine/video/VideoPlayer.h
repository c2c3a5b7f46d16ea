// Plays a local video file into a streaming texture, which a UI Image (targetImage) or
// anything else that draws a texture (texture()) shows.
//
//     auto* player = go->AddComponent<VideoPlayer>();
//     player->url = "file://" + cachedFile;       // or "Video/sample1.mp4" under the resource root
//     player->prepareCompleted.Add([](VideoPlayer& p) { p.Play(); });
//     player->errorReceived.Add([](VideoPlayer&, const std::string& why) { ... });
//     player->Prepare();
//
// Prepare opens the file and decodes ahead on a worker thread of the player's own, a few
// frames at most (converted to RGBA there); the main thread only uploads the frame that
// is due, so a frame of the game never waits for the decoder. prepareCompleted is called
// from Update once the first frame is ready (it is then on the texture). Playback time
// follows the game clock (Time::deltaTime): the same frames in the same game frames on
// every run. In a window a frame the decoder has not finished in time is skipped (the
// last one stays up); without a window (headless runs, tests) the player waits for it,
// so a fixed-clock run always shows the same pictures.
//
// Errors (a missing, damaged or refused file) go to errorReceived with a message that
// never names the file; with nobody listening they are logged as one warning. Only local
// files are played (see VideoDecoder). The player never crashes on a bad file, and it
// can be destroyed at any time: the worker thread is stopped and joined.
//
// Video only: the player decodes no sound, so a promotion video is always silent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/render/CallbackList.h"
#include "engine/video/VideoDecoder.h"

namespace Engine {

class Image;
class StreamingTexture;

class VideoPlayer : public Component {
public:
    VideoPlayer();
    ~VideoPlayer() override;

    // The file to play; a change applies at the next Prepare (or Play of an unprepared player).
    std::string url;
    // At the end the video starts again from its first frame (loopPointReached each time).
    bool isLooping = false;
    // Plays as soon as the player is enabled with a url.
    bool playOnAwake = false;
    // Shows the video: the image's sprite is set to the video's texture when it is prepared.
    Ref<Image> targetImage;

    // Called on the main thread, from Update.
    CallbackList<void(VideoPlayer&)> prepareCompleted;
    CallbackList<void(VideoPlayer&, const std::string&)> errorReceived;
    CallbackList<void(VideoPlayer&)> loopPointReached;  // the end of the video was reached

    // Starts opening `url` on the worker. True when it is under way (or already prepared
    // for this url); false, after errorReceived, when the url is refused or the file is
    // missing. A damaged file is reported later, from Update.
    bool Prepare();
    // Plays from where it stands: prepares first if needed (playing once prepared),
    // resumes after Pause, starts again after the end of a video that does not loop.
    void Play();
    void Pause();
    // Stops, goes back to the start and lets go of the file (isPrepared is false again).
    void Stop();

    bool isPrepared() const { return phase == Phase::Prepared; }
    bool isPreparing() const { return phase == Phase::Preparing; }
    bool isPlaying() const { return isPrepared() && playing && !paused; }
    bool isPaused() const { return isPrepared() && playing && paused; }

    // Seconds played since the start of the current pass.
    double time() const { return playTime; }
    // Index of the frame on the texture (-1 before the first one).
    std::int64_t frame() const { return shownFrame; }
    // What the file says; 0 until prepared.
    std::int64_t frameCount() const { return isPrepared() ? info.frameCount : 0; }
    double length() const { return isPrepared() ? info.length : 0; }
    double frameRate() const { return isPrepared() ? info.frameRate : 0; }
    int width() const { return isPrepared() ? info.width : 0; }
    int height() const { return isPrepared() ? info.height : 0; }

    // The picture the video plays into; made when the player is first prepared, kept
    // (and reused for a video of the same size) after Stop.
    const std::shared_ptr<StreamingTexture>& texture() const { return textureValue; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

    // Frames the worker decodes ahead of the one shown.
    static constexpr std::size_t QueueLength = 3;

private:
    enum class Phase { Idle, Preparing, Prepared };
    struct Worker;

    void Release();
    void Fail(const std::string& message);
    void FinishPreparing();
    void PresentDueFrame(bool mayWait);
    double EndTime() const;
    void StartNextPass();

    Phase phase = Phase::Idle;
    std::string preparedUrl;
    std::unique_ptr<Worker> worker;
    VideoInfo info;
    bool playing = false;       // Play() since the last Stop (also while paused)
    bool paused = false;
    bool ended = false;         // a video that does not loop played to its end
    int playFromFrame = 0;      // Time::frameCount of the frame playing (re)started in
    double playTime = 0;
    int pass = 0;               // times the video has started over since it was prepared
    double shownTime = -1;      // time of the frame on the texture in the current pass
    double passEnd = -1;        // the end of the current pass once the decoder has seen it
    std::int64_t shownFrame = -1;
    std::vector<std::uint8_t> shownPixels;
    std::shared_ptr<StreamingTexture> textureValue;
};

}  // namespace Engine
