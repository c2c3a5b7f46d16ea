/*
 * Runs the promotion bar: it asks for the list, builds tiles, shows and hides the bar, and turns
 * its tiles over at intervals. Start launches PromotionRequest, which hands the entries to
 * BuildTiles; each tile that reports itself loaded goes through AddItem into ShowingItems, or into
 * CacheItems when the bar is full. ShowAdBar starts RefreshRoutine, which runs Flip, FlipOut and
 * FlipIn to exchange shown tiles for cached ones. Both lists hold references that can go dead, so
 * they are cleaned with EraseDead before use, and the bar's routines are started through
 * StartBarRoutine so that StopBarRoutines can end them together.
 */
#include "game/promotion/PromotionPanelManager.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/Hashtable.h"
#include "game/ads/NimbrookSDK.h"
#include "game/promotion/AdItemController.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(PromotionPanelManager, [](PromotionPanelManager& c, Engine::FieldReader& f) {
    f.ObjectReference("AdBar", [&c](Engine::GameObject* go) { c.AdBar = go; });
    f.ObjectReference("IconParentBarTransform",
                      [&c](Engine::GameObject* go) { c.IconParentBarTransform = go ? go->transform() : nullptr; });
    f.ObjectReference("cacheHolder", [&c](Engine::GameObject* go) { c.cacheHolder = go ? go->transform() : nullptr; });
    c.itemTemplate = f.String("itemTemplate", c.itemTemplate);
    // At least one place: with 0, AddItem would put every tile in the cache, and ShowAdBar would
    // return early on an empty bar each time.
    c.ItemCount = std::max(1, f.Int("ItemCount", c.ItemCount));
    c.layoutType = f.String("layoutType", c.layoutType);
    c.spacing = f.Float("spacing", c.spacing);
});

namespace {

// The tile's turn about the vertical axis, in degrees.
void SetTurn(AdItemController& tile, float degrees) { tile.transform()->SetLocalEulerAngles({0, degrees, 0}); }

template <class T>
void EraseDead(std::vector<Engine::Ref<T>>& list) {
    std::erase_if(list, [](const Engine::Ref<T>& r) { return !r; });
}

}  // namespace

// Skips a rejected manager, which can still be found between its Awake and its actual removal.
PromotionPanelManager* PromotionPanelManager::Instance() {
    for (PromotionPanelManager* manager : Engine::Scene::Active().FindObjectsOfType<PromotionPanelManager>(true)) {
        if (!manager->rejected) return manager;
    }
    return nullptr;
}

std::string PromotionPanelManager::Host() { return Engine::Settings::GetString(HostSetting); }

bool PromotionPanelManager::IsBarShown() const { return AdBar && AdBar->ActiveSelf(); }

void PromotionPanelManager::Awake() {
    for (PromotionPanelManager* other : Engine::Scene::Active().FindObjectsOfType<PromotionPanelManager>(true)) {
        if (other != this && !other->rejected) {
            // Set before Destroy, so that Instance, Start and the Awake of another manager pass
            // over this one while it still exists.
            rejected = true;
            Engine::Log::Error(SecondInstanceError);
            Engine::Destroy(gameObject());
            return;
        }
    }
    if (AdBar) AdBar->SetActive(false);
}

void PromotionPanelManager::Start() {
    if (rejected) return;
    _adpid = NimbrookSDK::GetCloudAttributeValue(NIMBROOK_GAMECENTER_GAMEOVER_ADID, std::string(DefaultAdpid));
    _leftTimesToShowAdBar =
        NimbrookSDK::GetCloudAttributeValue(NIMBROOK_GAMECENTER_GAMEOVER_RECOMMEND, DefaultLeftTimesToShowAdBar);
    // The value is a countdown for ShowAdBar. With 3, the first two calls only count down and the
    // third shows the bar; a negative value shows it on the first call. Zero is turned into the
    // largest int, so that it does not read as a countdown that has already ended.
    if (_leftTimesToShowAdBar == 0) _leftTimesToShowAdBar = INT_MAX;
    _leftTimeToRefresh = RefreshTime;
    // Above the limit nothing is requested, so no tiles exist and ShowAdBar returns at its first
    // check.
    if (_leftTimesToShowAdBar <= NeverShownAbove) StartCoroutine(PromotionRequest());
}

void PromotionPanelManager::OnDestroy() {
    if (request && !request->IsDone()) request->Abort();
}

