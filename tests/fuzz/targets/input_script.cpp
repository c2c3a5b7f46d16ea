// Input scripts (--script FILE): parsed, then every frame up to the last one replayed
// into the input system in pixel units (world units need the runner's camera).
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        Engine::InputScript script = Engine::InputScript::Parse(Fuzz::Text(data, size), "fuzz");
        script.SetAppSwitch([](bool) {});
        script.SetWorldToScreen([](Engine::Vector2 p) { return p; });
        // A few frames at most: a script may name frame 100000000.
        int replayed = 0;
        for (const Engine::ScriptEvent& event : script.Events()) {
            if (++replayed > 64) break;
            Engine::Input::BeginFrame();
            script.Apply(event.frame);
        }
    } catch (const Engine::InputScriptError&) {
    }
    return 0;
}
