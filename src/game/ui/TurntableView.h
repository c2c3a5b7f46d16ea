// The lucky wheel: six prize sectors on a wheel under a pointer at the top. One free
// spin per opening; the prize is drawn by weight from the wheel table (Turntable_Award),
// the wheel turns for three seconds to it and the prize is paid. After a spin a
// rewarded video gives another spin, and the close button appears two seconds later.
//
// Opened from the start menu (OfferDailySpin), the free spin comes once a calendar day:
// the local date it was taken is stored under "Turntable_FreeSpinDate_" as the spin
// starts, and on that same day the menu's wheel opens with the video button (and the
// close button) instead. The score view's wheel, opened after its own video, always
// has its spin.
//
// A prize shown is a prize paid: a gold slot pays its gold with the flying coins; a
// colour slot gives the water colour of that colour (owned, not put in use, shown in
// the reward box) when the player does not have it yet. A colour slot that gives
// nothing (the colour is owned, or no water has it) and a slot of any other kind fly no
// coins: a tip says what the prize was.
//
// Sector i sits 60 * i degrees clockwise from the pointer, so a wheel turned to the
// absolute angle 60 * i (plus whole turns) shows prize i under the pointer, whatever
// angle an earlier spin left it at.
#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/core/EventData.h"
#include "game/data/ItemTempData.h"
#include "game/data/TurntableDataModule.h"
#include "game/ui/UIMediator.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine

namespace Game {

class TurntableRewardItem;

class TurntableView : public UIMediator {
public:
    using Row = TurntableDataModule::Row;

    static constexpr int SectorCount = 6;
    static constexpr float SectorAngle = 60.0f;
    // Eleven full turns before the wheel settles.
    static constexpr float SpinDegrees = 3960.0f;
    // Seconds from the end of a spin to the close button.
    static constexpr float CloseDelay = 2.0f;
    // Wheel row kinds.
    static constexpr int TypeColor = 1;
    static constexpr int TypeGold = 3;
    // A colour slot names a colour, not a picture: it shows this drop in that colour.
    static constexpr const char* ColorSlotIcon = "UI/ColorDrop";
    // Tips after a prize that gives nothing, after the slot's name.
    static constexpr const char* TipColourOwned = "you already have this water colour";
    static constexpr const char* TipNoSuchColour = "this water colour is not in the game";
    static constexpr const char* TipNothingToCollect = "nothing to collect";

    // The promotion bar, when the game has it: hidden while the wheel is on screen.
    struct PromotionHooks {
        std::function<void()> hideAdBar;
        std::function<void()> showAdBar;
    };
    static PromotionHooks& Promotion();

    // --- bound elements ---
    std::array<Engine::Ref<TurntableRewardItem>, SectorCount> turntableRewards;
    Engine::Ref<Engine::GameObject> rotateTarget;
    Engine::Ref<Engine::Button> BtnStart;
    Engine::Ref<Engine::Button> BtnClose;
    Engine::Ref<Engine::Button> BtnVideo;
    Engine::Ref<Engine::Text> lblGoldValue;

    // --- state ---
    int mIndex = 0;
    bool isCanTurntable = false;

    // The weighted draw: a uniform ticket from 0 to the weights' sum - 1, won by the
    // first row whose running sum passes it. With no positive weight (or no rows) there
    // is nothing to draw and the previous result stands. Negative weights count as 0.
    static int DrawAward(const std::vector<int>& weights, int previous, std::mt19937& random);
    // The row that wins a ticket from 0 to the weights' sum - 1; previous when none does.
    static int AwardForTicket(const std::vector<int>& weights, long long ticket, int previous);
    // The absolute wheel angle that brings sector index under the pointer.
    static float TargetAngle(int index) { return -(SpinDegrees - SectorAngle * static_cast<float>(index)); }

    // Spins when a spin is available and no spin is turning.
    void StartLottery();
    // The start menu's opening: keeps the free spin when today's has not been taken
    // (and marks it as the day's, stored when it starts), otherwise shows the spin-used
    // state at once: no spin, the video button for one, the close button.
    void OfferDailySpin();
    // Today's free spin of the start menu has been taken (the stored date is today).
    static bool DailySpinTaken();
    // The local calendar date of a moment, "YYYY-MM-DD".
    static std::string LocalDate(std::time_t moment);
    // Whether the spin available now is the start menu's free spin of the day.
    bool IsDailySpin() const { return dailySpin; }
    // s: a spin is available. Only the matching button acts; the close button follows
    // (hidden at once with a spin, shown CloseDelay seconds after without one).
    void RefreshMenu(bool s);
    bool IsSpinning() const { return spinning; }
    // The rows the wheel shows and draws from (empty without the wheel data).
    const std::vector<std::shared_ptr<const Row>>& Rows() const;
    // The water colour whose colour a colour slot names (the same eight hex digits, in
    // either case); empty when no water has it.
    static std::shared_ptr<ItemTempData> WaterOfColour(std::string_view hex);

    // Dispatcher handlers, while the wheel is open.
    void OnViewVideo(const EventData& data);
    void OnGoldChange(const EventData& data);

    void BindElement() override;
    void OnRegister() override;
    void OnUnRegister() override;
    void OnOpen() override;
    // Back: like the close button while it shows, never during a spin.
    Engine::Button* BackButton() const override { return BtnClose.Get(); }
    bool OnBack() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnStartClick();
    void OnCloseClick();
    void OnVideoClick();
    void OnLotteryEnd(const std::shared_ptr<const Row>& row);
    void PayPrize(const Row& row);
    static void TellPrize(const Row& row, const char* what);
    void ShowGold();
    void ShowRows();
    Engine::Coroutine ShowCloseLater();

    bool startActs = false;
    bool videoActs = false;
    bool spinning = false;
    bool dailySpin = false;
};

}  // namespace Game
