// One drawn stroke: the points the finger laid down, the line renderer that shows them,
// one thin box collider per segment, and the ink it costs (ten times its length).
//
// The object "LineParent" carries this component; its child "Line" carries the renderer,
// later the rigid body, and as children the segment colliders "Collider". Renderer
// positions are local to "Line", which equals level coordinates while the stroke is being
// drawn (nothing moves it before it is finished); afterwards the body moves "Line" and
// the picture moves with it.
//
// A player stroke keeps its colliders off while the finger moves and becomes a dynamic
// body at OnDrawEnd. A hint stroke (isGuide) has its colliders on from the start, tagged
// "PromptLine"; the line drawer makes them thick triggers until the hint is traced.
#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"

namespace Engine {
class GameObject;
}

namespace Game {

class GameLine : public Engine::Component {
public:
    static constexpr const char* ParentName = "LineParent";
    static constexpr const char* LineName = "Line";
    static constexpr const char* ColliderName = "Collider";
    static constexpr const char* LineColliderTag = "LineCollider";
    static constexpr const char* PromptLineTag = "PromptLine";
    // Ink is charged at ten units per unit of length.
    static constexpr float InkPerUnit = 10.0f;
    static constexpr float BodyMass = 2.0f;
    static constexpr float BodyLinearDrag = 1.0f;

    // A new object "LineParent" at the origin with a GameLine, initialised by Init.
    static GameLine* Create(std::shared_ptr<Engine::Material> lineMaterial, Engine::Color lineColor);

    // Creates the child "Line" with its renderer: the material, no positions, width
    // PaintBrush_Width at both ends, texture repeated per segment, the colour at both
    // ends, local coordinates. Ink back to 0.
    void Init(std::shared_ptr<Engine::Material> lineMaterial, Engine::Color lineColor);

    // Adds a point in level coordinates. False (and nothing changes) when the point is
    // already in the stroke (exact equality) or the renderer is gone. A player stroke
    // asks for the drawing sound and publishes "Event_OnDrawingLine" with the ink each
    // new segment adds; a hint stroke does neither and gets its colliders switched on.
    bool OnDrawing(Engine::Vector2 mousePosition, bool isGuide);
    // Finished: drawing sound off, colliders on, rigid body added.
    void OnDrawEnd();

    void SetColor(Engine::Color color);
    // Every segment keeps its length and becomes size x PaintBrush_Width thick.
    void ChangeLineColliderSize(float size);
    void ChangeLineColliderTrigger(bool isTrigger);
    // Switches the box collider of every child of "Line".
    void SetBoxColliderEnable(bool isEnable);
    // Mass 2, linear drag 1, the line drawer's line material, dynamic with gravity; does
    // nothing when "Line" already has a body.
    void AddRigidbody();
    // Children of "Line" (the segment colliders); 0 once the renderer is gone.
    int GetColliderCount() const;
    // False: forgets the points and colliders and destroys "Line" at once. Then shows or
    // hides the stroke's own object.
    void SetActive(bool isActive);

    float LineLength() const { return lineLength; }
    bool IsPromptLineMove() const { return isPromptLineMove; }
    void SetIsPromptLineMove(bool value) { isPromptLineMove = value; }

    Engine::LineRenderer* Renderer() const { return lineRenderer.Get(); }
    const std::vector<Engine::Vector2>& Points() const { return listPoint; }
    const std::vector<Engine::Ref<Engine::BoxCollider2D>>& Colliders() const { return listCollider; }
    // The object "Line" (renderer, body, colliders), or nullptr once it is gone.
    Engine::GameObject* LineObject() const;

    // A hint stroke's grey dashed picture.
    Engine::Ref<Engine::GameObject> virPromtLine;

private:
    Engine::Ref<Engine::LineRenderer> lineRenderer;
    std::vector<Engine::Vector2> listPoint;
    std::vector<Engine::Ref<Engine::BoxCollider2D>> listCollider;
    float lineLength = 0;
    bool isPromptLineMove = false;
};

}  // namespace Game
