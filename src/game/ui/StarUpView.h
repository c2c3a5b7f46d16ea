// The crown-upgrade offer after a two-crown win: watch a rewarded video for the third
// crown, or skip. Either way it closes into the score view with the crowns earned. The
// flow controller records the win with 2 crowns before this view opens, so quitting
// here loses nothing; a paying video raises the recorded win to 3 at once
// (LevelDataModule::RaiseLastWin).
#pragma once

#include "engine/Object.h"
#include "game/core/EventData.h"
#include "game/ui/UIMediator.h"

namespace Engine {
class Button;
}

namespace Game {

class StarUpView : public UIMediator {
public:
    // The crowns to award when the view closes.
    int starNum = 2;

    Engine::Ref<Engine::Button> btnCollect;
    Engine::Ref<Engine::Button> btnSkip;

    // A paying video: the recorded win is raised to three crowns, then the view closes
    // into the score view.
    void OnViewVideo(const EventData& data);

    void BindElement() override;
    void OnRegister() override;
    void OnUnRegister() override;
    void OnOpen() override;
    // Back: like the skip button; the offer's video, once asked, is left to pay out.
    Engine::Button* BackButton() const override { return btnSkip.Get(); }

private:
    void OnCollect();
    void OnSkip();
    // Opens the score view with starNum crowns and closes this view.
    void CloseView();
};

}  // namespace Game
