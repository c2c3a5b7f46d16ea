/*
 * Drives the level screen from dispatcher events and button clicks. Binding finds the widgets and
 * wires the buttons, opening resets what the last level's end switched off, and SetMap must then
 * supply the level before limits and captions mean anything. While a line is drawn, each event
 * adds to lineLength, from which the bar, percentage and crown icons are worked out; when the
 * finger lifts, the drawer's own count replaces that sum. The hint takes a longer path: the click
 * asks for a video, and only a later reward event starts the hint. The end of the level stops the
 * coroutines and turns the buttons off.
 */
#include "game/ui/PlayView.h"

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "game/ads/BuryingPointList.h"
#include "game/ads/FlurryTools.h"
#include "game/ads/SDKManager.h"
#include "game/ads/TRKPoint.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameControl.h"
#include "game/core/GameManager.h"
#include "game/data/AssetsMgr.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleManager.h"
#include "game/data/ItemTempDataModule.h"
#include "game/data/LevelDataItem.h"
#include "game/data/LevelDataModule.h"
#include "game/data/ResourceManager.h"
#include "game/level/FollowerPos.h"
#include "game/liquid/DrawLineManager.h"
#include "game/ui/LoadMask.h"
#include "game/ui/TipsView.h"
#include "game/ui/UIManager.h"

namespace Game {
namespace {

using Handler = void (PlayView::*)(const EventData&);

// Gives null both for a missing element and for one whose transform is not a RectTransform, so a
// layout without the element leaves a null reference that the users of these fields test for.
Engine::RectTransform* RectOf(Engine::GameObject* element) {
    return element ? dynamic_cast<Engine::RectTransform*>(element->transform()) : nullptr;
}

void SetActive(const Engine::Ref<Engine::GameObject>& object, bool value) {
    if (Engine::GameObject* go = object.Get()) go->SetActive(value);
}

void SetControllerMask(bool value) {
    if (!GameControl::HasInstance()) return;
    SetActive(GameControl::Instance()->maskObj, value);
}

// A float argument, also accepted as an int (the event catalogue says float).
float FloatOf(const EventData& data) {
    // A payload of neither type counts as 0, so such an event adds no ink.
    if (const auto* f = data.TryGet<float>()) return *f;
    if (const auto* i = data.TryGet<int>()) return static_cast<float>(*i);
    return 0;
}

// Whether the start menu is part of this build: until it is, home has nowhere to go.
bool HasStartMenu() {
    return Engine::Resources::Find(std::string(AssetsMgr::UIPath) + std::string(AssetsMgr::StartView), {".json"})
        .has_value();
}

}  // namespace

INKBLOOM_REGISTER_VIEW(PlayView);

void PlayView::BindElement() {
    UIMediator::BindElement();
    crown2Node = RectOf(FindElement("picCrown2Node"));
    crown3Node = RectOf(FindElement("picCrown3Node"));
    sldLine = FindComponet<Engine::Slider>("LineSlider");
    // The same element as the slider: SetMap needs its width to place the crown marks along the
    // bar.
    rtfBg = RectOf(FindElement("LineSlider"));
    btnPrompt = FindComponet<Engine::Button>("BtnPrompt");
    btnHome = FindComponet<Engine::Button>("BtnHome");
    btnRestart = FindComponet<Engine::Button>("BtnRestart");
    btnSavePromptLine = FindComponet<Engine::Button>("BtnSavePromptLine");
    groupPaintBrush = RectOf(FindElement("GroupPaintBrush"));
    picPen = FindComponet<Engine::Image>("picPen");
    // Element names count from 1 and the array from 0, so crownItem[0] gets CrownItem1 and
    // picCrownIcon1.
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        crownItem[static_cast<std::size_t>(i)].objItem = FindElement("CrownItem" + n);
        crownItem[static_cast<std::size_t>(i)].objCronwIcon = FindElement("picCrownIcon" + n);
    }
    lblSliderValue = FindComponet<Engine::Text>("lblSliderValue");
    lblLevel = FindComponet<Engine::Text>("lblLevel");
    groupOutTime = FindElement("GroupOutTime");
    lblOutTime = FindComponet<Engine::Text>("lblOutTime");
    finger = FindElement("picFinger");
    lblGoldValue = FindComponet<Engine::Text>("lblGoldValue");
    tsMask = FindComponet<Engine::UITween>("MashHeartView");
    mask = FindElement("Mask");

