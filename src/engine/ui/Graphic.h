// Base of everything a canvas draws (images, texts, the input caret). A graphic draws
// itself into its RectTransform's rectangle, tinted by its colour, by the pressed or
// disabled look its button asks for, and by the alpha of the canvas groups above it.
// A graphic that is a raycast target receives touches (and blocks what lies below).
#pragma once

#include <SDL_rect.h>

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

class Painter;
class RectTransform;

// What a canvas hands each graphic while it walks its tree.
struct UIDrawContext {
    Painter* painter = nullptr;
    float alpha = 1;        // product of the canvas groups above
    float scale = 1;        // screen pixels per canvas unit
    bool clipped = false;   // inside a mask
    SDL_Rect clip{};        // the mask's rectangle in target pixels (y down)
    int graphicsDrawn = 0;  // counted for statistics
};

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;

    // Multiplied with `color` when drawn: set by buttons for their pressed and disabled looks.
    void SetStateTint(Color tint) { stateTint = tint; }
    Color StateTint() const { return stateTint; }

    virtual void Draw(UIDrawContext& context) = 0;
    // Whether a screen point hits this graphic; the base tests its rectangle.
    virtual bool Raycast(Vector2 screenPoint) const;

protected:
    // Colour to draw with: colour, state tint and the groups' alpha.
    Color DrawColor(const UIDrawContext& context) const;
    // Screen corners of a rectangle in local units, in the painter's order (lower-left,
    // lower-right, upper-right, upper-left).
    void LocalToScreen(const Rect& local, Vector2 (&corners)[4]) const;
    Vector2 LocalToScreen(Vector2 local) const;

private:
    Color stateTint = Color::White();
};

}  // namespace Engine
