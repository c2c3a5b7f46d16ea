// The promotion bar of the result screen: a row of promoted games (AdItemController
// tiles) asked once from the publisher's promotion service. Tiles are built one a frame
// and join the bar as their icons arrive: the first ItemCount in the bar, the rest in a
// cache. While the bar is shown, every RefreshTime seconds each tile in turn flips
// (an eighth of a second about the vertical axis) to the next cached one, so the showing
// and cached tiles go round in a ring.
//
// The bar shows from the N-th ShowAdBar call on for the remote value N >= 1 (calls while
// no tile is there do not count), never for 0 (not even asked for), at once when
// negative. The service address is the setting "promotion.host" (empty: no request).
//
//     Template::Instantiate(PromotionPanelManager::TemplatePath, canvas->transform());
//     PromotionPanelManager::Instance()->ShowAdBar();   // the score view opens
//     PromotionPanelManager::Instance()->HindAdBar();   // it closes, or the wheel opens
#pragma once

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "game/promotion/PromotionAd.h"
#include "game/promotion/PromotionIcons.h"

namespace Engine {
class GameObject;
class Transform;
class WebRequest;
}  // namespace Engine

namespace Game {

class AdItemController;

class PromotionPanelManager : public Engine::Component {
public:
    static constexpr const char* TemplatePath = "Prefabs/Promotion/PromotionPanel";
    static constexpr const char* HostSetting = "promotion.host";
    static constexpr float RefreshTime = 5.0f;
    static constexpr double RequestTimeoutSeconds = 15;
    static constexpr const char* NIMBROOK_GAMECENTER_GAMEOVER_RECOMMEND = "qatEyV1";
    static constexpr const char* NIMBROOK_GAMECENTER_GAMEOVER_ADID = "waYg8KD";
    static constexpr const char* DefaultAdpid = "75011255";
    static constexpr int DefaultLeftTimesToShowAdBar = 1;
    // Above this the bar would never show: no request is made.
    static constexpr int NeverShownAbove = 99999;
    static constexpr const char* ShowName = "nimbrook_game_over_recommend";
    static constexpr const char* SecondInstanceError = "PromotionPanel只能有一实例";

    // The live manager of the active scene, or nullptr.
    static PromotionPanelManager* Instance();
    // The service's base address from the settings.
    static std::string Host();

    // --- set on the template ---
    Engine::Ref<Engine::GameObject> AdBar;
    Engine::Ref<Engine::Transform> IconParentBarTransform;
    // An inactive holder for the tiles not in the bar (built, waiting for an icon, cached).
    Engine::Ref<Engine::Transform> cacheHolder;
    std::string itemTemplate = "Prefabs/Promotion/AdItem";
    int ItemCount = 3;
    // "Horizontal" (left to right) or "Vertical" (top to bottom): how the bar lines up
    // its tiles.
    std::string layoutType = "Horizontal";
    float spacing = 24;  // between tiles in the bar

    // Tiles in the bar, in bar order, and built tiles waiting to be flipped in.
    std::vector<Engine::Ref<AdItemController>> ShowingItems;
    std::vector<Engine::Ref<AdItemController>> CacheItems;

    void ShowAdBar();
    void HindAdBar();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    int LeftTimesToShowAdBar() const { return _leftTimesToShowAdBar; }
    float LeftTimeToRefresh() const { return _leftTimeToRefresh; }
    const std::string& Adpid() const { return _adpid; }
    // Tiles made from the service's list so far (copies not counted).
    int BuiltCount() const { return builtCount; }
    bool RequestSent() const { return static_cast<bool>(request); }
    bool IsBarShown() const;

private:
    Engine::Coroutine PromotionRequest();
    Engine::Coroutine BuildTiles(std::vector<ResultItem> list);
    Engine::Coroutine RefreshRoutine();
    Engine::Coroutine Flip();
    Engine::Coroutine FlipOut(int index);
    Engine::Coroutine FlipIn(Engine::Ref<AdItemController> tile);
    Engine::CoroutineHandle StartBarRoutine(Engine::Coroutine routine);

    AdItemController* CreateTile();
    void AddItem(AdItemController& tile);
    void PutInBar(AdItemController& tile, int index);
    void PutInCache(AdItemController& tile);
    // Places the showing tiles side by side, centred in the bar.
    void LayoutBar();
    // Stops the refresh routine and the flips; a flip stopped half way leaves no tile
    // turned on its edge.
    void StopBarRoutines();

    std::string _adpid = DefaultAdpid;
    int _leftTimesToShowAdBar = DefaultLeftTimesToShowAdBar;
    float _leftTimeToRefresh = RefreshTime;
    PromotionIcons icons;
    std::shared_ptr<Engine::WebRequest> request;
    // The refresh routine and the flips: stopped when the bar is hidden. The request and
    // the tile building are not, so hiding the bar early never loses the list.
    std::vector<Engine::CoroutineHandle> barRoutines;
    int builtCount = 0;
    bool rejected = false;
};

}  // namespace Game
