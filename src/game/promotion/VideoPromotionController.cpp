/*
 * Plays cached promotion videos in a loop inside a choice of frame styles and opens the store page
 * on a tap. Awake reads the remote interval and either removes the object or hooks up the player
 * and button. Play starts a video that is already prepared, or begins preparing one that
 * OnPrepareCompleted then starts; StopPlay hides the video and prepares the next. The place in the
 * video list and the style counters live in GameContext, so they outlast a single component.
 */
#include "game/promotion/VideoPromotionController.h"

#include <exception>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITween.h"
#include "engine/video/VideoPlayer.h"
#include "game/ads/NimbrookSDK.h"
#include "game/core/GameContext.h"
#include "game/promotion/ClickHelper.h"
#include "game/promotion/Utils.h"
#include "game/promotion/VideoResourceManager.h"
#include "game/services/FeedbackUpload.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(VideoPromotionController, [](VideoPromotionController& c, Engine::FieldReader& f) {
    f.ObjectReference("VideoContent", [&c](Engine::GameObject* go) { c.VideoContent = go; });
    if (const nlohmann::json* frames = f.Raw("UiFrames")) {
        if (!frames->is_array()) f.Fail("UiFrames", "a list of references to the frame styles");
        // The list gets its full size first, because the references are resolved later and each
        // callback writes to its own index. The template's order is kept that way.
        c.UiFrames.assign(frames->size(), {});
        for (std::size_t i = 0; i < frames->size(); ++i) {
            if (!(*frames)[i].is_string()) f.Fail("UiFrames", "a list of references to the frame styles");
            f.Pending().push_back({(*frames)[i].get<std::string>(), "UiFrames",
                                   [&c, i](Engine::GameObject* go) { c.UiFrames[i] = go; }});
        }
    }
    c.PlayCountToChangeUi = f.Int("PlayCountToChangeUi", c.PlayCountToChangeUi);
    if (c.PlayCountToChangeUi < 1) f.Fail("PlayCountToChangeUi", "at least 1 video per frame style");
});

VideoPromotionController::Counters& VideoPromotionController::Values() {
    return GameContext::Current().videoPromotion;
}

void VideoPromotionController::Awake() {
    Singleton::Awake();
    if (!IsAlive()) return;  // a second frame removes itself
    Counters& counters = Values();
    counters._leftIntervalTimes = NimbrookSDK::GetCloudAttributeValue(NIMBROOK_GAMECENTER_GAME_VIDEO_TIMES, 0);
    // Zero is also the fallback passed above, so without a remote value the frame removes itself.
    // _isInit stays false, which makes Play and StopPlay return at once.
    if (counters._leftIntervalTimes <= 0) {
        Engine::Destroy(gameObject());
        return;
    }
    _isInit = true;
    VideoResourceManager::Init();
    _player = GetComponent<Engine::VideoPlayer>();
    _videoFrameButton = GetComponent<Engine::Button>();
    if (Engine::Button* button = _videoFrameButton.Get()) {
        // Taps stay off until Play turns them on, as there is no video and no link yet.
        button->SetInteractable(false);
        clickListener = button->onClick.AddListener([this] { OnClick(); });
    }
    if (!_currentUi && !UiFrames.empty()) _currentUi = UiFrames.front();
    if (Engine::VideoPlayer* player = _player.Get()) {
        player->isLooping = true;
        prepareListener = player->prepareCompleted.Add([this](Engine::VideoPlayer&) { OnPrepareCompleted(); });
        errorListener = player->errorReceived.Add([this](Engine::VideoPlayer&, const std::string&) { OnPlayerError(); });
    }
}

void VideoPromotionController::OnDestroy() {
    // The handlers capture this, so they are taken off in case the player or button outlives the
    // component.
    if (Engine::VideoPlayer* player = _player.Get()) {
        player->prepareCompleted.Remove(prepareListener);
        player->errorReceived.Remove(errorListener);
    }
    if (Engine::Button* button = _videoFrameButton.Get()) button->onClick.RemoveListener(clickListener);
    Singleton::OnDestroy();
}

// Asking has a side effect: each call uses up one count. With a remote value of 2 the counter goes
// to 1, 0 and -1, so the third call is the first to return true, and later ones do too until Awake
// reads the value again.
bool VideoPromotionController::CanPlayVideo() {
    Counters& counters = Values();
    --counters._leftIntervalTimes;
    return counters._leftIntervalTimes < 0;
}

void VideoPromotionController::Play() {
    // _isInit is tested first, so a call on a frame that was not set up does not use up a count.
    if (!_isInit || !CanPlayVideo()) return;
    try {
        // An exception here ends this call before the button is enabled or the player touched; the
        // count is already spent.
        VideoResourceManager::GetVideo();
    } catch (const std::exception&) {
        return;
    }
    if (Engine::Button* button = _videoFrameButton.Get()) button->SetInteractable(true);
    // Cleared before the player is looked at, so a preparation still under way will start playing
    // when it completes.
    _stopVideoCalled = false;
    Engine::VideoPlayer* player = _player.Get();
    if (!player) return;
    if (player->isPrepared()) {
        PlayVideo();
    } else if (!_isPrepareCalled && !player->isPreparing()) {
        PrepareVideo();
    }
    // Still preparing: OnPrepareCompleted plays it.
}

void VideoPromotionController::StopPlay() {
    if (!_isInit) return;
    // Has to be set before PrepareVideo below, or the completion of that preparation would start a
    // video nobody asked for.
    _stopVideoCalled = true;
    if (Engine::GameObject* content = VideoContent.Get()) content->SetActive(false);
    if (Engine::UITween* animation = _animator.Get()) animation->SetEnabled(false);
    Engine::VideoPlayer* player = _player.Get();
    if (player && (player->isPlaying() || player->isPaused() || player->isPrepared())) player->Stop();
    _isPrepareCalled = false;
    if (Engine::Button* button = _videoFrameButton.Get()) button->SetInteractable(false);
    // Loads the next video ahead, so the next Play can start at once and shows a different one
    // when the list has several.
    PrepareVideo();
}

