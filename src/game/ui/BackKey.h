// The Back key: Escape on desktop, the phone's back key (both read as KeyCode::Escape).
// Each frame it was pressed, the top view under the root canvas decides what Back means
// there (UIMediator::OnBack): a view closes the way its own close, home or skip button
// does, the play view goes home to the start menu, the start menu leaves the game.
// The reward box on top is closed with its OK button (its reward was paid before it
// showed). The rate panel, above every view, is closed with its close button; while it
// slides out Back does nothing.
//
// Back does nothing while a full-screen ad shows (the ad owns the key and the video's
// outcome is still to come) or while the screen-change fade runs.
//
// One per game scene (GameScene), beside the view manager.
#pragma once

#include "engine/Component.h"

namespace Game {

class UIMediator;

class BackKey : public Engine::Component {
public:
    // What one press does; false when it did nothing.
    bool Press();
    // The opened view on top of the root canvas, or nullptr.
    static UIMediator* TopView();
    bool FullScreenAdShowing() const { return fullScreenAds > 0; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Listen(bool on);

    int fullScreenAds = 0;  // opened and not yet closed
    int ids[4] = {0, 0, 0, 0};
    bool listening = false;
};

}  // namespace Game
