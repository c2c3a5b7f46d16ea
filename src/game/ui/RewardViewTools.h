// Small pieces shared by the result, wheel and reward views: item pictures by icon
// name, the "replay every tween" step of their openings, sounds, and switching
// optional elements on and off.
#pragma once

#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/core/EventData.h"

namespace Engine {
class Image;
class Transform;
}  // namespace Engine

namespace Game {

struct RewardViewTools {
    // Shows "Texture/" + iconName on the image in white. A missing picture is logged
    // and drawn as the engine's placeholder, so a wrong icon name is seen, never hidden
    // behind the previous item's picture. False when the picture is missing.
    static bool ShowIcon(Engine::Image* image, std::string_view iconName);

    // Every tween on an element that is active under root: enabled and reset to its
    // beginning, so the view's entrance plays again on each opening.
    static void ReplayActiveTweens(Engine::GameObject* root);

    // An effect of the sound player at full volume; nothing without a sound player.
    static void PlaySound(std::string_view audioName);

    static void SetActive(Engine::GameObject* object, bool value) {
        if (object) object->SetActive(value);
    }
    static void SetActive(const Engine::Ref<Engine::GameObject>& object, bool value) { SetActive(object.Get(), value); }

    // Whether an "OnViewVideo" argument is the paying code, Reward (3), carried as the
    // video code or as its number. An empty argument or another code is not.
    static bool IsVideoReward(const EventData& data);

    // The level whose result shows (GameControl::PlayedLevel; the win has already moved
    // the selection on); without a controller the selected level, 0 without level data.
    static int PlayedLevel();

    // The root canvas's transform, or nullptr (logged with `who`) when there is none.
    static Engine::Transform* RootCanvas(std::string_view who);
};

}  // namespace Game