    SetBtnFunc(btnPrompt.Get(), [this] { OnPromptClick(); });
    SetBtnFunc(btnHome.Get(), [this] { OnHomeClick(); });
    SetBtnFunc(btnRestart.Get(), [this] { OnRestartClick(); });
    SetBtnFunc(btnSavePromptLine.Get(), [this] { OnSavePromptLineClick(); });

    // The recorder is a design-time tool: its button exists only in runs started for it.
    const DrawLineManager* drawer = DrawLineManager::Instance.Get();
    // Decided once, at binding; without a drawer the button is hidden too.
    if (btnSavePromptLine) btnSavePromptLine->gameObject()->SetActive(drawer && drawer->IsRecordLinePoint());
    // Hiding is separate from SetBtnState, which only changes whether a button reacts, so enabling
    // the buttons in OnOpen does not bring this one back.
    if (btnHome && !HasStartMenu()) {
        Engine::Log::Info("PlayView: no start menu in this build; the home button is hidden");
        btnHome->gameObject()->SetActive(false);
    }

    // Gold is subscribed here and not in the WhileOpen table, so the label keeps following changes
    // while the view is closed. The flag tells OnDestroy whether there is a subscription to
    // remove.
    EventDispatcher::Instance().AddListenerTrigger(EventNameList::Event_GoldChange,
                                                   EventHandler::Bind(this, &PlayView::OnGoldChange));
    goldSubscribed = true;
}

namespace {
struct Subscription {
    std::string_view name;
    Handler handler;
};
// One table serves both OnRegister and OnUnRegister, so an event added here is subscribed and
// removed in step. A handler subscribed elsewhere needs its own removal, as gold has.
constexpr Subscription WhileOpen[] = {
    {EventNameList::Event_OnDrawingLine, &PlayView::OnDrawingLine},
    {EventNameList::Event_TouchPosition, &PlayView::OnTouchPosition},
    {EventNameList::Event_StartTouch, &PlayView::OnStartTouch},
    {EventNameList::Event_EndTouch, &PlayView::OnEndTouch},
    {EventNameList::Event_RotatePaint, &PlayView::OnRotatePaint},
    {EventNameList::Event_OnShowPromptFinger, &PlayView::OnShowPromptFinger},
    {EventNameList::OnViewVideo, &PlayView::OnViewVideo},
    {EventNameList::Event_RefreshGameState, &PlayView::OnRefreshGameState},
};
}  // namespace

void PlayView::OnRegister() {
    UIMediator::OnRegister();
    for (const auto& s : WhileOpen) EventDispatcher::Instance().AddListenerTrigger(s.name, EventHandler::Bind(this, s.handler));
}

void PlayView::OnUnRegister() {
    UIMediator::OnUnRegister();
    for (const auto& s : WhileOpen) {
        // The handler is built again from the same object and method as in OnRegister; keep the
        // two Bind calls alike.
        EventDispatcher::Instance().RemoveListenerTrigger(s.name, EventHandler::Bind(this, s.handler));
    }
}

