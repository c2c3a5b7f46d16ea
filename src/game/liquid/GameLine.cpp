/*
 * Builds a stroke point by point and then hands it to the physics. Init must run before any
 * drawing, because the renderer it creates is what the other methods test to learn whether the
 * stroke still exists. Each point OnDrawing accepts extends the point list and the picture, and
 * from the second point on also the ink total and the colliders. OnDrawEnd then makes the pieces
 * one falling body. After SetActive(false) further drawing calls are refused.
 */
#include "game/liquid/GameLine.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameConfigs.h"
#include "game/liquid/DrawLineManager.h"

namespace Game {

GameLine* GameLine::Create(std::shared_ptr<Engine::Material> lineMaterial, Engine::Color lineColor) {
    Engine::GameObject* go = Engine::GameObject::Create(ParentName);
    auto* line = go->AddComponent<GameLine>();
    line->Init(std::move(lineMaterial), lineColor);
    return line;
}

void GameLine::Init(std::shared_ptr<Engine::Material> lineMaterial, Engine::Color lineColor) {
    Engine::GameObject* child = Engine::GameObject::Create(LineName, transform());
    auto* renderer = child->AddComponent<Engine::LineRenderer>();
    renderer->material = std::move(lineMaterial);
    renderer->SetPositionCount(0);
    renderer->SetWidth(GameConfigs::PaintBrush_Width);
    renderer->textureMode = Engine::LineTextureMode::RepeatPerSegment;
    renderer->SetColor(lineColor);
    renderer->useWorldSpace = false;
    lineRenderer = renderer;
    lineLength = 0;
}

// Found through the renderer, not stored, so once the renderer is gone the collider switch, the
// body and the collider count all fall back to doing nothing or 0.
Engine::GameObject* GameLine::LineObject() const { return lineRenderer ? lineRenderer->gameObject() : nullptr; }

bool GameLine::OnDrawing(Engine::Vector2 p, bool isGuide) {
    Engine::LineRenderer* renderer = lineRenderer.Get();
    // Refusing a repeated point also means two neighbouring points differ, so each segment below
    // has a direction.
    if (!renderer || std::find(listPoint.begin(), listPoint.end(), p) != listPoint.end()) return false;
    if (!isGuide) {
        if (DrawLineManager* drawer = DrawLineManager::Instance.Get()) drawer->PlayPainBrushSound(true);
    }
    listPoint.push_back(p);
    renderer->SetPositionCount(static_cast<int>(listPoint.size()));
    renderer->SetPosition(renderer->PositionCount() - 1, {p.x, p.y, 0});
    // The first point has no segment yet: it is accepted without ink, collider or event.
    if (listPoint.size() < 2) return true;

    const Engine::Vector2 a = listPoint[listPoint.size() - 2];
    const Engine::Vector2 b = p;
    // From (0, 0) to (0.3, 0.4) the distance is 0.5, so the segment costs 5 ink.
    const float d = InkPerUnit * Engine::Vector2::Distance(a, b);
    lineLength += d;

    // Placed in level coordinates first, then put under "Line" keeping that placement.
    Engine::GameObject* piece = Engine::GameObject::Create(ColliderName);
    piece->SetTag(isGuide ? PromptLineTag : LineColliderTag);
    piece->transform()->SetPosition((a + b) * 0.5f);
    const Engine::Vector2 along = b - a;
    // Turns the box's own x axis along the segment, so its width is the segment's length and its
    // height the stroke's thickness; ChangeLineColliderSize relies on this.
    piece->transform()->SetLocalEulerAngles({0, 0, std::atan2(along.y, along.x) * Engine::Rad2Deg});
    auto* box = piece->AddComponent<Engine::BoxCollider2D>();
    box->SetSize({along.Magnitude(), GameConfigs::PaintBrush_Width});
    // A player stroke takes no part in the physics until it is finished.
    box->SetEnabled(isGuide);
    piece->transform()->SetParent(renderer->transform(), true);
    listCollider.emplace_back(box);

    // Carries this segment's ink, not the total, and comes last, when LineLength and the collider
    // list already include the segment.
    if (!isGuide) EventDispatcher::Instance().InvokeTrigger(EventNameList::Event_OnDrawingLine, d);
    return true;
}

void GameLine::OnDrawEnd() {
    if (!lineRenderer) return;
    if (DrawLineManager* drawer = DrawLineManager::Instance.Get()) drawer->PlayPainBrushSound(false);
    SetBoxColliderEnable(true);
    AddRigidbody();
}

void GameLine::SetColor(Engine::Color color) {
    if (lineRenderer) lineRenderer->SetColor(color);
}

void GameLine::ChangeLineColliderSize(float size) {
    for (auto& collider : listCollider) {
        // Scales the constant brush width, not the current height, so calls don't compound: 3 and
        // then 1 gives the normal thickness again.
        if (collider) collider->SetSize({collider->Size().x, size * GameConfigs::PaintBrush_Width});
    }
}

void GameLine::ChangeLineColliderTrigger(bool isTrigger) {
    for (auto& collider : listCollider) {
        if (collider) collider->SetIsTrigger(isTrigger);
    }
}

void GameLine::SetBoxColliderEnable(bool isEnable) {
    Engine::GameObject* line = LineObject();
    if (!line) return;
    for (Engine::Transform* child : line->transform()->Children()) {
        if (auto* box = child->gameObject()->GetComponent<Engine::BoxCollider2D>()) box->SetEnabled(isEnable);
    }
}

void GameLine::AddRigidbody() {
    Engine::GameObject* line = LineObject();
    if (!line || line->GetComponent<Engine::Rigidbody2D>()) return;
    auto* body = line->AddComponent<Engine::Rigidbody2D>();
    body->SetMass(BodyMass);
    body->SetLinearDrag(BodyLinearDrag);
    // Thin and few: checked continuously against the particles so fast drops do not
    // pass through a falling line.
    body->SetCollisionDetection(Engine::CollisionDetectionMode2D::Continuous);
    // Without a line drawer the body keeps the material it was created with.
    if (DrawLineManager* drawer = DrawLineManager::Instance.Get()) body->SetSharedMaterial(drawer->linePhy);
}

int GameLine::GetColliderCount() const {
    Engine::GameObject* line = LineObject();
    // One less than the number of points: three points give 2, a single point 0.
    return line ? line->transform()->ChildCount() : 0;
}

void GameLine::SetActive(bool isActive) {
    if (!isActive) {
        listPoint.clear();
        listCollider.clear();
        // The object is looked up through lineRenderer, so the reference may be reset only
        // afterwards; the other way round "Line" would stay in the scene.
        if (Engine::GameObject* line = LineObject()) Engine::DestroyImmediate(line);
        lineRenderer.Reset();
    }
    // Showing the stroke again does not rebuild "Line", and lineLength keeps its last value until
    // Init runs.
    gameObject()->SetActive(isActive);
}

INKBLOOM_REGISTER_COMPONENT(GameLine, nullptr);

}  // namespace Game
