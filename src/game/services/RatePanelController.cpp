/*
 * Runs one rate panel from creation to destruction. ShowPanel stores the caller's callbacks in the
 * game context and instantiates the template; Awake records the new panel there, and Start wires
 * the buttons and begins the first slide. The button handlers call the stored callbacks and start
 * coroutines, which carry out the slides, the page switch and the upload. Close starts the final
 * slide, after which C_Close clears the showing flag, so ShowPanel works again. The flags setUp,
 * closing and uploading keep taps and frames from starting work at the wrong moment.
 */
#include "game/services/RatePanelController.h"

#include <utility>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameContext.h"
#include "game/services/FeedbackParamUtil.h"
#include "game/services/StarsController.h"
#include "game/ui/UIMediator.h"

namespace RateSystem {
namespace {

// Matching is exact and case-sensitive: "test" matches none of the three names and ends in Fail.
UrlType ReadUrlType(Engine::FieldReader& f) {
    const std::string v = f.String("PostUrlType", "Release");
    if (v == "Test") return UrlType::Test;
    if (v == "PreRelease") return UrlType::PreRelease;
    if (v == "Release") return UrlType::Release;
    f.Fail("PostUrlType", "expected Test, PreRelease or Release");
}

// Points the field at the component of type T on the referenced object, or at nullptr when there
// is no object. The lambda holds the field by reference, so the component that owns it must still
// exist when the reader calls back.
template <class T>
void Bind(Engine::FieldReader& f, const char* key, Engine::Ref<T>& field) {
    f.ObjectReference(key, [&field](Engine::GameObject* go) { field = go ? go->GetComponent<T>() : nullptr; });
}

// A page the template does not name is skipped, so callers need no null check.
void SetShown(const Engine::Ref<Engine::GameObject>& page, bool shown) {
    if (Engine::GameObject* go = page.Get()) go->SetActive(shown);
}

}  // namespace

INKBLOOM_REGISTER_COMPONENT(RatePanelController, [](RatePanelController& c, Engine::FieldReader& f) {
    c.productID = f.Int("productID", c.productID);
    c.PostUrlType = ReadUrlType(f);
    c.font = f.String("font", c.font);
    c.height = f.Float("height", c.height);
    f.ObjectReference("RatePanel", [&c](Engine::GameObject* go) { c.RatePanel = go; });
    f.ObjectReference("Suggestion", [&c](Engine::GameObject* go) { c.Suggestion = go; });
    Bind(f, "SuggestionText", c.SuggestionText);
    Bind(f, "EmailText", c.EmailText);
    Bind(f, "CloseButton", c.CloseButton);
    Bind(f, "LikeButton", c.LikeButton);
    Bind(f, "DisLikeButton", c.DisLikeButton);
    Bind(f, "SendButton", c.SendButton);
    // Not read through Bind: the rectangle is the object's own transform. An object with a plain
    // Transform gives nullptr, and the slides then move nothing.
    f.ObjectReference("BackgroundPanel", [&c](Engine::GameObject* go) {
        c.BackgroundPanel = go ? dynamic_cast<Engine::RectTransform*>(go->transform()) : nullptr;
    });
});

RatePanelController::ClassState& RatePanelController::State() { return Game::GameContext::Current().ratePanel; }

bool RatePanelController::ShowPanel(Action onLikeButtonClicked, Action onDislikeButtonClicked,
                                    SendAction onSendButtonClicked, CloseAction onPanelClose) {
    ClassState& s = State();
    if (s._isShowing) return false;
    // The flag and the callbacks are in place before the template is made, so the new panel finds
    // them from its first moment, and a nested ShowPanel call is turned away.
    s._isShowing = true;
    s._onLikeButtonClicked = std::move(onLikeButtonClicked);
    s._onDislikeButtonClicked = std::move(onDislikeButtonClicked);
    s._onSendButtonClicked = std::move(onSendButtonClicked);
    s._onPanelClose = std::move(onPanelClose);
    Engine::GameObject* go = Engine::Template::Instantiate(TemplatePath);
    if (!go) {
        // The template's own error is logged; without a panel nothing could ever clear
        // the flag, so the next call may try again.
        s = ClassState{};
        return false;
    }
    return true;
}

void RatePanelController::Awake() {
    State().panel = Engine::Ref<RatePanelController>(this);
    if (font.empty()) return;
    for (Engine::Text* text : gameObject()->GetComponentsInChildren<Engine::Text>(true)) text->SetFont(font);
}

// Clears the shared reference only if it names this panel or is already empty; a reference to
// another panel is kept.
void RatePanelController::OnDestroy() {
    ClassState& s = State();
    if (s.panel.Get() == this || !s.panel) s.panel.Reset();
}

void RatePanelController::Start() {
    _url = FeedbackUrl(PostUrlType);
    // The panel's own height sets both the hidden position, -height, and the speed. A 500-unit
    // panel moves at 2000 units per second, so sliding from -500 to 0 takes a quarter of a second.
    _backgroundPanelHeight = BackgroundPanel ? BackgroundPanel->rect().height : 0;
    _moveSpeed = 4 * _backgroundPanelHeight;
    // Without a product id the setup stops here: no button is wired, no slide starts, and setUp
    // stays false, so Update does nothing.
    if (productID <= 0) {
        Engine::Log::Error(ProductIdMissing);
        return;
    }
    // A phone's keyboard would show its own copy of the text above the keys; the desktop
    // stand-in has none to hide.
    _currentType = RatePanelType::RatePanel;
    Game::UIMediator::SetBtnFunc(CloseButton.Get(), [this] { CloseButtonClicked(); });
    Game::UIMediator::SetBtnFunc(LikeButton.Get(), [this] { LikeButtonClicked(); });
    Game::UIMediator::SetBtnFunc(DisLikeButton.Get(), [this] { DisLikeButtonClicked(); });
    Game::UIMediator::SetBtnFunc(SendButton.Get(), [this] { SendButtonClicked(); });
    for (Engine::InputField* input : {SuggestionText.Get(), EmailText.Get()}) {
        if (input) input->onEndEdit.AddListener([this](const std::string& text) { OnEndEdit(text); });
    }
    setUp = true;
    SetShown(Suggestion, false);
    SetShown(RatePanel, true);
    StartCoroutine(MoveIn());
}

// --- slides ---

float RatePanelController::PanelY() const { return BackgroundPanel ? BackgroundPanel->AnchoredPosition().y : 0; }

void RatePanelController::PlacePanel(float y) {
    if (Engine::RectTransform* panel = BackgroundPanel.Get()) panel->SetAnchoredPosition({0, y});
}

// Sets the start position first, then adds one physics step's distance at a time. The last step
// may overshoot, so the closing PlacePanel puts the panel exactly on the target: from -500 to 0 at
// 40 a step, y goes from -20 to 20, the loop ends and 0 is set. If from is not below to, the panel
// jumps straight to the target.
Engine::Coroutine RatePanelController::C_PanelMoveUp(float from, float to, float speed) {
    float y = from;
    while (y < to) {
        PlacePanel(y);
        y += speed * Engine::Time::fixedDeltaTime;
        co_await Engine::WaitForFixedUpdate();
    }
    PlacePanel(to);
}

Engine::Coroutine RatePanelController::C_PanelMoveDown(float from, float to) {
    float y = from;
    while (y > to) {
        PlacePanel(y);
        y -= _moveSpeed * Engine::Time::fixedDeltaTime;
        co_await Engine::WaitForFixedUpdate();
    }
    PlacePanel(to);
}

Engine::Coroutine RatePanelController::MoveIn() { co_await C_PanelMoveUp(-_backgroundPanelHeight, height, _moveSpeed); }

Engine::Coroutine RatePanelController::MoveOut() { co_await C_PanelMoveDown(height, -_backgroundPanelHeight); }

// --- the keyboard ---

float RatePanelController::GetKeyboardHeight() const {
    const float pixels = Engine::Input::KeyboardHeight();
    if (pixels <= 0) return 0;
    const Engine::Canvas* canvas = gameObject()->GetComponent<Engine::Canvas>();
    if (!canvas) canvas = gameObject()->GetComponentInParent<Engine::Canvas>();
    const float scale = canvas ? canvas->ScaleFactor() : 1;
    return pixels / (scale > 0 ? scale : 1);
}

// Polls for an input that has focus while the keyboard is up. The two move flags allow one lift
// per edit; without them each frame would restart the lift and its delay would never run out.
// OnEndEdit clears both for the next edit.
void RatePanelController::Update() {
    if (!setUp || closing) return;
    const bool keyboardShown = Engine::Input::KeyboardHeight() > 0;
    float target = 0;
    bool lifted = false;
    if (!_suggestionMovePanelUp && SuggestionText && SuggestionText->IsFocused() && keyboardShown) {
        // With a keyboard 300 canvas units high, the target is 300 + 670 = 970 for the suggestion
        // text and 300 + 800 = 1100 for the e-mail.
        target = GetKeyboardHeight() + SuggestionLift;
        _suggestionMovePanelUp = true;
        lifted = true;
    } else if (!_emailMovePanelUp && EmailText && EmailText->IsFocused() && keyboardShown) {
        target = GetKeyboardHeight() + EmailLift;
        _emailMovePanelUp = true;
        lifted = true;
    }
    if (lifted) {
        // Two lifts at once would both set the panel's position, so the older one is stopped
        // first.
        if (lift.IsRunning()) StopCoroutine(lift);
        lift = StartCoroutine(MoveUpToInput(target));
    }
}

Engine::Coroutine RatePanelController::MoveUpToInput(float target) {
    co_await Engine::WaitForSeconds(LiftDelay);
    co_await C_PanelMoveUp(0, target, _moveSpeed);
}

void RatePanelController::OnEndEdit(const std::string&) {
    // A lift still on its way would carry the panel up again after the keyboard went.
    if (lift.IsRunning()) StopCoroutine(lift);
    // The panel returns to its resting place at once, without a slide.
    PlacePanel(height);
    _suggestionMovePanelUp = false;
    _emailMovePanelUp = false;
}

// --- buttons ---

void RatePanelController::CloseButtonClicked() {
    if (closing) return;
    // This is the only handler that calls the close callback; closing after a like or a sent form
    // does not. It gets the page shown at the time of the tap.
    if (const CloseAction& onClose = State()._onPanelClose) onClose(_currentType);
    Close();
}

void RatePanelController::LikeButtonClicked() {
    if (closing) return;
    if (const Action& onLike = State()._onLikeButtonClicked) onLike();
    // OpenStorePage turns this link into the store's web page. Its result is not used: with an
    // empty package name nothing opens, and the panel still closes.
    OpenStorePage(StoreLinkPrefix + Engine::Settings::GetString("packageName"));
    Close();
}

void RatePanelController::DisLikeButtonClicked() {
    // The page type changes at once, before the slide, so a second tap during the switch is
    // ignored and a close during it already reports Suggestion.
    if (closing || _currentType == RatePanelType::Suggestion) return;
    if (const Action& onDislike = State()._onDislikeButtonClicked) onDislike();
    _currentType = RatePanelType::Suggestion;
    pageSwitch = StartCoroutine(C_ShowDislikePanel());
}

// The pages are swapped while the panel is down, between the two slides.
Engine::Coroutine RatePanelController::C_ShowDislikePanel() {
    co_await MoveOut();
    SetShown(RatePanel, false);
    SetShown(Suggestion, true);
    co_await MoveIn();
}

void RatePanelController::SendButtonClicked() {
    // One upload at a time: a second tap while the answer is awaited sends nothing.
    if (closing || uploading) return;
    const StarsController* stars = StarsController::Instance().Get();
    // The caption and the star count are added to the player's text, and the send callback gets
    // the same combined string. Without a star row the count is 0.
    const std::string content = (SuggestionText ? SuggestionText->text() : std::string()) + RatingCaption +
                                std::to_string(stars ? stars->Score() : 0);
    const std::optional<std::string> code = FeedbackParamUtil::GetCommonCode(productID);
    if (!code) return;  // no client id: nothing is sent and the panel stays as it is
    const std::string email = EmailText ? EmailText->text() : std::string();
    // Set before the coroutine starts, because C_SendPost clears it itself; setting it afterwards
    // could leave it true for good. The return above comes earlier, so a tap without a code does
    // not block the next one.
    uploading = true;
    StartCoroutine(C_SendPost(_url, BuildFeedbackForm(content, email, *code, FeedbackRequestTime())));
    if (const SendAction& onSend = State()._onSendButtonClicked) onSend(content);
}

// The address and the form are taken by value: they live in the coroutine and stay valid while it
// waits, after the caller's temporaries are gone.
Engine::Coroutine RatePanelController::C_SendPost(std::string url, FeedbackForm form) {
    if (url.empty()) {
        // The shipped settings name no feedback service: nothing goes out.
        Engine::Log::Info("RatePanelController: no feedback address is set; the feedback is not uploaded");
        uploading = false;
        Close();
        co_return;
    }
    std::shared_ptr<Engine::WebRequest> request = PostFeedback(url, form);
    request->Send();
    auto answered = Engine::WaitUntil([request] { return request->IsDone(); });
    co_await answered;
    const FeedbackAnswer answer = HandleFeedbackAnswer(*request);
    request.reset();
    uploading = false;
    // If the player closed the panel while the answer was awaited, Close returns at once, so there
    // is no second slide.
    if (answer == FeedbackAnswer::Close) Close();
}

// --- closing ---

void RatePanelController::Close() {
    if (closing) return;
    closing = true;
    // A lift or page switch still running would move the panel against the final slide, so both
    // are stopped before C_Close starts.
    if (lift.IsRunning()) StopCoroutine(lift);
    if (pageSwitch.IsRunning()) StopCoroutine(pageSwitch);
    StartCoroutine(C_Close());
}

Engine::Coroutine RatePanelController::C_Close() {
    co_await MoveOut();
    ClassState& s = State();
    // Cleared only after the slide, so a ShowPanel call made while the panel is leaving is still
    // refused.
    s._isShowing = false;
    Engine::Destroy(gameObject());
}

}  // namespace RateSystem
