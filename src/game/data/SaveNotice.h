// The player's notice that progress can't be saved: the store runs in memory (its file or
// folder cannot be written) or a save failed. Shown once per run in the tips bubble.
#pragma once

namespace Game {

class SaveNotice {
public:
    static constexpr const char* Text = "progress can't be saved";

    // Shows the notice when the store stopped saving and the player was not told yet;
    // waits (shows nothing, keeps it due) while there is no canvas to show it on.
    static void ShowIfUnsaved();
};

}  // namespace Game
