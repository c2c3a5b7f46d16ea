/*
 * Shows the game-center tabs and pays the treasure-box draws, working on the preference store that
 * GameCenterEntry and GameCenterContainer fill. The counters, interval, reward and gold key name
 * are read afresh each time, so nothing about draws or invites is cached here. ShowTab and Draw
 * both end in Refresh, which rebuilds the labels and the draw button from the stored values.
 * Closing is left to the owner through onClose.
 */
#include "game/promotion/GameCenterPanel.h"

#include <algorithm>
#include <climits>

#include "engine/ComponentRegistry.h"
#include "engine/DateTime.h"
#include "engine/DateTimeParse.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/promotion/GameCenterEntry.h"
#include "game/promotion/TreasureBoxController.h"

namespace Game {

namespace {

using Tools = PlayerPrefsTools;
// The position is the tab number: 0 box, 1 invites, 2 ranking. Both tables must keep the same
// order, and Refresh relies on 1 being the invites.
constexpr const char* TabButtonFields[GameCenterPanel::TabCount] = {"btnTabBox", "btnTabInvites", "btnTabRanking"};
constexpr const char* TabPageFields[GameCenterPanel::TabCount] = {"TabBox", "TabInvites", "TabRanking"};
const Engine::Color TabOn(1.0f, 0.784f, 0.239f, 1);     // the game's gold
const Engine::Color TabOff(0.86f, 0.88f, 0.93f, 1);     // the buttons' soft shade

// Seconds until the next draw may be taken; 0 when it may be taken now.
double SecondsToNextDraw() {
    const auto last = Engine::ParseDateTime(Tools::GetString(Tools::LastLotteryTime, ""));
    // A missing or unreadable date counts as no earlier draw, so there is nothing to wait for.
    if (!last) return 0;
    // A negative interval is treated as 0, which means no wait between draws.
    const int interval = std::max(0, Tools::GetInt(Tools::CloudLotteryInterval, 1800));
    const double elapsed =
        static_cast<double>(Engine::DateTime::LocalNow().Ticks() - last->Ticks()) / Engine::DateTime::TicksPerSecond;
    // A last draw in the future (a clock set back) waits a whole interval, never pays early.
    if (elapsed < 0) return interval;
    // With an interval of 1800 and 600 seconds gone, 1200 remain; at exactly 1800 the draw is
    // open.
    return elapsed < interval ? interval - elapsed : 0;
}

}  // namespace

INKBLOOM_REGISTER_COMPONENT(GameCenterPanel, [](GameCenterPanel& c, Engine::FieldReader& f) {
    for (int i = 0; i < GameCenterPanel::TabCount; ++i) {
        // The index is captured by value, so each callback keeps its own tab after the loop moves
        // on.
        f.ObjectReference(TabButtonFields[i], [&c, i](Engine::GameObject* go) {
            c.tabButtons[i] = go ? go->GetComponent<Engine::Button>() : nullptr;
        });
        f.ObjectReference(TabPageFields[i], [&c, i](Engine::GameObject* go) { c.tabPages[i] = go; });
    }
    f.ObjectReference("btnDraw", [&c](Engine::GameObject* go) { c.btnDraw = go ? go->GetComponent<Engine::Button>() : nullptr; });
    f.ObjectReference("btnClose", [&c](Engine::GameObject* go) { c.btnClose = go ? go->GetComponent<Engine::Button>() : nullptr; });
    f.ObjectReference("lblDrawInfo", [&c](Engine::GameObject* go) { c.lblDrawInfo = go ? go->GetComponent<Engine::Text>() : nullptr; });
    f.ObjectReference("lblInvites", [&c](Engine::GameObject* go) { c.lblInvites = go ? go->GetComponent<Engine::Text>() : nullptr; });
    f.ObjectReference("lblRanking", [&c](Engine::GameObject* go) { c.lblRanking = go ? go->GetComponent<Engine::Text>() : nullptr; });
});

void GameCenterPanel::Awake() {
    for (int i = 0; i < TabCount; ++i) {
        if (Engine::Button* button = tabButtons[i].Get()) button->onClick.AddListener([this, i] { ShowTab(i); });
    }
    if (Engine::Button* draw = btnDraw.Get()) draw->onClick.AddListener([this] { Draw(); });
    if (Engine::Button* close = btnClose.Get()) {
        close->onClick.AddListener([this] {
            // Tested at click time, because GameCenterActivity sets onClose only after the panel
            // has been instantiated.
            if (onClose) onClose();
        });
    }
}

void GameCenterPanel::ShowTab(int tab) {
    // Out-of-range tabs go to the nearest end: -1 becomes the first tab, 7 the last.
    currentTab = std::clamp(tab, 0, TabCount - 1);
    for (int i = 0; i < TabCount; ++i) {
        if (Engine::GameObject* page = tabPages[i].Get()) page->SetActive(i == currentTab);
        Engine::Button* button = tabButtons[i].Get();
        if (auto* image = button ? button->gameObject()->GetComponent<Engine::Image>() : nullptr) {
            image->color = i == currentTab ? TabOn : TabOff;
        }
    }
    Refresh();
}

// The checks run in order and the first that fails names the result; only Paid changes the store.
// They do not rely on the button being disabled, since Draw can also be called directly.
GameCenterPanel::DrawResult GameCenterPanel::Draw() {
    DrawResult result = DrawResult::Paid;
    const std::string goldKey = Tools::GetString(Tools::PlayerPrefsKeyOfCoin, "");
    const int left = Tools::GetInt(Tools::CloudLotteryLeftTimes, 0);
    if (goldKey.empty()) {
        result = DrawResult::NoGoldKey;
    } else if (left <= 0) {
        result = DrawResult::NoneLeft;
    } else if (SecondsToNextDraw() > 0) {
        result = DrawResult::TooSoon;
    } else {
        // A negative reward pays 0, though the draw is still used up.
        const long long reward = std::max(0, Tools::GetInt(Tools::CloudLotteryReward, 500));
        // Added as long long and capped: 2147483600 gold plus 500 is stored as 2147483647 instead
        // of overflowing.
        const long long gold = std::min<long long>(INT_MAX, Tools::GetInt(goldKey, 0) + reward);
        Tools::SetData(goldKey, static_cast<int>(gold));
        Tools::SetData(Tools::CloudLotteryLeftTimes, left - 1);
        // This time starts the wait before the next draw, so the Refresh below already shows the
        // countdown.
        Tools::SetData(Tools::LastLotteryTime, GameCenterEntry::FormatDateTime(Engine::DateTime::LocalNow()));
    }
    Refresh();
    return result;
}

void GameCenterPanel::Refresh() {
    const int left = std::max(0, Tools::GetInt(Tools::CloudLotteryLeftTimes, 0));
    const double wait = SecondsToNextDraw();
    // These are the same conditions Draw tests, so the button is enabled only when a draw would be
    // paid.
    const bool canDraw = left > 0 && wait <= 0 && !Tools::GetString(Tools::PlayerPrefsKeyOfCoin, "").empty();
    if (Engine::Text* info = lblDrawInfo.Get()) {
        if (left <= 0) {
            info->SetText("No draws left today");
        } else if (wait > 0) {
            // The cast drops the fraction: 59.8 seconds are shown as 59, and during the last
            // second the text reads zero while the button is still disabled.
            info->SetText("Next draw in " + TreasureBoxController::FormatCountDown(static_cast<int>(wait)) + "\n" +
                          std::to_string(left) + (left == 1 ? " draw" : " draws") + " left today");
        } else {
            info->SetText("Draw for " + std::to_string(std::max(0, Tools::GetInt(Tools::CloudLotteryReward, 500))) +
                          " gold\n" + std::to_string(left) + (left == 1 ? " draw" : " draws") + " left today");
        }
    }
    if (Engine::Button* draw = btnDraw.Get()) draw->SetInteractable(canDraw);

    if (currentTab == 1) {
        // The invites are seen once the tab shows them: the badge goes when the game is back.
        Engine::Text* invites = lblInvites.Get();
        const int count = Tools::GetInt(Tools::ThisTimeInviteNumber, 0);
        // The first-install invite takes precedence over the count, whose number is then not
        // shown.
        if (Tools::HasKey(Tools::InvitedFirstInstall)) {
            if (invites) invites->SetText("A friend invited you!");
        } else if (count > 0) {
            if (invites) invites->SetText(std::to_string(count) + (count == 1 ? " friend" : " friends") + " joined");
        } else if (invites) {
            invites->SetText("No new invites\nAsk a friend to play!");
        }
        // Both signs are cleared even when the label is missing, and only after the text was
        // chosen. Another Refresh on this tab therefore shows the "No new invites" text unless new
        // ones were stored.
        Tools::DeleteKey(Tools::InvitedFirstInstall);
        if (count != 0) Tools::SetData(Tools::ThisTimeInviteNumber, 0);
    }
    // Updated whichever tab is open; the score comes from GameCenterContainer::UpdateRankingScore
    // and reads 0 until one is stored.
    if (Engine::Text* ranking = lblRanking.Get()) {
        ranking->SetText("Best level\n" + std::to_string(Tools::GetInt(Tools::RankingScore, 0)));
    }
}

}  // namespace Game
