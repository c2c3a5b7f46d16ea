/*
 * Builds a test scene in code whose buttons and keys send requests to SDKManager and whose panel
 * lists what comes back. BuildAdsDemo creates the ads objects, then the canvas, then the panel,
 * and last the two labels the panel writes to. Answers arrive through the IronSourceEvents hub,
 * the event dispatcher and hooks on SDKManager, and end up as lines in Note. The panel's Awake
 * makes these registrations and OnDestroy takes them back, because their callbacks hold a plain
 * pointer to the panel.
 */
#include "game/ads/AdsDemo.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/IronSource.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsStartup.h"
#include "game/ads/SDKManager.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameTypes.h"

namespace Game {
namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::RectTransform;
using Engine::Vector2;
using Engine::IronSourceEvents;

// The cast is unchecked, so pass only objects whose transform was created as a RectTransform, as
// UiObject does.
RectTransform* Rect(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }

// The RectTransform is handed over at creation, which is what makes the cast in Rect valid. A null
// parent is allowed and is used for the canvas.
GameObject* UiObject(Engine::Scene& scene, const std::string& name, GameObject* parent) {
    return scene.CreateGameObject(name, parent ? parent->transform() : nullptr, std::make_unique<RectTransform>());
}

// A label anchored to the top centre of its parent at `y` (canvas units from the top).
Engine::Text* AddText(Engine::Scene& scene, GameObject* parent, const std::string& name, float y, Vector2 size,
                      int fontSize, Engine::TextAnchor alignment) {
    GameObject* go = UiObject(scene, name, parent);
    RectTransform* rt = Rect(go);
    // Anchors and pivot both sit at the top centre, so the position is the offset between the
    // parent's top edge and the label's own top edge. With y = 60 the anchored position is (0,
    // -60), which is 60 units down.
    rt->SetAnchors({0.5f, 1}, {0.5f, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetAnchoredPosition({0, -y});
    rt->SetSizeDelta(size);
    auto* text = go->AddComponent<Engine::Text>();
    text->fontSize = fontSize;
    text->alignment = alignment;
    text->wrap = false;
    return text;
}

// Makes a fixed 640 by 130 button from two objects: the outer one carries the image and the
// Button, a child carries the label. The button is returned so that the caller can attach its
// click listener.
Engine::Button* AddButton(Engine::Scene& scene, GameObject* parent, const std::string& name, const std::string& label,
                          float y, Color color) {
    GameObject* go = UiObject(scene, name, parent);
    RectTransform* rt = Rect(go);
    rt->SetAnchors({0.5f, 1}, {0.5f, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetAnchoredPosition({0, -y});
    rt->SetSizeDelta({640, 130});
    go->AddComponent<Engine::Image>()->color = color;
    auto* button = go->AddComponent<Engine::Button>();
    // The first three characters of the name are swapped for "lbl", so "btnVideo" gets a child
    // "lblVideo". The name needs at least three characters, otherwise substr throws.
    GameObject* labelObject = UiObject(scene, "lbl" + name.substr(3), go);
    // The label fills the whole button, so its MiddleCenter alignment centres the text on the
    // button.
    Rect(labelObject)->StretchToParent();
    auto* text = labelObject->AddComponent<Engine::Text>();
    text->SetText(label);
    text->fontSize = 44;
    text->alignment = Engine::TextAnchor::MiddleCenter;
    text->color = Color(0.08f, 0.08f, 0.1f, 1);
    return button;
}

// Adds the handler and returns a function that removes exactly that handler by its id. The event
// is captured by reference, so it must outlive the returned function.
template <class Event, class Handler>
std::function<void()> Subscribe(Event& event, Handler handler) {
    const int id = event.Add(std::move(handler));
    return [&event, id] { event.Remove(id); };
}

}  // namespace

void AdsDemoPanel::Awake() {
    // The inner lambda takes any arguments and ignores them, so one helper fits events with and
    // without a payload. It keeps only the pointer to the text, so pass string literals or other
    // text that outlives the subscription.
    auto note = [this](const char* text) { return [this, text](auto&&...) { Note(text); }; };
    auto error = [this](const char* text) {
        return [this, text](Engine::IronSourceError e) { Note(std::string(text) + " (" + e.ToString() + ")"); };
    };
    // The subscriptions are made while this list is being built, and each entry is the function
    // that undoes one of them. Assigning the list discards earlier entries without running them,
    // so an event added here must be stored here too, or OnDestroy cannot detach it.
    unsubscribe = {
        Subscribe(IronSourceEvents::onRewardedVideoAvailabilityChangedEvent,
                  [this](bool available) { Note(available ? "video available" : "video unavailable"); }),
        Subscribe(IronSourceEvents::onRewardedVideoAdOpenedEvent, note("video opened")),
        Subscribe(IronSourceEvents::onRewardedVideoAdStartedEvent, note("video started")),
        Subscribe(IronSourceEvents::onRewardedVideoAdEndedEvent, note("video ended")),
        Subscribe(IronSourceEvents::onRewardedVideoAdRewardedEvent, note("video rewarded")),
        Subscribe(IronSourceEvents::onRewardedVideoAdClosedEvent, note("video closed")),
        Subscribe(IronSourceEvents::onRewardedVideoAdClickedEvent, note("video clicked")),
        Subscribe(IronSourceEvents::onRewardedVideoAdShowFailedEvent, error("video show failed")),
        Subscribe(IronSourceEvents::onInterstitialAdReadyEvent, note("interstitial ready")),
        Subscribe(IronSourceEvents::onInterstitialAdLoadFailedEvent, error("interstitial load failed")),
        Subscribe(IronSourceEvents::onInterstitialAdOpenedEvent, note("interstitial opened")),
        Subscribe(IronSourceEvents::onInterstitialAdShowSucceededEvent, note("interstitial shown")),
        Subscribe(IronSourceEvents::onInterstitialAdShowFailedEvent, error("interstitial show failed")),
        Subscribe(IronSourceEvents::onInterstitialAdClickedEvent, note("interstitial clicked")),
        Subscribe(IronSourceEvents::onInterstitialAdClosedEvent, note("interstitial closed")),
        Subscribe(IronSourceEvents::onBannerAdLoadedEvent, note("banner loaded")),
        Subscribe(IronSourceEvents::onBannerAdLoadFailedEvent, error("banner load failed")),
        Subscribe(IronSourceEvents::onBannerAdClickedEvent, note("banner clicked")),
        Subscribe(IronSourceEvents::onBannerAdLeftApplicationEvent, note("banner left the app")),
    };
    // The receiver and the tag "OnViewVideo" identify this handler, and OnDestroy must pass the
    // same pair to remove it.
    EventDispatcher::Instance().AddListenerTrigger(
        EventNameList::OnViewVideo, EventHandler(this, "OnViewVideo", [this](const EventData& data) {
            // Counted before the line is written, so the first reward reads "reward #1".
            ++rewards;
            Note("OnViewVideo " + std::to_string(static_cast<int>(data.Get<VideoCallBack>())) + ": reward #" +
                 std::to_string(rewards));
        }));
    // The first two hooks capture this panel, so they must not stay installed after it is gone;
    // OnDestroy replaces them with null.
    SDKManager::SetToastHook([this](const std::string& text) { Note("toast: " + text); });
    SDKManager::SetInterstitialClosedHook([this] { Note("play counter reset"); });
    // This scene has no level selection, so the hook answers with the constant level 1.
    SDKManager::SetSelectedLevelHook([] { return 1; });
}

// Undoes the registrations made in Awake. Whatever is registered there with a captured panel
// pointer needs its counterpart here, otherwise a later event would call into a destroyed panel.
void AdsDemoPanel::OnDestroy() {
    for (auto& remove : unsubscribe) remove();
    // Emptied after use, so that no remover runs a second time for an id that is already gone.
    unsubscribe.clear();
    // Handlers are told apart by receiver and tag; the callable here is only a stand-in.
    EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::OnViewVideo,
                                                      EventHandler(this, "OnViewVideo", [](const EventData&) {}));
    SDKManager::SetToastHook(nullptr);
    SDKManager::SetInterstitialClosedHook(nullptr);
    SDKManager::SetSelectedLevelHook(nullptr);
}

// Logs the line, appends it to the list and drops the oldest entries above MaxLines: with 16 lines
// held, a new one pushes out the first.
void AdsDemoPanel::Note(const std::string& line) {
    Engine::Log::Info("[AdsDemo] " + line);
    lines.push_back(line);
    while (lines.size() > MaxLines) lines.pop_front();
    // The label is assigned only after the panel exists, so earlier lines are logged and stored
    // but not drawn. They appear with the next Note that finds a label, because the text is
    // rebuilt from the full list.
    if (!eventsText) return;
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    eventsText->SetText(text);
}

// The request is noted before the facade is called, so it stands above any events raised during
// that call. Without a facade only this note appears. The other three requests work the same way.
void AdsDemoPanel::RequestVideo() {
    Note("> rewarded video");
    if (SDKManager* sdk = SDKManager::Instance()) sdk->ShowRewardAd(TRKPoints::ADTrigger::Defalut, false);
}

void AdsDemoPanel::RequestInterstitial() {
    Note("> interstitial");
    if (SDKManager* sdk = SDKManager::Instance()) sdk->ShowInterstitialAd();
}

void AdsDemoPanel::RequestBanner() {
    Note("> banner");
    if (SDKManager* sdk = SDKManager::Instance()) sdk->LoadBannerAd();
}

void AdsDemoPanel::HideBanner() {
    Note("> hide banner");
    if (SDKManager* sdk = SDKManager::Instance()) sdk->OnHideBannerAd();
}

// The keys are tested one by one, not as alternatives, so two keys pressed in the same frame both
// act, in the order 1 to 4.
void AdsDemoPanel::Update() {
    using Engine::Input;
    using Engine::KeyCode;
    if (Input::GetKeyDown(KeyCode::Alpha1)) RequestVideo();
    if (Input::GetKeyDown(KeyCode::Alpha2)) RequestInterstitial();
    if (Input::GetKeyDown(KeyCode::Alpha3)) RequestBanner();
    if (Input::GetKeyDown(KeyCode::Alpha4)) HideBanner();
    RefreshStatus();
}

// Readiness is polled from the facade on each Update instead of being derived from events, so the
// line does not depend on an event having been seen.
void AdsDemoPanel::RefreshStatus() {
    if (!statusText) return;
    SDKManager* sdk = SDKManager::Instance();
    auto yesNo = [](bool v) { return v ? "ready" : "not ready"; };
    const std::string status =
        sdk ? std::string("video: ") + yesNo(sdk->IsRewardAdReady()) + "    interstitial: " +
                  yesNo(sdk->IsInterstitialAdReady()) + "    banner: " + (sdk->IsBannerAdRready() ? "loaded" : "not loaded")
            : std::string("the ads stack is missing");
    // This runs on each Update, so the label is touched only when the wording has changed.
    if (status != statusText->text()) statusText->SetText(status);
}

void BuildAdsDemo(Engine::Scene& scene) {
    GameObject* cameraObject = scene.CreateGameObject("GameCamera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<Engine::Camera>()->backgroundColor = Color(0.13f, 0.15f, 0.2f, 1);

    // The requests and the status line find the facade through SDKManager::Instance(), and its
    // object is created here.
    CreateAdsObjects(scene);

    GameObject* canvas = UiObject(scene, "Canvas", nullptr);
    auto* scaler = canvas->AddComponent<Engine::CanvasScaler>();
    // The sizes and offsets below are in units of this 800 by 1920 layout. A centred button 640
    // wide leaves 80 units free on each side.
    scaler->referenceResolution = {800, 1920};
    canvas->AddComponent<Engine::Canvas>();

    auto* title = AddText(scene, canvas, "lblTitle", 60, {760, 80}, 52, Engine::TextAnchor::MiddleCenter);
    title->SetText("Test ad network");
    auto* hint = AddText(scene, canvas, "lblKeys", 150, {760, 50}, 28, Engine::TextAnchor::MiddleCenter);
    hint->SetText("buttons or keys 1 to 4; close an ad with its X (top right)");
    hint->color = Color(0.7f, 0.72f, 0.78f, 1);

    GameObject* panelObject = scene.CreateGameObject("AdsDemo");
    auto* panel = panelObject->AddComponent<AdsDemoPanel>();
    // The buttons hang under the canvas and not under the panel, so they can outlive it. Their
    // listeners therefore hold this Ref and test it before each call instead of keeping a raw
    // pointer.
    const Engine::Ref<AdsDemoPanel> ref(panel);
    // The rows start 160 units apart (240, 400, 560, 720) and each button is 130 high, which
    // leaves a gap of 30. Keep the step when adding a row, and mind the status line at 880.
    AddButton(scene, canvas, "btnVideo", "1  Rewarded video", 240, Color(0.62f, 0.52f, 0.95f, 1))
        ->onClick.AddListener([ref] { if (ref) ref->RequestVideo(); });
    AddButton(scene, canvas, "btnInterstitial", "2  Interstitial", 400, Color(0.36f, 0.8f, 0.74f, 1))
        ->onClick.AddListener([ref] { if (ref) ref->RequestInterstitial(); });
    AddButton(scene, canvas, "btnBanner", "3  Banner", 560, Color(0.98f, 0.72f, 0.36f, 1))
        ->onClick.AddListener([ref] { if (ref) ref->RequestBanner(); });
    AddButton(scene, canvas, "btnHideBanner", "4  Hide banner", 720, Color(0.8f, 0.8f, 0.84f, 1))
        ->onClick.AddListener([ref] { if (ref) ref->HideBanner(); });

    panel->statusText = AddText(scene, canvas, "lblStatus", 880, {760, 50}, 30, Engine::TextAnchor::MiddleCenter);
    panel->statusText->color = Color(0.85f, 0.9f, 0.6f, 1);
    // Starts at 960 and is 780 high, so it ends at 1740 of the 1920 units. The text grows
    // downwards from the upper left corner.
    panel->eventsText = AddText(scene, canvas, "lblEvents", 960, {720, 780}, 32, Engine::TextAnchor::UpperLeft);
    panel->eventsText->color = Color(0.92f, 0.93f, 0.96f, 1);
    // Must follow the assignment of eventsText; this call also draws any lines the panel collected
    // before it had a label.
    panel->Note("waiting for the network...");
}

}  // namespace Game
