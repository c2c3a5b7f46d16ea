/*
 * Registers the start menu view; its five lifecycle methods only forward to UIMediator, so the
 * panel behaves exactly as the base class does.
 */
#include "game/ui/GameMenuMediator.h"

namespace Game {

INKBLOOM_REGISTER_VIEW(GameMenuMediator);

void GameMenuMediator::BindElement() { UIMediator::BindElement(); }
void GameMenuMediator::OnRegister() { UIMediator::OnRegister(); }
void GameMenuMediator::OnUnRegister() { UIMediator::OnUnRegister(); }
void GameMenuMediator::OnOpen() { UIMediator::OnOpen(); }
void GameMenuMediator::OnClose() { UIMediator::OnClose(); }

}  // namespace Game
