// The desktop's game-center screen: what the publisher's Android activity shows, as a
// small panel over the game with its three tabs (treasure box, invites, ranking). It
// works only through the preference keys the two sides share, exactly as the activity
// does: a draw on the box tab pays "cloud_lottery_reward" gold into the key named by
// "PlayerPrefsKeyOfCoin", takes one of "cloud_lottery_left_times" and writes
// "last_lottery_time"; the invites tab shows (and so clears) the waiting invites; the
// ranking tab shows "ranking_score". Built from "Prefabs/UI/GameCenterPanel" by the
// desktop activity (GameCenterActivity).
#pragma once

#include <array>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Game {

class GameCenterPanel : public Engine::Component {
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/GameCenterPanel";
    static constexpr int TabCount = 3;

    // What a draw on the box tab did.
    enum class DrawResult { Paid, NoneLeft, TooSoon, NoGoldKey };

    // From the template: a button and a page per tab, the draw and close buttons, texts.
    std::array<Engine::Ref<Engine::Button>, TabCount> tabButtons;
    std::array<Engine::Ref<Engine::GameObject>, TabCount> tabPages;
    Engine::Ref<Engine::Button> btnDraw;
    Engine::Ref<Engine::Button> btnClose;
    Engine::Ref<Engine::Text> lblDrawInfo;
    Engine::Ref<Engine::Text> lblInvites;
    Engine::Ref<Engine::Text> lblRanking;

    // Set by the activity: what the close button does.
    std::function<void()> onClose;

    void ShowTab(int tab);
    int CurrentTab() const { return currentTab; }
    // One draw, if the shared keys allow it: none left today, or the interval since the
    // last draw not yet over, pays nothing.
    DrawResult Draw();

    void Awake() override;
    std::string TypeName() const override { return "GameCenterPanel"; }

private:
    void Refresh();
    int currentTab = 0;
};

}  // namespace Game
