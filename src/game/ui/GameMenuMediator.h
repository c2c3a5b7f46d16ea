// The view registered as "Panel_StartMenu": a plain panel with no behaviour of its own.
#pragma once

#include "game/ui/UIMediator.h"

namespace Game {

class GameMenuMediator : public UIMediator {
public:
    void BindElement() override;
    void OnRegister() override;
    void OnUnRegister() override;
    void OnOpen() override;
    void OnClose() override;
};

}  // namespace Game
