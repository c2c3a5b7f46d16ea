// The result screen of a won level: the crowns are awarded one by one with a sparkle
// and a fanfare, the gold balance is shown, and one random extra reward is offered for
// a rewarded video: a shop item the player does not own yet (marked free, with its
// price), a spin of the lucky wheel, or gold once everything is owned. Its buttons go
// to the next level, restart, home, the level list and the shop.
//
// The offer is drawn from weighted pools (VideoReward_Item, VideoReward_Gold) on every
// opening; a pool with no positive weight offers nothing and the offer is hidden. A
// reward is paid only for a video started from this view's own offer button while the
// view shows that offer.
//
// Once the player has passed the third level, the score view asks once for a rating: a
// moment after it opens (the crowns have been awarded by then) it shows the rate panel,
// and stores that it did (PlayerPrefsTools::RatePanelOffered), so it never asks again.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/core/EventData.h"
#include "game/data/ItemTempData.h"
#include "game/ui/CrownItem.h"
#include "game/ui/UIMediator.h"

namespace Engine {
class Button;
class Image;
class Text;
class UITween;
}  // namespace Engine

namespace Game {

class ScoreView : public UIMediator {
public:
    // Reward kinds shared with the reward box: 0 flower, 1 water, 2 pen (item types),
    // 3 gold, 4 a wheel spin (the item type Turntable).
    static constexpr int RewardGoldKind = 3;
    // Seconds between the crowns, and from the last crown to the fanfare.
    static constexpr float CrownInterval = 0.2f;
    static constexpr float PassedDelay = 0.3f;
    // Seconds between the next-level / restart button and the view closing (the fade
    // is black by then).
    static constexpr float CloseDelay = 0.5f;
    // Levels passed before the view offers the rate panel, and its wait after opening.
    static constexpr int RateOfferLevel = 3;
    static constexpr float RateOfferDelay = 1.5f;

    // The cross-promotion container and the promotion bar, when the game has them.
    struct PromotionHooks {
        // x, y and the action that makes the wallet announce the stored gold again.
        std::function<void(float x, float y, std::function<void()> coinUpdate)> moveIn;
        std::function<void()> showAdBar;
        // The bar goes when the view closes.
        std::function<void()> hideAdBar;
        // The container leaves with the view, so its buttons never sit over a level.
        std::function<void()> moveOut;
    };
    static PromotionHooks& Promotion();

    // --- bound elements ---
    std::array<CrownItem, 3> crownArray;
    std::vector<Engine::Ref<Engine::UITween>> crownTwns;
    Engine::Ref<Engine::Text> lblLevel;
    Engine::Ref<Engine::Button> btnNextLevel;
    Engine::Ref<Engine::Button> btnReStart;
    Engine::Ref<Engine::Button> btnHome;
    Engine::Ref<Engine::Button> btnLevel;
    Engine::Ref<Engine::Text> lblGoldValue;
    Engine::Ref<Engine::GameObject> GroupVideoReward;
    Engine::Ref<Engine::Button> btnVideoReward;
    Engine::Ref<Engine::GameObject> RewardGold;
    Engine::Ref<Engine::Text> lblRewardGoldValue;
    Engine::Ref<Engine::GameObject> RewardWater;
    Engine::Ref<Engine::Image> picRewardWater;
    Engine::Ref<Engine::GameObject> RewardFlower;
    Engine::Ref<Engine::Image> picRewardFlower;
    Engine::Ref<Engine::GameObject> RewardPen;
    Engine::Ref<Engine::Image> picRewardPen;
    Engine::Ref<Engine::GameObject> RewardTurntable;
    Engine::Ref<Engine::GameObject> GroupFree;
    Engine::Ref<Engine::Text> lblRewardItemPrice;
    Engine::Ref<Engine::Button> AddGold;
    Engine::Ref<Engine::Button> btnShop;

    // --- the offer ---
    // One candidate of the offer: an item id (or a gold amount once everything is owned)
    // and its weight, the number of tickets it has in the draw.
    struct PoolEntry {
        int value = 0;
        int weight = 0;
        bool operator==(const PoolEntry&) const = default;
    };
    // The candidates with a positive weight, by ascending value; one entry per candidate
    // however large its weight (a table may name any int weight).
    std::vector<PoolEntry> poolList;
    // The offered item; empty when the offer is gold or there is no offer.
    std::shared_ptr<ItemTempData> videoRewardItem;
    int rewardGoldValue = 0;
    // A video started from the offer button is pending.
    bool isClickVideo = false;

    // Hides the crowns and awards n of them: one every CrownInterval seconds with the
    // sound "GetCrown" and its pop, then "LevelPassed" PassedDelay seconds after.
    void SetCrownCount(int crownCount);

    // Whether the pool is gold amounts (the player owns every item).
    bool IsGoldOffer() const { return goldMode; }
    // Whether an offer is shown (the pool had at least one ticket).
    bool HasOffer() const { return hasOffer; }

    // Refills poolList from the tables and the player's items; returns gold mode.
    bool BuildRewardPool();
    // Draws from poolList by weight and shows the offer; hides the offer when the pool
    // is empty.
    void ChooseOffer();
    // The candidate that wins a ticket from 0 to the pool's total weight - 1: the first
    // whose running weight passes it (-1 for any other ticket).
    int PoolIndexForTicket(long long ticket) const;

    // Dispatcher handlers: gold for the view's whole life, the video while open.
    void OnGoldChange(const EventData& data);
    void OnViewVideo(const EventData& data);

    void BindElement() override;
    void OnRegister() override;
    void OnUnRegister() override;
    void OnOpen() override;
    void OnClose() override;
    // Back: like the home button, but not while the offer's video is asked and unpaid.
    Engine::Button* BackButton() const override { return btnHome.Get(); }
    bool OnBack() override;
    void OnDestroy() override;

private:
    void ShowGold();
    void ShowOfferElement(Engine::GameObject* shown);
    void GrantOffer();
    void OnVideoRewardClick();
    void OnNextLevelClick();
    void OnRestartClick();
    void OnHomeClick();
    void OnFadeTo(std::string_view viewName);
    Engine::Coroutine CrownAnimation(int crownCount);
    Engine::Coroutine CloseLater();
    Engine::Coroutine OfferRatingLater();

    bool goldMode = false;
    bool hasOffer = false;
    bool goldSubscribed = false;
    Engine::CoroutineHandle crownRoutine;
};

}  // namespace Game
