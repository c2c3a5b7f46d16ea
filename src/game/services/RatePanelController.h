// The rate and feedback panel ("RateCanvas", a template at the resources root, on its
// own canvas above the views). ShowPanel is its only entry: the panel slides in from
// below on the like/dislike page. Like opens the game's store page and slides out;
// dislike turns it into the feedback form (text, optional e-mail, five stars), whose
// Send uploads the text with the star rating and the ciphered device parameters to the
// feedback service; the answer closes the panel (an unreadable one leaves it open).
// While the player types, the panel lifts itself above the on-screen keyboard.
//
// Every slide moves only the vertical anchored position of BackgroundPanel and advances
// on the physics step, at four times the panel's height per second.
//
//     RatePanelController::ShowPanel(onLike, onDislike, onSend, onClose);
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "game/services/FeedbackUpload.h"
#include "game/services/RatePanelType.h"
#include "game/services/UrlType.h"

namespace Engine {
class Button;
class GameObject;
class InputField;
class RectTransform;
}  // namespace Engine

namespace RateSystem {

class StarsController;

class RatePanelController : public Engine::Component {
public:
    static constexpr const char* TemplatePath = "RateCanvas";
    static constexpr const char* ProductIdMissing = "请填写ProductID";
    static constexpr const char* RatingCaption = "\n用户评价星级:";
    static constexpr const char* StoreLinkPrefix = "market://details?id=";
    // Lift above the keyboard (canvas units over its height) for each input, and the wait
    // before it, while the keyboard comes up.
    static constexpr float SuggestionLift = 670;
    static constexpr float EmailLift = 800;
    static constexpr float LiftDelay = 0.5f;

    using Action = std::function<void()>;
    using SendAction = std::function<void(const std::string& content)>;
    using CloseAction = std::function<void(RatePanelType shown)>;

    // What belongs to the class rather than to one panel; held by the game context.
    struct ClassState {
        bool _isShowing = false;  // a panel exists; a second ShowPanel is ignored
        Action _onLikeButtonClicked;
        Action _onDislikeButtonClicked;
        SendAction _onSendButtonClicked;
        CloseAction _onPanelClose;
        Engine::Ref<RatePanelController> panel;  // the panel that exists (Back key, tests)
        Engine::Ref<StarsController> stars;      // StarsController::Instance
    };
    static ClassState& State();

    // Shows the panel unless one exists; the callbacks may be empty. False when ignored
    // or when the template could not be made.
    static bool ShowPanel(Action onLikeButtonClicked, Action onDislikeButtonClicked, SendAction onSendButtonClicked,
                          CloseAction onPanelClose);
    static bool IsShowing() { return State()._isShowing; }
    // The panel that exists, or nullptr.
    static RatePanelController* Current() { return State().panel.Get(); }

    // --- set in the template ---
    int productID = 0;
    UrlType PostUrlType = UrlType::Release;
    std::string font;   // font file for every text of the panel; empty: each text's own
    float height = 0;   // resting anchored y of BackgroundPanel
    Engine::Ref<Engine::GameObject> RatePanel;
    Engine::Ref<Engine::GameObject> Suggestion;
    Engine::Ref<Engine::InputField> SuggestionText;
    Engine::Ref<Engine::InputField> EmailText;
    Engine::Ref<Engine::Button> CloseButton;
    Engine::Ref<Engine::Button> LikeButton;
    Engine::Ref<Engine::Button> DisLikeButton;
    Engine::Ref<Engine::Button> SendButton;
    Engine::Ref<Engine::RectTransform> BackgroundPanel;

    // --- computed ---
    RatePanelType CurrentType() const { return _currentType; }
    float BackgroundPanelHeight() const { return _backgroundPanelHeight; }
    float MoveSpeed() const { return _moveSpeed; }
    const std::string& Url() const { return _url; }
    bool IsSetUp() const { return setUp; }
    bool IsUploading() const { return uploading; }
    // The keyboard's height in this panel's canvas units (0 while it is hidden).
    float GetKeyboardHeight() const;
    // BackgroundPanel's anchored y.
    float PanelY() const;

    // --- button handlers (bound at start) ---
    void CloseButtonClicked();
    void LikeButtonClicked();
    void DisLikeButtonClicked();
    void SendButtonClicked();
    void OnEndEdit(const std::string& text);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void PlacePanel(float y);
    Engine::Coroutine C_PanelMoveUp(float from, float to, float speed);
    Engine::Coroutine C_PanelMoveDown(float from, float to);
    Engine::Coroutine MoveIn();
    Engine::Coroutine MoveOut();
    Engine::Coroutine MoveUpToInput(float target);
    Engine::Coroutine C_ShowDislikePanel();
    Engine::Coroutine C_SendPost(std::string url, FeedbackForm form);
    Engine::Coroutine C_Close();
    void Close();

    RatePanelType _currentType = RatePanelType::RatePanel;
    float _backgroundPanelHeight = 0;
    float _moveSpeed = 0;
    std::string _url;
    bool _suggestionMovePanelUp = false;
    bool _emailMovePanelUp = false;

    bool setUp = false;
    bool closing = false;    // the close sequence runs: the buttons are done
    bool uploading = false;  // an upload waits for its answer
    Engine::CoroutineHandle lift;
    Engine::CoroutineHandle pageSwitch;
};

}  // namespace RateSystem
