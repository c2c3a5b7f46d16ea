// The desktop stand-in of starting the publisher's game-center activity, on the scene
// object the Java side addresses ("GameCenterActivity"): the "Open" message of the
// desktop com.glimmora.MainActivity shows the panel (GameCenterPanel) on the asked tab
// and, like an Android activity coming to the front, takes the game's focus; closing the
// panel gives the focus back, so the game goes through the same path as after the real
// screen (the promotion container refreshes its buttons and reloads the gold).
#pragma once

#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/platform/JavaBridge.h"
#include "game/promotion/GameCenterPanel.h"

namespace Game {

class GameCenterActivity : public Engine::Component, public Engine::IJavaMessageReceiver {
public:
    bool OnJavaMessage(std::string_view method, const std::string& argument) override;

    void Open(int tab);
    void Close();
    bool IsOpen() const { return open; }
    GameCenterPanel* Panel() const { return panel.Get(); }

    std::string TypeName() const override { return "GameCenterActivity"; }

private:
    bool EnsurePanel();
    Engine::Ref<GameCenterPanel> panel;
    bool open = false;
};

}  // namespace Game