Engine::Coroutine PromotionPanelManager::PromotionRequest() {
    const std::string host = Host();
    if (host.empty()) co_return;  // no service configured: the game plays without the bar
    const UploadMessage message = UploadMessage::Make(Engine::Settings::GetString("packageName"), _adpid);
    request = Engine::WebRequest::PostJson(host + PromotionAd::RequestPath, message.ToJson());
    request->SetTimeout(RequestTimeoutSeconds).RequireHttps();
    request->Send();
    // The wait keeps its own copy of the request handle, so it does not depend on the member while
    // it is suspended.
    auto done = Engine::WaitUntil([r = request] { return r->IsDone(); });
    co_await done;
    // A network or HTTP failure leaves no text; the body is never logged.
    const std::string text = request->Result() == Engine::WebResult::Success ? request->Text() : std::string();
    if (request->Result() != Engine::WebResult::Success) {
        Engine::Log::Info(std::string("PromotionPanel: no promotion list (") + Engine::ToString(request->Result()) + ")");
    }
    // A failed request passes an empty text, for which ParseList gives an empty list, so failure
    // and an empty answer end the same way on the next line.
    std::vector<ResultItem> list = PromotionAd::ParseList(text, _adpid);
    if (list.empty()) co_return;
    StartCoroutine(BuildTiles(std::move(list)));
}

// Takes the list by value so that it lives in the coroutine itself; `item` must stay valid across
// the waits, when PromotionRequest has long ended. One tile is made per frame to spread the cost.
// Tiles enter the bar in the order in which their callbacks run, which need not be the order of
// the list.
Engine::Coroutine PromotionPanelManager::BuildTiles(std::vector<ResultItem> list) {
    for (ResultItem& item : list) {
        AdItemController* tile = CreateTile();
        if (!tile) co_return;  // no tile template: nothing can be shown
        ++builtCount;
        // The callback may come after the manager is gone; the reference then gives null and the
        // tile is left alone.
        const Engine::Ref<PromotionPanelManager> self(this);
        tile->Init(std::move(item), icons, [self](AdItemController& loaded) {
            if (PromotionPanelManager* manager = self.Get()) manager->AddItem(loaded);
        });
        co_await Engine::NextFrame();
    }
}

// New tiles start under cacheHolder and join neither list here. On failure the object is destroyed
// and the caller gets nullptr.
AdItemController* PromotionPanelManager::CreateTile() {
    Engine::GameObject* go = Engine::Template::Instantiate(itemTemplate, cacheHolder.Get());
    AdItemController* tile = go ? go->GetComponent<AdItemController>() : nullptr;
    if (!tile) {
        Engine::Log::Error("PromotionPanel: the tile template " + itemTemplate + " has no AdItemController");
        if (go) Engine::Destroy(go);
    }
    return tile;
}

void PromotionPanelManager::AddItem(AdItemController& tile) {
    // Dead tiles are dropped first, or they would keep a place in the bar occupied.
    EraseDead(ShowingItems);
    if (static_cast<int>(ShowingItems.size()) < ItemCount) {
        ShowingItems.emplace_back(&tile);
        if (IconParentBarTransform) tile.transform()->SetParent(IconParentBarTransform.Get(), false);
        tile.transform()->SetLocalScale({1, 1, 1});
        // The view is reported only for a tile that is active in the scene at this moment; one
        // that loads under an inactive parent is not reported here.
        if (tile.gameObject()->ActiveInHierarchy()) tile.UploadViewTrack();
        tile.SetShowing(true);
        LayoutBar();
    } else {
        // Stays under cacheHolder and waits its turn: Flip takes from the front of this list.
        CacheItems.emplace_back(&tile);
    }
}

void PromotionPanelManager::ShowAdBar() {
    EraseDead(ShowingItems);
    // Comes before the countdown, so calls made while no tile is loaded do not use it up.
    if (ShowingItems.empty()) return;
    --_leftTimesToShowAdBar;
    if (_leftTimesToShowAdBar <= 0) {
        _leftTimesToShowAdBar = 0;  // stays shown from now on, without running below INT_MIN
        // Over whatever view opened it.
        gameObject()->transform()->SetAsLastSibling();
        if (AdBar) AdBar->SetActive(true);
        Hashtable parameters;
        parameters.Set(NimbrookSDK::TRKEX_SHOW_NAME_STRING, std::string(ShowName));
        NimbrookSDK::LogEvent(NimbrookSDK::TRKEX_SHOW, parameters);
        // The old routines end before the new one starts. Two calls in a row would otherwise leave
        // two refresh loops taking time off the same counter.
        StopBarRoutines();
        StartBarRoutine(RefreshRoutine());
    }
    // Sizes first, because LayoutBar places the tiles by their current size. This also happens on
    // calls that only count down.
    for (auto& tile : ShowingItems) tile->AdjustSize();
    LayoutBar();
}