// Completion also arrives for a video prepared ahead by StopPlay; that one is just kept ready
// until Play.
void VideoPromotionController::OnPrepareCompleted() {
    if (!_stopVideoCalled) PlayVideo();
}

// _isPrepareCalled must be cleared here, since Play does not prepare again while it is set.
void VideoPromotionController::OnPlayerError() {
    // A file the player cannot read shows nothing; the next preparation tries the next video.
    _isPrepareCalled = false;
    if (Engine::GameObject* content = VideoContent.Get()) content->SetActive(false);
    if (Engine::GameObject* frame = _currentUi.Get()) frame->SetActive(false);
    Engine::Log::Info("VideoPromotionController: a promotion video could not be played");
}

void VideoPromotionController::PlayVideo() {
    Engine::VideoPlayer* player = _player.Get();
    if (!player) return;
    player->Play();
    if (Engine::GameObject* content = VideoContent.Get()) content->SetActive(true);
    _isPrepareCalled = false;
    // The player loops by itself, so a show is logged once per start and not once per round.
    ClickHelper::LogEmbeddedVideoShow();
}

// Takes the next entry of the list and points the player at its cached file. It returns false when
// the list is empty, the entry has no file, the file fails its check or the player refuses; it
// does not try a second entry.
bool VideoPromotionController::PrepareVideo() {
    VideoDataMap& videos = VideoResourceManager::Videos();
    if (videos.Empty()) return false;
    Counters& counters = Values();
    // The index only grows and is wrapped on use: with 3 videos, index 4 picks entry 1. It moves
    // on before the checks, so a bad entry does not hold up the next call.
    const std::size_t at = static_cast<std::size_t>(counters._currentCacheVideoIndex) % videos.Size();
    ++counters._currentCacheVideoIndex;
    const std::string key = videos.KeyAt(at);
    const VideoData* entry = videos.Find(key);
    if (!entry || entry->video_file_path.empty()) return false;
    const std::filesystem::path file = entry->video_file_path;
    const std::string name = file.filename().string();
    // The file name up to its first dot is the expected MD5. A file removed or altered since its
    // download fails here and is reported as lost instead of being played.
    if (!Utils::FileExists(file, name.substr(0, name.find('.')))) {
        VideoResourceManager::FileLost(key);
        return false;
    }
    // Link and title are set before ChangeUi, which writes the title into the frame.
    _link = entry->pkg_url;
    _title = entry->text_title;
    Engine::VideoPlayer* player = _player.Get();
    if (!player) return false;
    // Only our own cache files are read through file://.
    player->url = "file://" + file.string();
    if (!player->Prepare()) return false;
    _isPrepareCalled = true;
    // Reached only after the player accepted the file, so failed videos do not count towards the
    // change of style.
    ChangeUi();
    return true;
}

void VideoPromotionController::ChangeUi() {
    Counters& counters = Values();
    const int styles = static_cast<int>(UiFrames.size());
    if (!counters.styleStarted) {
        // The first video shows the first style; the next one comes after PlayCountToChangeUi videos.
        counters.styleStarted = true;
        counters._leftCountToChangeUi = PlayCountToChangeUi;
        counters._currentUiIndex = 1;
    }
    --counters._leftCountToChangeUi;
    // Refilling the counter spaces the changes: from 3 it falls to 2, 1 and 0, and the third call
    // after a change switches again. The style index wraps like the video index, so 4 with 3
    // styles gives style 1.
    if (counters._leftCountToChangeUi <= 0 && styles > 0) {
        counters._leftCountToChangeUi = PlayCountToChangeUi;
        for (auto& frame : UiFrames) {
            if (Engine::GameObject* go = frame.Get()) go->SetActive(false);
        }
        _currentUi = UiFrames[static_cast<std::size_t>(counters._currentUiIndex % styles)];
        // The index names the style to come, so the one on show is one behind. The branch below
        // steps back with styles - 1 added: index 1 of 3 styles gives (1 + 3 - 1) % 3 = 0.
        ++counters._currentUiIndex;
    } else if (!_currentUi && styles > 0) {
        // A new frame keeps the style the rotation stands at.
        _currentUi = UiFrames[static_cast<std::size_t>((counters._currentUiIndex + styles - 1) % styles)];
    }
    Engine::GameObject* current = _currentUi.Get();
    if (!current) return;
    for (auto& frame : UiFrames) {
        if (Engine::GameObject* go = frame.Get(); go && go != current) go->SetActive(false);
    }
    current->SetActive(true);
    // The old tween is switched off before _animator is replaced; afterwards there would be no
    // reference left to stop it with.
    if (Engine::UITween* previous = _animator.Get()) previous->SetEnabled(false);
    _animator = current->GetComponentInChildren<Engine::UITween>(true);
    if (Engine::UITween* animation = _animator.Get()) animation->SetEnabled(true);
    // A style without a title child, or without a Text on it, is shown as it is.
    if (Engine::Transform* title = current->transform()->Find(TitleName)) {
        if (auto* text = title->GetComponent<Engine::Text>()) text->SetText(_title);
    }
}

// The link is that of the video prepared last. A video without one opens nothing, but the tap is
// still logged.
void VideoPromotionController::OnClick() {
    if (!_link.empty()) RateSystem::OpenStorePage(_link);
    ClickHelper::LogEmbeddedVideoClick();
}

}  // namespace Game
