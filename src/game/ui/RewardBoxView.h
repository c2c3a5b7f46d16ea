// The reward box: pops up the flower, water colour, pen or gold just gained and waits
// for OK. One box, made from "Prefabs/UI/RewardBoxView" under the root canvas on first
// use and then only shown and hidden; each showing puts it on top of every view.
//
//     RewardBoxView::Show("Flower_Tulip", 0, 0, {});             // a flower bought
//     RewardBoxView::Show("", 3, 150, [this] { HideOffer(); });  // gold from a video
#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace Engine {
class Button;
class Image;
class Text;
}  // namespace Engine

namespace Game {

class RewardBoxView : public Engine::Component {
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/RewardBoxView";

    // Reward kinds the box shows (the result screen's codes).
    enum Kind : int { Flower = 0, Water = 1, Pen = 2, Gold = 3 };

    // --- set on the template ---
    Engine::Ref<Engine::Button> btnOk;
    Engine::Ref<Engine::GameObject> objRewardFlower;
    Engine::Ref<Engine::GameObject> objRewardWater;
    Engine::Ref<Engine::GameObject> objRewardPen;
    Engine::Ref<Engine::GameObject> objRewardGold;
    Engine::Ref<Engine::Image> picRewardFlower;
    Engine::Ref<Engine::Image> picRewardWater;
    Engine::Ref<Engine::Image> picRewardPen;
    Engine::Ref<Engine::Text> lblGoldValue;

    // Run when the box is dismissed; replaced by every Show.
    std::function<void()> callBack;

    // Shows the box for rewardType 0 to 3: iconName is the picture (flower, pen) or the
    // colour as RRGGBBAA (water); gold shows goldValue and ignores iconName. Another
    // kind is logged and shows nothing. False when nothing was shown.
    static bool Show(const std::string& iconName, int rewardType, int goldValue, std::function<void()> callBack);
    // The one box, or nullptr before the first Show.
    static RewardBoxView* Instance() { return instance.Get(); }

    // The OK button: hides the box, then runs the action.
    void OnOk();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Present(const std::string& iconName, int rewardType, int goldValue);

    static inline Engine::Ref<RewardBoxView> instance;
};

}  // namespace Game
