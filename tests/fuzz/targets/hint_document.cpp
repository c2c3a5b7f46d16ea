// Hint files (Json/LinePrompt/Line<N>.json): the document and every point text in it.
#include "fuzz/FuzzInput.h"
#include "game/data/JsonTools.h"
#include "game/level/JsonLinesPrompt.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = Fuzz::Text(data, size);
    try {
        Game::JsonLinesPrompt prompt = Game::JsonLinesPrompt::Parse(text, "fuzz");
        (void)prompt.Data();
    } catch (const Game::JsonFormatError&) {
    }
    // The same bytes as one point text ({"x":..,"y":..}).
    try {
        (void)Game::JsonTools::GetVector2ForJsonString(text);
        (void)Game::JsonTools::GetVector3ForJsonString(text);
    } catch (const Game::JsonFormatError&) {
    }
    return 0;
}
