/*
 * Runs the lucky wheel from offer to payout. Opening it resets the wheel and fills the sectors
 * from the table; a tap on start draws a row by weight, turns the wheel to it and pays when the
 * turn ends. After that a rewarded video is the way to another spin, or the player closes the
 * view. isCanTurntable says whether a spin is available, spinning blocks a second one during the
 * turn, and dailySpin marks a spin that uses up the day's free one. OfferDailySpin must come after
 * OnOpen, which clears that mark.
 */
#include "game/ui/TurntableView.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITween.h"
#include "game/ads/BuryingPointList.h"
#include "game/ads/FlurryTools.h"
#include "game/ads/SDKManager.h"
#include "game/ads/TRKPoint.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameContext.h"
#include "game/core/GameManager.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleManager.h"
#include "game/data/ItemTempDataModule.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/level/RotationMode.h"
#include "game/ui/GetGoldTween.h"
#include "game/ui/LoadMask.h"
#include "game/ui/RewardBoxView.h"
#include "game/ui/RewardViewTools.h"
#include "game/ui/TipsView.h"
#include "game/ui/TurntableRewardItem.h"

namespace Game {
namespace {

void SetButtonActs(const Engine::Ref<Engine::Button>& button, bool acts) {
    if (Engine::Button* b = button.Get()) b->SetInteractable(acts);
}

// The tween is optional: a missing button and a button without one both give null, and callers
// test for it.
Engine::UITween* TweenOf(const Engine::Ref<Engine::Button>& button) {
    return button ? button->GetComponent<Engine::UITween>() : nullptr;
}

}  // namespace

INKBLOOM_REGISTER_VIEW(TurntableView);

TurntableView::PromotionHooks& TurntableView::Promotion() { return GameContext::Current().turntableViewPromotion; }

// A negative draw means that no row was chosen, and the previous index is kept: with previous 2, a
// draw of -1 gives 2 and a draw of 0 gives 0.
int TurntableView::DrawAward(const std::vector<int>& weights, int previous, std::mt19937& random) {
    const int drawn = CommonTools::DrawByWeight(weights, random);
    return drawn < 0 ? previous : drawn;
}

// The counterpart of DrawAward for a ticket that is already known, so the same weights and ticket
// can be checked without a random generator.
int TurntableView::AwardForTicket(const std::vector<int>& weights, long long ticket, int previous) {
    const int won = CommonTools::IndexForTicket(weights, ticket);
    return won < 0 ? previous : won;
}

const std::vector<std::shared_ptr<const TurntableView::Row>>& TurntableView::Rows() const {
    // Static because the function returns a reference: without the table module, callers still get
    // a list that outlives the call.
    static const std::vector<std::shared_ptr<const Row>> none;
    const auto wheel = DataModuleManager::Instance().GetDataModule<TurntableDataModule>();
    return wheel ? wheel->GetAllItems() : none;
}

void TurntableView::BindElement() {
    UIMediator::BindElement();
    for (int i = 0; i < SectorCount; ++i) {
        // Element names count from 1 and the array from 0, so "RewardItem1" is slot 0 and shows
        // row 0 of the table.
        turntableRewards[static_cast<std::size_t>(i)] = FindComponet<TurntableRewardItem>("RewardItem" + std::to_string(i + 1));
    }
    rotateTarget = FindElement("GroupRotate");
    BtnStart = FindComponet<Engine::Button>("BtnStart");
    BtnClose = FindComponet<Engine::Button>("BtnClose");
    BtnVideo = FindComponet<Engine::Button>("BtnVideo");
    lblGoldValue = FindComponet<Engine::Text>("lblGoldValue");
    SetBtnFunc(BtnStart.Get(), [this] { OnStartClick(); });
    SetBtnFunc(BtnClose.Get(), [this] { OnCloseClick(); });
    SetBtnFunc(BtnVideo.Get(), [this] { OnVideoClick(); });
}

void TurntableView::OnRegister() {
    UIMediator::OnRegister();
    auto& events = EventDispatcher::Instance();
    events.AddListenerTrigger(EventNameList::OnViewVideo, EventHandler::Bind(this, &TurntableView::OnViewVideo));
    events.AddListenerTrigger(EventNameList::Event_GoldChange, EventHandler::Bind(this, &TurntableView::OnGoldChange));
}

void TurntableView::OnUnRegister() {
    UIMediator::OnUnRegister();
    auto& events = EventDispatcher::Instance();
    events.RemoveListenerTrigger(EventNameList::OnViewVideo, EventHandler::Bind(this, &TurntableView::OnViewVideo));
    events.RemoveListenerTrigger(EventNameList::Event_GoldChange, EventHandler::Bind(this, &TurntableView::OnGoldChange));
}

void TurntableView::OnOpen() {
    UIMediator::OnOpen();
    mIndex = 0;
    dailySpin = false;
    // Back to angle 0, so the sectors stand where they were laid out and not where the last spin
    // left them.
    if (Engine::GameObject* wheel = rotateTarget.Get()) wheel->transform()->SetLocalEulerAngles({0, 0, 0});
    ShowRows();
    // A wheel without prizes has nothing to spin for.
    isCanTurntable = !Rows().empty();
    if (!isCanTurntable) Engine::Log::Warning("TurntableView: the wheel table has no rows; no spin is offered");
    ShowGold();
    if (BtnVideo) BtnVideo->gameObject()->SetActive(false);
    if (BtnStart) {
        BtnStart->transform()->SetLocalScale({1, 1, 1});
        BtnStart->gameObject()->SetActive(isCanTurntable);
    }
    // Last of the steps, since it needs the final isCanTurntable. With no rows it disables start
    // and lets the close button appear after the delay.
    RefreshMenu(isCanTurntable);
}

void TurntableView::ShowRows() {
    const auto& rows = Rows();
    for (std::size_t i = 0; i < turntableRewards.size(); ++i) {
        TurntableRewardItem* item = turntableRewards[i].Get();
        if (!item) continue;
        // Sectors past the last row are hidden, which also keeps the rows[i] below in range.
        const bool shown = i < rows.size();
        item->gameObject()->SetActive(shown);
        if (!shown) continue;
        const Row& row = *rows[i];
        // A colour prize has a hex colour in Icon and no picture name, so it shows the common slot
        // picture tinted with that colour.
        if (row.Type() == TypeColor) {
            RewardViewTools::ShowIcon(item->icon.Get(), ColorSlotIcon);
            if (item->icon) item->icon->color = CommonTools::HexToColor(row.Icon());
        } else {
            RewardViewTools::ShowIcon(item->icon.Get(), row.Icon());
        }
        if (item->text) item->text->SetText(std::to_string(row.num()));
    }
}

// Switches between the two states of the wheel: true lets start act, false lets the video button
// act. The flags repeat the buttons' interactable state because the click handlers test them as
// well. Close is hidden at once in the first state and comes after a delay in the second.
void TurntableView::RefreshMenu(bool s) {
    startActs = s;
    videoActs = !s;
    SetButtonActs(BtnStart, s);
    SetButtonActs(BtnVideo, !s);
    if (s) {
        if (BtnClose) BtnClose->gameObject()->SetActive(false);
        return;
    }
    // An object outside the active hierarchy is not given the routine, and its close button is
    // left as it is.
    if (gameObject()->ActiveInHierarchy()) StartCoroutine(ShowCloseLater());
}

Engine::Coroutine TurntableView::ShowCloseLater() {
    co_await Engine::WaitForSeconds(CloseDelay);
    // A video may have given a new spin meanwhile: then the close button stays hidden.
    if (BtnClose) BtnClose->gameObject()->SetActive(!isCanTurntable);
}

void TurntableView::OnStartClick() {
    if (!startActs) return;
    CommonTools::PlayButtonSound();
    StartLottery();
}

void TurntableView::StartLottery() {
    // One spin at a time: a second tap while the wheel turns must not pay twice.
    if (!isCanTurntable || spinning) return;
    // The table is tested again here, since the index chosen below must point at an existing row.
    const auto& rows = Rows();
    if (rows.empty()) return;
    std::vector<int> weights;
    weights.reserve(rows.size());
    // One weight per row in the same order, so the drawn index is also the row index.
    for (const auto& row : rows) weights.push_back(row->power());
    if (dailySpin) {
        // Stored before the wheel turns: quitting during the turn does not give the
        // day's spin again.
        PlayerPrefsTools::SetData(PlayerPrefsTools::TurntableFreeSpinDate, LocalDate(std::time(nullptr)));
        dailySpin = false;
    }
    // A failed draw keeps the index of the last spin, or the 0 set by OnOpen. The check after it
    // falls back to row 0 if that index no longer fits the table.
    mIndex = DrawAward(weights, mIndex, CommonTools::Random());
    if (mIndex < 0 || static_cast<std::size_t>(mIndex) >= rows.size()) mIndex = 0;
    // The prize is settled before the wheel moves. The shared pointer keeps this row alive through
    // the turn, so the payout matches the angle chosen here.
    const std::shared_ptr<const Row> prize = rows[static_cast<std::size_t>(mIndex)];

    if (Engine::UITween* tween = TweenOf(BtnStart)) {
        tween->SetEnabled(true);
        tween->PlayForward();
    }
    // Set before the rotation is handed over: a callback that ran at once would clear it, and
    // setting it afterwards would leave the wheel locked.
    spinning = true;
    const Engine::Ref<TurntableView> self(this);
    RotationMode::AddRotationMode(rotateTarget.Get(), TargetAngle(mIndex), [self, prize] {
        if (self) self->OnLotteryEnd(prize);
    });
}

// Gives the calendar day in the device's local time, zero-padded, so one day always yields the
// same text and can be compared as a string. The ten characters and the terminator fit the buffer
// of 16. localtime_r fills the caller's struct and not a shared one.
std::string TurntableView::LocalDate(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

bool TurntableView::DailySpinTaken() {
    // The test is for equality, not order: a stored day other than today, earlier or later, leaves
    // the free spin available.
    return PlayerPrefsTools::GetString(PlayerPrefsTools::TurntableFreeSpinDate, "") == LocalDate(std::time(nullptr));
}

void TurntableView::OfferDailySpin() {
    if (!isCanTurntable) return;  // nothing to spin for
    if (!DailySpinTaken()) {
        // Just a mark; the day is written by StartLottery, so opening the wheel and leaving
        // without a spin does not use it up.
        dailySpin = true;
        return;
    }
    // Today's free spin is gone: a spin costs a video, and the player may leave at once.
    isCanTurntable = false;
    // Set by hand and not through RefreshMenu(false), which would hold the close button back for
    // CloseDelay seconds.
    startActs = false;
    videoActs = true;
    SetButtonActs(BtnStart, false);
    SetButtonActs(BtnVideo, true);
    if (BtnStart) BtnStart->gameObject()->SetActive(false);
    if (BtnVideo) {
        BtnVideo->gameObject()->SetActive(true);
        if (Engine::UITween* tween = TweenOf(BtnVideo)) {
            // The tween is enabled and then put back to its start, so the button does not appear
            // part-way through an earlier run.
            tween->SetEnabled(true);
            tween->ResetToBeginning();
        }
    }
    if (BtnClose) BtnClose->gameObject()->SetActive(true);
}

void TurntableView::OnLotteryEnd(const std::shared_ptr<const Row>& row) {
    // Both flags change before RefreshMenu, whose delayed routine reads isCanTurntable to decide
    // on the close button. Payment comes last, when the view is already in its state after the
    // spin.
    spinning = false;
    isCanTurntable = false;
    RefreshMenu(false);
    if (BtnVideo) {
        BtnVideo->gameObject()->SetActive(true);
        if (Engine::UITween* tween = TweenOf(BtnVideo)) {
            tween->SetEnabled(true);
            tween->ResetToBeginning();
        }
    }
    PayPrize(*row);
}

// Pays by the kind of row: gold goes to the wallet, a colour unlocks the matching water, and
// another kind pays nothing and says so. A gold row of 50 adds 50 and plays "+ 50".
void TurntableView::PayPrize(const Row& row) {
    if (row.Type() == TypeGold) {
        GameManager::Instance().DoConsume(ItemType::Gold, row.num(), false);
        GetGoldTween::Play("+ " + std::to_string(row.num()));
        return;
    }
    if (row.Type() != TypeColor) {
        Engine::Log::Warning("TurntableView: slot " + std::to_string(row.ID()) + " is of kind " + std::to_string(row.Type()) +
                             ", which pays nothing");
        TellPrize(row, TipNothingToCollect);
        return;
    }
    const std::shared_ptr<ItemTempData> water = WaterOfColour(row.Icon());
    if (!water) {
        TellPrize(row, TipNoSuchColour);
        return;
    }
    // Landing on a colour that is already owned gives a message and no substitute prize.
    if (water->IsHave()) {
        TellPrize(row, TipColourOwned);
        return;
    }
    water->SetIsHave(true);  // owned, not put in use: the shop chooses
    // Ownership is set before the reward box is shown, so it does not depend on what the player
    // does there.
    RewardBoxView::Show(water->Data().Icon(), static_cast<int>(ItemTempType::Water), 0, nullptr);
}

void TurntableView::TellPrize(const Row& row, const char* what) {
    // A row named "Gift" gives "Gift: " followed by the message; a row without a name gives the
    // message alone, with no stray colon.
    TipsView::ShowTips(row.Name().empty() ? std::string(what) : row.Name() + ": " + what);
}

std::shared_ptr<ItemTempData> TurntableView::WaterOfColour(std::string_view hex) {
    const auto items = DataModuleManager::Instance().GetDataModule<ItemTempDataModule>();
    if (!items) return nullptr;
    // Compares without regard to case, so "ffaa00" matches "FFAA00". The lengths are tested first
    // because this form of std::equal reads as many characters from the second text as the first
    // one has. The cast to unsigned char is needed since std::tolower is undefined for negative
    // values other than EOF.
    const auto sameText = [hex](std::string_view other) {
        return other.size() == hex.size() && std::equal(hex.begin(), hex.end(), other.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    };
    for (const auto& item : items->GetDataListByType(ItemTempType::Water)) {
        // The first match in list order wins; if two waters share a colour, the later one is not
        // reached.
        if (sameText(item->Data().Icon())) return item;
    }
    return nullptr;
}

void TurntableView::OnCloseClick() {
    CommonTools::PlayButtonSound();
    // The close runs in the mask's callback, so the Ref is tested there in case the view has gone
    // by then.
    const Engine::Ref<TurntableView> self(this);
    LoadMask::Load([self] {
        if (self) self->ToCloseMenu();
    });
}

void TurntableView::OnVideoClick() {
    if (!videoActs) return;
    CommonTools::PlayButtonSound();
    FlurryTools::FlurryLogEvent(BuryingPointList::Video_TurnTableCount);
    SDKManager::LogClickTRK(TRKPoint::AD_turntable_click);
    if (SDKManager* sdk = SDKManager::Instance()) {
        // This just asks for the video. The spin is given in OnViewVideo, so a video that does not
        // pay leaves the buttons as they are.
        sdk->ShowRewardAd(TRKPoints::ADTrigger::Defalut, false);
    } else {
        Engine::Log::Info("TurntableView: no ad facade for the spin video");
    }
}

void TurntableView::OnViewVideo(const EventData& data) {
    if (!RewardViewTools::IsVideoReward(data)) return;
    FlurryTools::FlurryLogEvent(BuryingPointList::Video_TurnTableSucceedCount);
    // Updated before RefreshMenu, so a close routine still waiting from the last spin reads the
    // new value and keeps the button hidden.
    isCanTurntable = !Rows().empty();
    RefreshMenu(isCanTurntable);
    if (BtnVideo) BtnVideo->gameObject()->SetActive(false);
    if (BtnStart) {
        BtnStart->gameObject()->SetActive(isCanTurntable);
        if (Engine::UITween* tween = TweenOf(BtnStart)) {
            tween->SetEnabled(true);
            // Undoes the PlayForward of StartLottery, bringing the start button back to how it
            // looked before the spin.
            tween->PlayReverse();
        }
    }
    SDKManager::LogClickTRK(TRKPoint::AD_turntable_succeed);
}

// The event's data is ignored; the balance is read from GameManager, so it does not matter what
// the sender attached.
void TurntableView::OnGoldChange(const EventData&) { ShowGold(); }

void TurntableView::ShowGold() {
    if (lblGoldValue) lblGoldValue->SetText(std::to_string(GameManager::Instance().Gold()));
}

void TurntableView::OnEnable() {
    // Paired with OnDisable: the ad bar is hidden while the wheel is enabled and shown again
    // afterwards. An empty hook is skipped.
    if (const auto& hide = Promotion().hideAdBar) hide();
}

void TurntableView::OnDisable() {
    if (const auto& show = Promotion().showAdBar) show();
}

bool TurntableView::OnBack() {
    if (spinning) return false;  // the spin's prize comes first
    return UIMediator::OnBack();
}

}  // namespace Game
