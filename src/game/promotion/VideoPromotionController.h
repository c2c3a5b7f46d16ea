// The embedded promotion video of the start menu ("Prefabs/Promotion/VideoFrame", put
// into the start view by the video promotion start-up). It plays the cached promotion
// videos one after another while the start menu is open and opens the promoted game's
// store page when tapped.
//
// Remote "9p3Lag" (N) switches it: 0 or less removes the frame; otherwise the first N
// openings of the start menu play nothing and every later one plays. The frame shows one
// of its frame styles (UiFrames, each with a "Title" text and an animation below it);
// the first video keeps the first style and the style moves on to the next one every
// PlayCountToChangeUi videos.
//
// The player is the engine's, which plays no sound: promotion videos are silent.
//
// The class-wide counters (openings left, the rotating video index, the style rotation)
// belong to the game context (GameContext::videoPromotion), so they live for the run.
#pragma once

#include <string>
#include <vector>

#include "engine/Object.h"
#include "game/core/Singleton.h"

namespace Engine {
class Button;
class GameObject;
class UITween;
class VideoPlayer;
}  // namespace Engine

namespace Game {

class VideoPromotionController : public Singleton<VideoPromotionController> {
public:
    static constexpr const char* NIMBROOK_GAMECENTER_GAME_VIDEO_TIMES = "9p3Lag";
    static constexpr const char* TitleName = "Title";

    struct Counters {
        int _leftIntervalTimes = 0;
        int _currentCacheVideoIndex = 0;
        // Videos left before the next frame style; set when the first style is taken.
        int _leftCountToChangeUi = 0;
        int _currentUiIndex = 0;
        bool styleStarted = false;
    };

    // From the template.
    Engine::Ref<Engine::GameObject> VideoContent;
    std::vector<Engine::Ref<Engine::GameObject>> UiFrames;
    int PlayCountToChangeUi = 2;

    // The start menu opened: plays (or prepares) a video once the countdown is over.
    void Play();
    // Decreases the openings left; true once they are below 0.
    bool CanPlayVideo();
    // The start menu closed: hides and stops the video and prepares the next one.
    void StopPlay();
    // Opens the prepared video's store link, then sends the click event.
    void OnClick();

    // What tests and the screenshots look at.
    bool IsInit() const { return _isInit; }
    bool IsPrepareCalled() const { return _isPrepareCalled; }
    Engine::GameObject* CurrentUi() const { return _currentUi.Get(); }
    const std::string& Link() const { return _link; }
    const std::string& Title() const { return _title; }
    Engine::VideoPlayer* Player() const { return _player.Get(); }
    Engine::Button* FrameButton() const { return _videoFrameButton.Get(); }
    static Counters& Values();

    void Awake() override;
    void OnDestroy() override;

private:
    void OnPrepareCompleted();
    void OnPlayerError();
    void PlayVideo();
    // The next cached video to the player; false when there is none ready.
    bool PrepareVideo();
    void ChangeUi();

    Engine::Ref<Engine::VideoPlayer> _player;
    Engine::Ref<Engine::Button> _videoFrameButton;
    bool _isInit = false;
    bool _isPrepareCalled = false;
    bool _stopVideoCalled = false;
    Engine::Ref<Engine::GameObject> _currentUi;
    Engine::Ref<Engine::UITween> _animator;
    std::string _link;
    std::string _title;
    int prepareListener = -1;
    int errorListener = -1;
    int clickListener = -1;
};

}  // namespace Game