void PromotionPanelManager::HindAdBar() {
    EraseDead(ShowingItems);
    EraseDead(CacheItems);
    // Cleared for shown and cached tiles alike, so that the next time the bar is open counts as a
    // new view.
    for (auto& tile : ShowingItems) tile->haveUploadedViewTrackEvent = false;
    for (auto& tile : CacheItems) tile->haveUploadedViewTrackEvent = false;
    StopBarRoutines();
    if (AdBar) AdBar->SetActive(false);
}

// Stopping a routine halfway leaves its tile at an angle, so the shown tiles are turned back to
// face the front. Cached tiles need no such step, since FlipOut straightens a tile as it puts it
// away.
void PromotionPanelManager::StopBarRoutines() {
    for (auto& routine : barRoutines) StopCoroutine(routine);
    barRoutines.clear();
    EraseDead(ShowingItems);
    for (auto& tile : ShowingItems) SetTurn(*tile, 0);
}

Engine::CoroutineHandle PromotionPanelManager::StartBarRoutine(Engine::Coroutine routine) {
    // Forgets finished routines; each flip starts several, and the list would otherwise grow for
    // as long as the bar is open.
    std::erase_if(barRoutines, [](const Engine::CoroutineHandle& h) { return !h.IsRunning(); });
    Engine::CoroutineHandle handle = StartCoroutine(std::move(routine));
    barRoutines.push_back(handle);
    return handle;
}

// The time left is a member and ShowAdBar does not reset it, so hiding the bar pauses it: if 2
// seconds are left when the bar closes, 2 seconds are left when it opens again.
Engine::Coroutine PromotionPanelManager::RefreshRoutine() {
    if (!AdBar || !AdBar->ActiveSelf()) co_return;
    while (true) {
        co_await Engine::NextFrame();
        _leftTimeToRefresh -= Engine::Time::deltaTime;
        if (_leftTimeToRefresh > 0) continue;
        const Engine::CoroutineHandle flip = StartBarRoutine(Flip());
        co_await flip;
        // Reset only after the flip has ended, so the turning time is not part of the interval.
        _leftTimeToRefresh = RefreshTime;
    }
}

// Replaces each shown tile in turn with the front of the cache. With A and B shown and C, D, E
// cached, one round leaves C and D shown and E, A, B cached, so the next round brings E and A.
Engine::Coroutine PromotionPanelManager::Flip() {
    EraseDead(ShowingItems);
    EraseDead(CacheItems);
    if (ShowingItems.empty()) co_return;
    if (CacheItems.empty()) {
        // One copy of each showing tile, in bar order, so each flips to its own copy.
        for (int i = static_cast<int>(ShowingItems.size()) - 1; i >= 0; --i) {
            const Engine::Ref<AdItemController> original = ShowingItems[static_cast<std::size_t>(i)];
            AdItemController* copy = original ? CreateTile() : nullptr;
            if (copy) {
                copy->InitCopy(*original);
                CacheItems.insert(CacheItems.begin(), Engine::Ref<AdItemController>(copy));
            }
            co_await Engine::NextFrame();
        }
    }
    // The size is read again on each pass, since tiles can be added or destroyed while a flip is
    // waited for.
    for (int i = 0; i < static_cast<int>(ShowingItems.size()); ++i) {
        const Engine::CoroutineHandle out = StartBarRoutine(FlipOut(i));
        co_await out;
    }
}

