// The get-gold offer: gold (Video_GetGold, 200) for a rewarded video, or skip. A view
// registered as "GetGoldView"; no screen of the game opens it yet.
#pragma once

#include "engine/Object.h"
#include "game/core/EventData.h"
#include "game/ui/UIMediator.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine

namespace Game {

class GetGoldView : public UIMediator {
public:
    Engine::Ref<Engine::Button> btnCollect;
    Engine::Ref<Engine::Button> btnSkip;

    // A paying video: the gold, the flying coins, and the view closes.
    void OnViewVideo(const EventData& data);

    void BindElement() override;
    void OnRegister() override;
    void OnUnRegister() override;
    void OnOpen() override;
    // Back: like the skip button.
    Engine::Button* BackButton() const override { return btnSkip.Get(); }

private:
    void OnCollect();
    void OnSkip();
};

}  // namespace Game
