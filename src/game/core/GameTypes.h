// Enumerations shared across the game. Their numeric values are part of the saved data,
// the config tables and the event arguments, so every value is written out.
#pragma once

namespace Game {

// Phases of one level attempt; a change is requested by publishing
// "Event_RefreshGameState" with the target state.
enum class GameState : int {
    Unload = 0,
    Load = 1,
    Start = 2,
    Flowing = 3,
    End = 4,
    WinLVL = 5,
    Pause = 6,
};

// Currencies.
enum class ItemType : int {
    Diamon = 0,
    Gold = 1,
};

// Kinds of collectable. 3 is not used by any item (it is the gold reward code).
enum class ItemTempType : int {
    Flower = 0,
    Water = 1,
    Pen = 2,
    Turntable = 4,
};

// Stages of a rewarded video; the argument of "OnViewVideo" (only Reward is published).
enum class VideoCallBack : int {
    Start = 0,
    End = 1,
    Fail = 2,
    Reward = 3,
    Close = 4,
};

// The dispatcher's two channels; all of the game's traffic goes on eTriggerEvent.
enum class RSEventType : int {
    eUIEvent = 0,
    eTriggerEvent = 1,
};

}  // namespace Game
