#include "engine/video/VideoPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/render/Display.h"
#include "engine/render/Sprite.h"
#include "engine/render/StreamingTexture.h"
#include "engine/ui/Image.h"

namespace Engine {
namespace {

// A frame is due when the clock has reached its time; half a millisecond covers the
// rounding between frame times and sums of frame steps.
constexpr double kDueSlack = 0.0005;
// Without a window the main thread waits for the decoder, but never forever.
constexpr auto kPrepareWait = std::chrono::seconds(10);
constexpr auto kFrameWait = std::chrono::seconds(5);

}  // namespace

// What the main thread and the decoding thread share; everything but `thread` under `mutex`.
struct VideoPlayer::Worker {
    struct Frame {
        int pass = 0;
        double time = 0;
        bool end = false;  // marks the end of a pass: no frame of it follows
        std::vector<std::uint8_t> pixels;
    };

    std::mutex mutex;
    std::condition_variable_any changed;
    bool opened = false;
    bool failed = false;
    std::string error;
    VideoInfo info;
    std::deque<Frame> queue;
    std::vector<std::vector<std::uint8_t>> spare;  // buffers handed back for reuse
    bool looping = false;
    int wantedPass = 0;  // the main thread's pass: the worker starts it after an end
    // Last member: joined (and so stopped) before anything above is destroyed.
    std::jthread thread;

    explicit Worker(std::string url, bool loop) : looping(loop) {
        thread = std::jthread([this, url = std::move(url)](std::stop_token stop) { Run(stop, url); });
    }
    ~Worker() {
        thread.request_stop();
        changed.notify_all();
    }

