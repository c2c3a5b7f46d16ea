// The remote-settings document (WWWJsonData): parsed and, when it reads, applied to the
// interstitial pacing of a fresh game context.
#include "fuzz/FuzzInput.h"
#include "game/core/GameContext.h"
#include "game/data/JsonData.h"
#include "game/data/WWWJsonData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Game::ContextScope context;
    try {
        (void)Game::WWWJsonData::Apply(Game::JsonData::Parse(Fuzz::Text(data, size)));
    } catch (const Game::JsonDataError&) {
        // refused: the fetch keeps the built-in pacing
    }
    return 0;
}
