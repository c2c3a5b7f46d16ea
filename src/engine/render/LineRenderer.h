// Draws a polyline as one joined strip (mitred corners, and round joins on plain lines),
// its width and colour running from the start values to the end values along its length. With a "_MainTex" on the
// material the texture is laid along the strip per textureMode (Tile makes dashes).
#pragma once

#include <vector>

#include "engine/render/Painter.h"
#include "engine/render/Renderer.h"

namespace Engine {

enum class LineTextureMode {
    Stretch,              // once over the whole line
    Tile,                 // repeated every 1/textureScale world units
    DistributePerSegment, // once over the line, each segment an equal share
    RepeatPerSegment,     // once per segment
};

class LineRenderer : public Renderer {
public:
    bool useWorldSpace = true;  // false: positions are in the object's local space
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    LineTextureMode textureMode = LineTextureMode::Stretch;
    float textureScale = 1;  // tiles per world unit in Tile mode

    int PositionCount() const { return static_cast<int>(positions.size()); }
    // Grows with copies of the last point (or the origin), or cuts from the end.
    void SetPositionCount(int count);
    Vector3 GetPosition(int index) const;
    void SetPosition(int index, Vector3 position);
    void SetPositions(const std::vector<Vector3>& values) { positions = values; }
    const std::vector<Vector3>& Positions() const { return positions; }
    void SetWidth(float width) { startWidth = endWidth = width; }
    void SetColor(Color color) { startColor = endColor = color; }

    std::optional<Rect> Bounds() const override;
    void Draw(Painter& painter) override;
    std::string TypeName() const override { return "LineRenderer"; }

private:
    void WorldPoints(std::vector<Vector2>& out) const;

    std::vector<Vector3> positions;
    // Scratch kept between frames so drawing allocates nothing once warm.
    mutable std::vector<Vector2> world;
    std::vector<float> distances;
    std::vector<Vector2> lefts;
    std::vector<Vector2> rights;
    std::vector<Vertex> vertices;
    std::vector<int> indices;
};

}  // namespace Engine
