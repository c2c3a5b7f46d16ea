// Templates (Prefabs/..., the level maps): read and checked in a scratch scene with every
// component's field reader, references resolved, no component hook run. Nested templates
// and sprites come from the built resource root.
#include "engine/Resources.h"
#include "engine/Template.h"
#include "fuzz/FuzzInput.h"
#include "game/core/GameContext.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietLog();
    Engine::Resources::SetRoot(INKBLOOM_FUZZ_RESOURCE_ROOT);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Game::ContextScope context;
    if (auto loaded = Engine::Template::FromText("Fuzz/Template", Fuzz::Text(data, size))) {
        (void)loaded->Validate();
    }
    return 0;
}