// Turns one tile from 0 to -90 degrees, where it is seen edge-on, and exchanges it there so that
// the change does not show. The tile is held by reference because it can be destroyed between
// frames.
Engine::Coroutine PromotionPanelManager::FlipOut(int index) {
    if (index >= static_cast<int>(ShowingItems.size())) co_return;
    Engine::Ref<AdItemController> tile = ShowingItems[static_cast<std::size_t>(index)];
    float turned = 0;
    while (tile) {
        const float step = Engine::Time::deltaTime * AdItemController::RotateSpeed;
        turned += step;
        SetTurn(*tile, -turned);
        // Stops when another step of this size would pass 90. With steps of 4 degrees the turn
        // ends at 88, since 88 > 86, and the exact angle is set afterwards.
        if (turned > 90.0f - step) break;
        co_await Engine::NextFrame();
    }
    EraseDead(CacheItems);
    // Checked again because the lists may have changed during the frames spent turning.
    if (!tile || CacheItems.empty() || index >= static_cast<int>(ShowingItems.size())) co_return;
    SetTurn(*tile, -90);
    const Engine::Ref<AdItemController> next = CacheItems.front();
    ShowingItems.erase(ShowingItems.begin() + index);
    // Goes to the back of the queue, so the other cached tiles are shown before it comes round
    // again.
    CacheItems.push_back(tile);
    tile->transform()->SetParent(cacheHolder.Get(), false);
    tile->SetShowing(false);
    SetTurn(*tile, 0);

    // The next one takes the place, turned on its edge, and turns into view.
    next->SetShowing(true);
    if (next->gameObject()->ActiveInHierarchy()) next->UploadViewTrack();
    // Still the tile held in `next`: the outgoing one was added at the other end.
    CacheItems.erase(CacheItems.begin());
    ShowingItems.insert(ShowingItems.begin() + index, next);
    PutInBar(*next, index);
    // From +90 down to 0 continues the direction of 0 down to -90, so the two halves look like one
    // turn.
    SetTurn(*next, 90);
    // Started but not waited for: Flip moves on to the next place while this tile is still turning
    // into view.
    StartBarRoutine(FlipIn(next));
}

// The sibling index keeps the order in the hierarchy equal to the order in ShowingItems, which
// LayoutBar uses for the positions.
void PromotionPanelManager::PutInBar(AdItemController& tile, int index) {
    if (IconParentBarTransform) {
        tile.transform()->SetParent(IconParentBarTransform.Get(), false);
        tile.transform()->SetSiblingIndex(index);
    }
    tile.transform()->SetLocalScale({1, 1, 1});
    LayoutBar();
}

Engine::Coroutine PromotionPanelManager::FlipIn(Engine::Ref<AdItemController> tile) {
    float turned = 0;
    while (tile) {
        const float step = Engine::Time::deltaTime * AdItemController::RotateSpeed;
        turned += step;
        SetTurn(*tile, 90 - turned);
        if (turned > 90.0f - step) break;
        co_await Engine::NextFrame();
    }
    // The loop stops a little short of the full turn, so the last degrees are set exactly.
    if (tile) SetTurn(*tile, 0);
}

// Places the tiles by their own sizes, which may differ. Two tiles 100 wide with a spacing of 20
// make a total of 220: the row starts at -110 and the centres fall at -60 and 60. A tile without a
// RectTransform counts as length 0 and is not moved.
void PromotionPanelManager::LayoutBar() {
    EraseDead(ShowingItems);
    const bool vertical = layoutType == "Vertical";
    std::vector<float> lengths;
    float total = 0;
    for (auto& tile : ShowingItems) {
        auto* rect = dynamic_cast<Engine::RectTransform*>(tile->transform());
        const Engine::Vector2 size = rect ? rect->Size() : Engine::Vector2{};
        lengths.push_back(vertical ? size.y : size.x);
        total += lengths.back();
    }
    // Spacing lies only between tiles. The test for an empty list also matters because size() is
    // unsigned and 0 - 1 would wrap to a huge number.
    if (!ShowingItems.empty()) total += spacing * static_cast<float>(ShowingItems.size() - 1);
    // Left to right, or top to bottom, centred in the bar.
    float along = -total / 2;
    for (std::size_t i = 0; i < ShowingItems.size(); ++i) {
        if (auto* rect = dynamic_cast<Engine::RectTransform*>(ShowingItems[i]->transform())) {
            // Anchors and pivot in the middle make the position below the distance between the
            // tile's centre and the middle of its parent.
            rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            rect->SetPivot({0.5f, 0.5f});
            const float centre = along + lengths[i] / 2;
            // Negated for a vertical bar, so that the first tile, which has the lowest value, ends
            // up at the top.
            rect->SetAnchoredPosition(vertical ? Engine::Vector2{0, -centre} : Engine::Vector2{centre, 0});
        }
        along += lengths[i] + spacing;
    }
}

}  // namespace Game
