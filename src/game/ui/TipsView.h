// The tips bubble: a short message ("No video at this time", "Not enough gold coins!",
// ...) on top of every view, and of the screen-change fade, for two seconds. Made from
// "Prefabs/UI/TipsView" under the root canvas on first use and reused.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"

namespace Game {

class TipsView : public Engine::Component {
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/TipsView";
    static constexpr float ShowSeconds = 2.0f;

    Engine::Ref<Engine::Text> lblText;

    // Shows the text; the bubble hides two seconds after this call, or earlier when an
    // earlier call's time runs out first. Without the template the text is only logged.
    static void ShowTips(const std::string& text);
    // The one instance, or nullptr before the first tip.
    static TipsView* Instance() { return instance.Get(); }

    // Keeps the bubble above the views and the fade opened while it shows.
    void LateUpdate() override;
    void OnDestroy() override;

private:
    Engine::Coroutine HideLater();

    static inline Engine::Ref<TipsView> instance;
};

}  // namespace Game
