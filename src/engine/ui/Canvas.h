// A screen-space canvas: the root of a UI tree, drawn over the cameras' picture. Its
// RectTransform is kept the size of the screen in canvas units (the CanvasScaler on the
// same object decides how many pixels a unit is), so children anchored to its edges
// follow the screen. Elements draw in sibling order (later siblings on top) and canvases
// in increasing sorting order; touches go the opposite way (see EventSystem).
//
// A Canvas on an object that has a parent is drawn as part of the canvas above it.
// The first canvas enabled in a scene also creates the scene's EventSystem.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

class Painter;
class CanvasScaler;
class Graphic;

class Canvas : public Component, public LayoutDriver {
public:
    int SortingOrder() const { return sortingOrder; }
    void SetSortingOrder(int value);

    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    RectTransform* rectTransform() const;
    // True for a canvas on an object without a parent (the ones that draw).
    bool IsRootCanvas() const;

    // Draws the tree (layout first); the painter's transform must be y-up screen pixels.
    void Draw(Painter& painter);
    // The top-most raycast-target graphic of this canvas under a screen point, or nullptr.
    Graphic* Raycast(Vector2 screenPoint) const;

    // Enabled root canvases, lowest sorting order first (ties: first enabled first).
    static const std::vector<Canvas*>& DrawOrder();
    // Draws every enabled root canvas (the render pipeline's overlay pass does this).
    static void DrawAll(Painter& painter);
    // Graphics drawn by the last DrawAll.
    static int LastDrawnGraphics();

    void DriveLayout(RectTransform& rect) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Register();
    void Unregister();

    int sortingOrder = 0;
    long long enableSerial = 0;
    bool registered = false;
    int drivenWidth = -1;
    int drivenHeight = -1;
    float drivenScale = 0;
};

}  // namespace Engine