void PlayView::OnOpen() {
    UIMediator::OnOpen();
    // The end of the previous level switched the buttons off, and the view is reused, so they must
    // be enabled again here.
    SetBtnState(true);
    // Ends a count-down or mask wait left from an earlier opening. The handle is cleared with it
    // so that it no longer refers to a stopped routine.
    StopAllCoroutines();
    outTimeRoutine = {};
    if (LevelDataModule::MaxUnLockLevel() > 1) GameManager::Instance().SetGameTimes();
    ShowGold();
    GameManager::Instance().CheckInterstitial();

    if (const auto items = DataModuleManager::Instance().GetDataModule<ItemTempDataModule>()) {
        if (const auto pen = items->GetSelectData(ItemTempType::Pen); pen && picPen) {
            const std::string path = std::string(AssetsMgr::TexturePath) + pen->Data().Icon();
            // When the texture cannot be loaded, the image keeps the picture it already has and
            // the view opens as usual.
            if (auto texture = ResourceManager::Load<Engine::Texture>(path)) {
                picPen->sprite = Engine::Sprite::Create(std::move(texture));
            } else {
                Engine::Log::Warning("PlayView: no pen picture " + path);
            }
        }
    }

    if (Engine::GameObject* m = mask.Get()) {
        // Both ends of these distributions are included: x takes one of 800 whole values from -400
        // to 399, y one of 900 from -500 to 399. The opening transition therefore starts from a
        // different spot each time, apart from chance repeats.
        std::uniform_int_distribution<int> x(-400, 399);
        std::uniform_int_distribution<int> y(-500, 399);
        const int px = x(CommonTools::Random());
        const int py = y(CommonTools::Random());
        m->transform()->SetLocalPosition({static_cast<float>(px), static_cast<float>(py), 0});
        m->SetActive(true);
        // The mask must stay until its tween has finished, delay included: a delay of 0.2 and a
        // duration of 0.8 give a wait of 1 second. Without a tween the wait is 0.
        float seconds = 0;
        if (Engine::UITween* tween = tsMask.Get()) {
            tween->SetEnabled(true);
            tween->ResetToBeginning();
            seconds = tween->delay + tween->duration;
        }
        StartCoroutine(HideMaskAfter(seconds));
    }

    if (FollowerPos* follower = FollowerPos::instance.Get(); follower && groupPaintBrush) {
        follower->target = groupPaintBrush.Get();
    }
}

// The mask object belongs to GameControl, not to this view, so closing the view in mid-stroke
// would otherwise leave it switched on.
void PlayView::OnClose() {
    UIMediator::OnClose();
    SetControllerMask(false);
}

void PlayView::OnDestroy() {
    if (goldSubscribed) {
        EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::Event_GoldChange,
                                                          EventHandler::Bind(this, &PlayView::OnGoldChange));
        goldSubscribed = false;
    }
    UIMediator::OnDestroy();
}

Engine::Coroutine PlayView::HideMaskAfter(float seconds) {
    co_await Engine::WaitForSeconds(seconds);
    SetActive(mask, false);
}

void PlayView::SetMap(MapElement* map) {
    // A count-down still running belongs to the level being replaced. Both the routine and its
    // stored action are dropped, so the old action cannot fire during the new level.
    if (outTimeRoutine.IsRunning()) StopCoroutine(outTimeRoutine);
    outTimeRoutine = {};
    callBack = nullptr;

    if (lblSliderValue) lblSliderValue->SetText("100%");
    SetFingerActive(false);
    SetActive(groupOutTime, false);
    if (sldLine) sldLine->SetValue(1);
    lineLength = 0;
    // Must be set before the calls below: LevelNumber, CrownLimit and CrownsForInk all read the
    // level through nowMap.
    nowMap = map;
    if (lblLevel) lblLevel->SetText("Level " + std::to_string(LevelNumber()));
    SetPaintBrushActive(false);

    // The one-crown limit doubles as the whole ink budget, the amount that a full bar stands for.
    maxLineLength = CrownLimit(1);
    crown2Limit = CrownLimit(2);
    crown3Limit = CrownLimit(3);
    if (maxLineLength <= 0) {
        Engine::Log::Warning("PlayView: level " + std::to_string(LevelNumber()) + " has no ink budget");
    }
    const float width = rtfBg ? rtfBg->rect().width : 0.0f;
    // Puts a mark where the bar's end will be when the limit is reached. With a budget of 10, a
    // limit of 6 and a width of 500, x is (1 - 0.6) * 500 = 200; after 6 units of ink the bar
    // stands at 0.4, which is also 200. Without a budget the marks stay where they were, which
    // also avoids dividing by zero.
    auto place = [&](Engine::RectTransform* node, float limit) {
        if (!node || maxLineLength <= 0) return;
        const Engine::Vector2 p = node->AnchoredPosition();
        node->SetAnchoredPosition({(1.0f - limit / maxLineLength) * width, p.y});
    };
    place(crown2Node.Get(), crown2Limit);
    place(crown3Node.Get(), crown3Limit);
    ShowCrowns();
}

// Returns 0 when there is no map, no level data or no entry for that number of crowns. SetMap and
// RefreshSlider take a budget of 0 as "none".
float PlayView::CrownLimit(int crowns) const {
    const MapElement* map = nowMap.Get();
    if (!map || !map->LevelData()) return 0;
    const auto& dic = map->LevelData()->dicCrown;
    const auto it = dic.find(crowns);
    return it == dic.end() ? 0.0f : it->second;
}

