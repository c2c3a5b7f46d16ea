// Size of the screen (or window, or headless frame) in pixels; the display keeps it
// current, the game reads it for layout and coordinate conversions.
#pragma once

namespace Engine {

struct Screen {
    static inline int width = 720;
    static inline int height = 1280;
    static inline float dpi = 160;
};

}  // namespace Engine
