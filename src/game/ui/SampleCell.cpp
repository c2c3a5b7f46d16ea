/*
 * Fills one tile of a numbered list: Show stores the number and derives the label, tile colour and
 * crown from it, so a recycled cell needs only another Show call.
 */
#include "game/ui/SampleCell.h"

#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Game {
namespace {
// Coral, Mint, Sky, Lavender, Gold deep from the shared palette.
constexpr Engine::Color Tiles[] = {{1.0f, 0.482f, 0.482f, 1}, {0.369f, 0.820f, 0.659f, 1}, {0.431f, 0.776f, 0.961f, 1},
                                   {0.663f, 0.549f, 0.941f, 1}, {0.910f, 0.608f, 0.090f, 1}};
}  // namespace

INKBLOOM_REGISTER_COMPONENT(SampleCell, [](SampleCell& c, Engine::FieldReader& f) {
    f.ObjectReference("lblIndex", [&c](Engine::GameObject* go) { c.lblIndex = go ? go->GetComponent<Engine::Text>() : nullptr; });
    f.ObjectReference("picIcon", [&c](Engine::GameObject* go) { c.picIcon = go ? go->GetComponent<Engine::Image>() : nullptr; });
});

void SampleCell::Show(int value) {
    number = value;
    if (Engine::Text* label = lblIndex.Get()) label->SetText(std::to_string(value));
    // The colours repeat every five numbers: 1 takes Tiles[1], and 5 wraps round to Tiles[0].
    if (auto* tile = GetComponent<Engine::Image>()) tile->color = Tiles[static_cast<std::size_t>(value) % std::size(Tiles)];
    // Set both ways, since a reused cell may still show its last crown; 3 and 6 have one, 4 does
    // not.
    if (Engine::Image* crown = picIcon.Get()) crown->SetEnabled(value % 3 == 0);
}

}  // namespace Game