int PlayView::LevelNumber() const {
    const MapElement* map = nowMap.Get();
    return map && map->LevelData() ? map->LevelData()->Data().Level() : 0;
}

void PlayView::RefreshSlider() {
    // The share of ink left. Drawing past the budget makes it negative, so it is held at 0; a
    // level without a budget shows an empty bar once this runs.
    float f = maxLineLength > 0 ? (maxLineLength - lineLength) / maxLineLength : 0.0f;
    if (f < 0) f = 0;
    if (sldLine) sldLine->SetValue(f);
    // The percentage is cut, not rounded: with a budget of 8 and 3 used, f is 0.625 and the label
    // reads 62%.
    if (lblSliderValue) lblSliderValue->SetText(std::to_string(static_cast<int>(f * 100)) + "%");
    ShowCrowns();
}

int PlayView::CrownsForInk() const {
    // Without a level the rule still runs, on an empty table of limits, so there is no separate
    // answer to keep in step with it.
    static const std::map<int, float> none;
    const MapElement* map = nowMap.Get();
    return GameControl::CheckCrown(lineLength, map && map->LevelData() ? map->LevelData()->dicCrown : none);
}

void PlayView::ShowCrowns() {
    // The award's own rule, so the icons show what a win now would give.
    const int crowns = CrownsForInk();
    for (std::size_t i = 0; i < crownItem.size(); ++i) SetActive(crownItem[i].objCronwIcon, static_cast<int>(i) < crowns);
}

void PlayView::SyncInk() {
    // The drawer's count is the one the award reads: strokes thrown away for a traced
    // hint cost nothing, and the sums match to the last bit.
    if (const DrawLineManager* drawer = DrawLineManager::Instance.Get()) lineLength = drawer->InkUsed();
    RefreshSlider();
}

float PlayView::PaintAngle() const {
    if (!groupPaintBrush) return 0;
    // fmod keeps the sign of its input, so -30 stays -30 and becomes 330 after the correction,
    // while 400 becomes 40. RotatePaint compares the result with limits such as 315 and 340, which
    // needs positive angles.
    float z = std::fmod(groupPaintBrush->LocalEulerAngles().z, 360.0f);
    if (z < 0) z += 360.0f;
    return z;
}

// Moves the pen one step and turns back at the ends, with isRight meaning that the angle is
// falling. With v = 2 the step is 4: from 317 falling, 313 would pass the minimum, so the step is
// cut to -2, the pen stops at 315 and the direction flips. A falling pen that starts at 0 is
// brought to 315 in one step.
void PlayView::RotatePaint(float v) {
    Engine::RectTransform* brush = groupPaintBrush.Get();
    if (!brush) return;
    const float a = 2 * v;
    const float z = PaintAngle();
    float step;
    if (isRight) {
        step = z - a < minAngle ? minAngle - z : -a;
    } else {
        step = z + a > maxAngle ? maxAngle - z : a;
    }
    const float angle = z + step;
    Engine::Vector3 euler = brush->LocalEulerAngles();
    euler.z = angle;
    brush->SetLocalEulerAngles(euler);
    if (isRight && angle <= minAngle) {
        // The upper turn comes up to one degree early: a rise from 335 by 4 reaches 339, which
        // already flips the direction under a maximum of 340.
        isRight = false;
    } else if (!isRight && angle >= maxAngle - 1) {
        isRight = true;
    }
}

void PlayView::PlacePaintBrush(Engine::Vector2 rootPoint) {
    Engine::RectTransform* brush = groupPaintBrush.Get();
    if (!brush || !UIManager::HasInstance()) return;
    Engine::GameObject* root = UIManager::Instance()->root();
    if (!root) return;
    // The layout is brought up to date before the root's transform is used, so the point is not
    // converted with an outdated placement.
    if (auto* rootRect = dynamic_cast<Engine::RectTransform*>(root->transform())) rootRect->UpdateLayout();
    // The point arrives in the UI root's local space and is turned into a world position. The pen
    // keeps its own z, so following the finger does not change its depth.
    const Engine::Vector3 world = root->transform()->TransformPoint({rootPoint.x, rootPoint.y, 0});
    brush->SetPosition({world.x, world.y, brush->Position().z});
}

