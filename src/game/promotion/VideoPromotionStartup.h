// Wires the promotion videos into the start menu: the first time the start view opens,
// the video frame ("Prefabs/Promotion/VideoFrame") is put into it, carrying its
// VideoPromotionController before anything asks for the instance, and the full-screen
// video ("Prefabs/Promotion/InterstitialVideo") is made once over the views. Then every
// opening plays the embedded video and every closing stops it. Call once before the
// scene's GameApp is created.
#pragma once

namespace Engine {
class GameObject;
}

namespace Game {

class StartView;

void InstallVideoPromotionStartup();

// The frame inside the start view (made on the first call); null when the template is missing.
Engine::GameObject* AddVideoFrame(StartView& view);
// The full-screen video under the root canvas; null when it removed itself or cannot be made.
Engine::GameObject* CreateInterstitialVideo();

}  // namespace Game
