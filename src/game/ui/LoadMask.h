// The fade that screen changes pass through: the screen goes black over addTime
// (0.5 s), the caller's action runs at full black (that is where the screen changes),
// and the black fades out over reduceTime (0.3 s). A full-screen image under the root
// canvas, made from "Prefabs/UI/LoadMask" on first use and reused; it swallows touches
// while it is showing.
//
//     LoadMask::Load([] { UIManager::Instance()->OpenUI("LevelView", "Prefabs/UI/"); });
#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"

namespace Game {

class LoadMask : public Engine::Component {
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/LoadMask";

    Engine::Ref<Engine::Image> picMask;
    std::function<void()> callBack;
    bool isPlay = false;
    bool isAdd = false;
    float alpha = 0;
    float addTime = 0.5f;
    float reduceTime = 0.3f;

    // Shows the fade and runs callBack at full black. Without the template or a root
    // canvas there is nothing to fade: callBack runs at once (logged). A fade started
    // while one runs starts again from clear and replaces the action not yet run.
    static void Load(std::function<void()> callBack);
    // The one instance, or nullptr before the first fade.
    static LoadMask* Instance() { return instance.Get(); }

    void Play(std::function<void()> action);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Paint();

    static inline Engine::Ref<LoadMask> instance;
};

}  // namespace Game