void PlayView::SetPaintBrushActive(bool isActive) {
    if (groupPaintBrush) groupPaintBrush->gameObject()->SetActive(isActive);
    SetControllerMask(isActive);
}

void PlayView::SetFingerActive(bool isActive) {
    Engine::GameObject* f = finger.Get();
    if (!f) return;
    f->SetActive(isActive);
    // The tween restarts only on showing, so the pointing motion begins from its start each time.
    if (!isActive) return;
    if (auto* tween = f->GetComponent<Engine::UITween>()) {
        tween->SetEnabled(true);
        tween->ResetToBeginning();
    }
}

void PlayView::SetBtnState(bool isEnable) {
    // Kept beside the buttons' own state because StartPrompt, OnHomeClick and OnRestartClick also
    // test it. StartPrompt is reached from a video event, not a click, so a disabled button alone
    // would not stop it.
    isCanClickBtn = isEnable;
    for (const auto& button : {btnHome, btnRestart, btnPrompt}) {
        if (Engine::Button* b = button.Get()) b->SetInteractable(isEnable);
    }
}

void PlayView::ShowGold() {
    if (lblGoldValue) lblGoldValue->SetText(std::to_string(GameManager::Instance().Gold()));
}

void PlayView::StartPrompt() {
    // A reward can arrive after the level has ended; the buttons are off by then and no hint is
    // started.
    if (!isCanClickBtn) return;
    SetFingerActive(false);
    if (GameControl::HasInstance()) GameControl::Instance()->KeepPromptLine();
    if (DrawLineManager* drawer = DrawLineManager::Instance.Get()) drawer->StartPrompt();
    CommonTools::PlayButtonSound();
}

void PlayView::OnOutTime(std::function<void()> action) {
    SetActive(groupOutTime, true);
    callBack = std::move(action);
    outTime = CountDownSeconds;
    if (lblOutTime) lblOutTime->SetText(std::to_string(outTime));
    // With the view inactive the action is stored but no count starts, and SetMap later discards
    // it.
    if (gameObject()->ActiveInHierarchy()) outTimeRoutine = StartCoroutine(CountDown());
}

// The first number is already on the label when this starts. With 3 seconds the label turns to 2
// after one second and to 1 after two; at the third it reaches 0 and the group is hidden in the
// same step, before the action runs.
Engine::Coroutine PlayView::CountDown() {
    while (outTime > 0) {
        co_await Engine::WaitForSeconds(1.0f);
        --outTime;
        if (lblOutTime) lblOutTime->SetText(std::to_string(outTime));
    }
    // Cleared before the action runs, so IsCountingDown is false inside it and a SetMap called
    // from there does not try to stop the routine it is running in.
    outTimeRoutine = {};
    SetActive(groupOutTime, false);
    if (callBack) {
        // The action is moved to a local and the member emptied before the call, so it may call
        // SetMap or OnOutTime, which overwrite callBack, without destroying the function being
        // run.
        const std::function<void()> action = std::move(callBack);
        callBack = nullptr;
        action();
    }
}

// --- buttons ---

void PlayView::OnPromptClick() {
    // A video is never watched for a hint that cannot be shown: a level without a
    // readable hint file, or one whose every stroke is already on the screen.
    if (DrawLineManager* drawer = DrawLineManager::Instance.Get()) {
        // A negative count means no hint can be read and 0 means that every stroke is already
        // shown; each has its own tip, and neither goes on to the video.
        const int left = drawer->PromptStrokesLeft();
        if (left <= 0) {
            TipsView::ShowTips(left < 0 ? GameConfigs::Tips_NoHint : GameConfigs::Tips_HintShown);
            return;
        }
    }
    const std::string level = std::to_string(LevelNumber());
    FlurryTools::FlurryLogEvent(BuryingPointList::Video_PromptClickCount, level, true);
    SDKManager::LogClickTRK(TRKPoint::AD_prompt_click);
    if (SDKManager* sdk = SDKManager::Instance()) {
        // This only asks for the video. The hint itself starts in OnViewVideo, when the result
        // comes back as Reward.
        sdk->ShowRewardAd(TRKPoints::ADTrigger::Defalut, false);
    } else {
        Engine::Log::Info("PlayView: no ad facade for the hint video");
    }
}

