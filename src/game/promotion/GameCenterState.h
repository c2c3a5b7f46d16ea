// The class-wide values of the promotion entry (GameCenterContainer, GameCenterEntry,
// LogoButtonController, TreasureBoxController), kept on the game context
// (GameContext::gameCenter) so each run and each test starts from the defaults.
// Written by those four components; read by them, the start-up wiring and the desktop
// game-center panel. Main thread only.
#pragma once

#include <filesystem>
#include <string>

#include "engine/Object.h"

namespace Game {

class GameCenterContainer;
class GameCenterEntry;

struct GameCenterState {
    // GameCenterContainer::Instance: set by the first container, cleared when it goes.
    Engine::Ref<GameCenterContainer> container;
    // GameCenterEntry::Instance: the first entry; later ones do not replace it.
    Engine::Ref<GameCenterEntry> entry;
    // GameCenterContainer::IsShowing.
    bool isShowing = false;
    // GameCenterEntry::BoxInterval: seconds between two draws (remote "AGcTku").
    int boxInterval = 1800;
    // The cached pictures (set when the entry is created).
    std::filesystem::path closedBoxImagePath;
    std::filesystem::path openedBoxImagePath;
    std::filesystem::path inviteBubbleImagePath;
    // LogoButtonController::Status, inviteBubbleInterval, inviteBubbleStayTime.
    std::string logoStatus = "Init";
    int inviteBubbleInterval = -1;
    int inviteBubbleStayTime = 5;
    // Milliseconds of the system timers per second asked for: 1000 in the game; tests
    // shorten it so a delay of 10 seconds passes in 10 milliseconds of the worker.
    double timerMillisecondsPerSecond = 1000;
};

}  // namespace Game
