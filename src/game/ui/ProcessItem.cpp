/*
 * Loads a progress bar's settings through the component registry and turns a value into the bar
 * image's length along the chosen axis.
 */
#include "game/ui/ProcessItem.h"

#include <algorithm>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(ProcessItem, [](ProcessItem& c, Engine::FieldReader& f) {
    // The current direction is the default, so data without a dir keeps it; text other than H or V
    // is reported as a failure.
    const std::string dir = f.String("dir", c.dir == ProcessItem::Dir::H ? "H" : "V");
    if (dir == "H") {
        c.dir = ProcessItem::Dir::H;
    } else if (dir == "V") {
        c.dir = ProcessItem::Dir::V;
    } else {
        f.Fail("dir", "\"H\" (along the width) or \"V\" (along the height)");
    }
    f.ObjectReference("image_process", [&c](Engine::GameObject* go) {
        c.image_process = go ? go->GetComponent<Engine::Image>() : nullptr;
    });
    c.maxValue = f.Float("maxValue", c.maxValue);
});

// With maxValue 200, a value of 0.25 gives a length of 50, and 1.7 is held at 1 and gives 200.
// Process then returns the held value, not the one passed in.
void ProcessItem::SetValue(float process) {
    Engine::Image* image = image_process.Get();
    if (!image) return;
    // A NaN (a division by a zero total somewhere upstream) reads as empty.
    const float p = process >= 0.0f ? std::min(process, 1.0f) : 0.0f;
    if (auto* rect = image->rectTransform()) {
        rect->SetSizeWithCurrentAnchors(dir == Dir::H ? Engine::RectTransform::Axis::Horizontal
                                                      : Engine::RectTransform::Axis::Vertical,
                                        p * maxValue);
    }
    _process = p;
}

}  // namespace Game
