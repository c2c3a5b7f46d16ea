// Wires the promotion bar into the views that show and hide it: the score view shows it
// when it opens and hides it when it closes, the lucky wheel hides it while it is on
// screen. Call once before the scene's views open; CreatePromotionPanel then puts the
// bar on the root canvas.
#pragma once

namespace Engine {
class GameObject;
}

namespace Game {

void InstallPromotionBarStartup();
// The bar ("Prefabs/Promotion/PromotionPanel") under `canvas`, hidden; nullptr (with an
// error) when its template is missing.
Engine::GameObject* CreatePromotionPanel(Engine::GameObject& canvas);

}  // namespace Game