void PlayView::OnHomeClick() {
    if (!isCanClickBtn) return;
    if (GameControl::HasInstance()) GameControl::Instance()->isShowPromptLine = false;
    CommonTools::PlayButtonSound();
    // The work is handed to the load mask as a callback, and the view may be gone when it runs.
    // The reference is tested there instead of using a bare this; the steps after closing do not
    // need the view.
    const Engine::Ref<PlayView> self(this);
    LoadMask::Load([self] {
        if (self) self->ToCloseMenu();
        if (GameControl::HasInstance()) GameControl::Instance()->ClearGame();
        if (UIManager::HasInstance()) UIManager::Instance()->OpenUI(AssetsMgr::StartView, GameConfigs::ResourcesPath_UI);
        if (GameControl::HasInstance()) GameControl::Instance()->ShowMainCoffeeAni(true);
    });
}

void PlayView::OnRestartClick() {
    if (!isCanClickBtn) return;
    // Read before the restart, so the logged number is that of the level being left even if nowMap
    // changes meanwhile.
    const std::string level = std::to_string(LevelNumber());
    CommonTools::PlayButtonSound();
    ToCloseMenu();
    if (GameControl::HasInstance()) GameControl::Instance()->RestartGame();
    FlurryTools::FlurryLogEvent(BuryingPointList::Game_ClickRestartCount, level, true);
    SDKManager::LogClickTRK(TRKPoint::Game_restart_click);
}

void PlayView::OnSavePromptLineClick() {
    if (DrawLineManager* drawer = DrawLineManager::Instance.Get()) drawer->SavePromptLineData();
}

// --- events ---

void PlayView::OnGoldChange(const EventData&) { ShowGold(); }

void PlayView::OnDrawingLine(const EventData& data) {
    const float v = FloatOf(data);
    // The same value is both ink used and pen movement: v = 1.5 adds 1.5 to the sum and rocks the
    // pen by up to 3 degrees. SyncInk replaces the sum when the finger lifts.
    lineLength += v;
    RefreshSlider();
    RotatePaint(v);
}

void PlayView::OnTouchPosition(const EventData& data) {
    if (const auto* p = data.TryGet<Engine::Vector2>()) PlacePaintBrush(*p);
}

void PlayView::OnStartTouch(const EventData& data) {
    // Placed before it is shown, so the pen does not appear at the spot where the last stroke
    // ended.
    if (const auto* p = data.TryGet<Engine::Vector2>()) PlacePaintBrush(*p);
    SetPaintBrushActive(true);
}

void PlayView::OnEndTouch(const EventData&) {
    SetPaintBrushActive(false);
    SyncInk();
}

void PlayView::OnRotatePaint(const EventData& data) { RotatePaint(FloatOf(data)); }

void PlayView::OnShowPromptFinger(const EventData& data) {
    if (const auto* show = data.TryGet<bool>()) SetFingerActive(*show);
}

void PlayView::OnViewVideo(const EventData& data) {
    int code = -1;
    // The result may come as the enum or as its plain number; both are reduced to one int for the
    // comparison below.
    if (const auto* result = data.TryGet<VideoCallBack>()) code = static_cast<int>(*result);
    if (const auto* number = data.TryGet<int>()) code = *number;
    if (code != static_cast<int>(VideoCallBack::Reward)) return;
    StartPrompt();
    FlurryTools::FlurryLogEvent(BuryingPointList::Video_PrompSucceedCount, std::to_string(LevelNumber()), true);
    SDKManager::LogClickTRK(TRKPoint::AD_prompt_succeed);
}

void PlayView::OnRefreshGameState(const EventData& data) {
    // Unload is not one of the states acted on below, so a payload of another type changes
    // nothing.
    GameState state = GameState::Unload;
    if (const auto* s = data.TryGet<GameState>()) {
        state = *s;
    } else if (const auto* number = data.TryGet<int>()) {
        state = static_cast<GameState>(*number);
    }
    if (state != GameState::End && state != GameState::WinLVL) return;
    // This also stops HideMaskAfter, so the mask has to be hidden by hand below or it would stay
    // over the screen.
    StopAllCoroutines();
    outTimeRoutine = {};
    SetFingerActive(false);
    SetBtnState(false);
    SetActive(mask, false);
    SyncInk();  // a win with the finger down counts the stroke, as the award does
}

}  // namespace Game