    void Run(std::stop_token stop, const std::string& url) {
        VideoDecoder decoder;
        auto failWith = [&](const std::string& message) {
            std::lock_guard lock(mutex);
            failed = true;
            error = message;
            changed.notify_all();
        };
        if (!decoder.Open(url)) return failWith(decoder.Error());
        const VideoInfo decoded = decoder.Info();
        {
            std::lock_guard lock(mutex);
            info = decoded;
        }
        const std::size_t bytes = static_cast<std::size_t>(decoded.width) * decoded.height * 4;
        int pass = 0;
        while (!stop.stop_requested()) {
            std::vector<std::uint8_t> buffer;
            {
                std::unique_lock lock(mutex);
                if (!changed.wait(lock, stop, [&] { return queue.size() < QueueLength; })) return;
                if (!spare.empty()) {
                    buffer = std::move(spare.back());
                    spare.pop_back();
                }
            }
            buffer.resize(bytes);
            double seconds = 0;
            const auto result = decoder.Next(buffer.data(), seconds);
            if (result == VideoDecoder::Result::Failed) return failWith(decoder.Error());
            std::unique_lock lock(mutex);
            if (result == VideoDecoder::Result::Frame) {
                queue.push_back({pass, seconds, false, std::move(buffer)});
                opened = true;  // prepared once the first picture is ready
                changed.notify_all();
                continue;
            }
            queue.push_back({pass, 0, true, {}});
            changed.notify_all();
            // A looping video goes straight on; another waits until it is played again.
            if (!changed.wait(lock, stop, [&] { return looping || wantedPass > pass; })) return;
            ++pass;
            lock.unlock();
            if (!decoder.Rewind()) return failWith(decoder.Error());
        }
    }
};

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() { Release(); }

bool VideoPlayer::Prepare() {
    if (phase != Phase::Idle && preparedUrl == url) return true;
    Release();
    // Refused at once, without a thread: not a local file, or no such file.
    const auto file = VideoDecoder::LocalFile(url);
    std::error_code ec;
    if (!file) {
        Fail("VideoPlayer: only local video files can be played");
        return false;
    }
    if (!std::filesystem::is_regular_file(*file, ec)) {
        Fail("VideoPlayer: the video file does not exist");
        return false;
    }
    preparedUrl = url;
    phase = Phase::Preparing;
    // The worker gets the file's full path: the resource root is the main thread's.
    worker = std::make_unique<Worker>(file->string(), isLooping);
    return true;
}

void VideoPlayer::Play() {
    if (phase == Phase::Idle) {
        if (!Prepare()) return;
    }
    if (phase == Phase::Prepared && ended) {
        StartNextPass();
        ended = false;
    }
    if (!playing || paused) playFromFrame = Time::frameCount;
    playing = true;
    paused = false;
}

void VideoPlayer::Pause() {
    if (playing) paused = true;
}

void VideoPlayer::Stop() { Release(); }

void VideoPlayer::Release() {
    worker.reset();  // stops and joins the decoding thread
    phase = Phase::Idle;
    preparedUrl.clear();
    playing = paused = ended = false;
    playTime = 0;
    pass = 0;
    shownTime = passEnd = -1;
    shownFrame = -1;
    info = {};
}

void VideoPlayer::Fail(const std::string& message) {
    Release();
    if (errorReceived.Empty()) {
        Log::Warning(message);
    } else {
        errorReceived.Invoke(*this, message);
    }
}

void VideoPlayer::OnEnable() {
    if (playOnAwake && !url.empty()) Play();
}

void VideoPlayer::OnDisable() { Release(); }
void VideoPlayer::OnDestroy() { Release(); }

double VideoPlayer::EndTime() const {
    if (passEnd >= 0) return info.length > 0 ? std::min(passEnd, info.length) : passEnd;
    return info.length > 0 ? info.length : 1e30;
}

void VideoPlayer::StartNextPass() {
    ++pass;
    playTime = 0;
    shownTime = passEnd = -1;
    std::lock_guard lock(worker->mutex);
    worker->wantedPass = pass;
    worker->changed.notify_all();
}

void VideoPlayer::Update() {
    if (!worker) return;
    // Without a window nobody watches the frame rate: wait for the decoder instead of
    // skipping, so that a headless run shows the same frames every time.
    const bool mayWait = !Display::IsInitialized() || Display::IsHeadless();
    {
        std::unique_lock lock(worker->mutex);
        worker->looping = isLooping;
        worker->changed.notify_all();
        if (phase == Phase::Preparing) {
            if (mayWait &&
                !worker->changed.wait_for(lock, kPrepareWait, [&] { return worker->opened || worker->failed; })) {
                Log::Error("VideoPlayer: the decoder gave no first frame in time");
            }
            if (worker->failed) {
                const std::string message = "VideoPlayer: " + worker->error;
                lock.unlock();
                Fail(message);
                return;
            }
            if (!worker->opened) return;
            info = worker->info;
        } else if (worker->failed) {
            const std::string message = "VideoPlayer: " + worker->error;
            lock.unlock();
            Fail(message);
            return;
        }
    }
    if (phase == Phase::Preparing) {
        FinishPreparing();
        return;
    }
    if (!playing || paused) return;
    if (Time::frameCount > playFromFrame) playTime += Time::deltaTime;
    PresentDueFrame(mayWait);
    bool reachedEnd = false;
    if (playTime >= EndTime()) {
        reachedEnd = true;
        if (isLooping) {
            const double end = EndTime();
            const double over = end > 0 ? std::fmod(playTime - end, end) : 0;
            StartNextPass();
            playTime = over;
            PresentDueFrame(mayWait);
        } else {
            playTime = EndTime();
            playing = false;
            ended = true;
        }
    }
    if (reachedEnd) loopPointReached.Invoke(*this);
}

void VideoPlayer::FinishPreparing() {
    phase = Phase::Prepared;
    if (!textureValue || textureValue->Width() != info.width || textureValue->Height() != info.height) {
        textureValue = StreamingTexture::Create(info.width, info.height, "VideoPlayer");
    }
    if (Image* image = targetImage.Get()) image->sprite = Sprite::Create(textureValue);
    PresentDueFrame(false);  // the first frame is ready: it is what prepared waits for
    const Ref<VideoPlayer> self(this);
    prepareCompleted.Invoke(*this);
    // A Play() before the video was ready starts it now; the clock runs from the next frame.
    if (self && playing) playFromFrame = Time::frameCount;
}

void VideoPlayer::PresentDueFrame(bool mayWait) {
    Worker& w = *worker;
    bool changedFrame = false;
    double time = 0;
    {
        std::unique_lock lock(w.mutex);
        for (;;) {
            while (!w.queue.empty()) {
                Worker::Frame& head = w.queue.front();
                if (head.pass > pass) break;
                if (head.pass == pass && head.end) {
                    // Nothing more comes this pass: it ends after the last frame's time.
                    if (passEnd < 0) {
                        const double last = changedFrame ? time : std::max(0.0, shownTime);
                        passEnd = last + (info.frameRate > 0 ? 1.0 / info.frameRate : 0);
                    }
                    break;
                }
                if (head.pass == pass && head.time > playTime + kDueSlack) break;
                if (head.pass == pass) {
                    // Due: it replaces the frame on screen, whose buffer goes back to the worker.
                    if (!shownPixels.empty()) w.spare.push_back(std::move(shownPixels));
                    shownPixels = std::move(head.pixels);
                    time = head.time;
                    changedFrame = true;
                } else if (!head.pixels.empty()) {
                    w.spare.push_back(std::move(head.pixels));  // left over from an earlier pass
                }
                w.queue.pop_front();
            }
            // The due frame is known once something later (or the end) is queued.
            if (!w.queue.empty() || w.failed || !mayWait) break;
            w.changed.notify_all();  // the frames taken made room: the worker may go on
            if (!w.changed.wait_for(lock, kFrameWait, [&] { return !w.queue.empty() || w.failed; })) {
                Log::Error("VideoPlayer: the decoder gave no frame in time");  // stuck: a fault of ours
                break;
            }
        }
        w.changed.notify_all();  // there is room again
    }
    if (!changedFrame) return;
    shownTime = time;
    shownFrame = std::llround(time * info.frameRate);
    if (textureValue) textureValue->Update(shownPixels.data());
}

INKBLOOM_REGISTER_COMPONENT(VideoPlayer, [](VideoPlayer& p, FieldReader& f) {
    p.url = f.String("url", p.url);
    p.isLooping = f.Bool("isLooping", p.isLooping);
    p.playOnAwake = f.Bool("playOnAwake", p.playOnAwake);
    f.ObjectReference("targetImage", [&p](GameObject* go) { p.targetImage = go ? go->GetComponent<Image>() : nullptr; });
});

}  // namespace Engine
