/*
 * Builds a small physics scene in code and turns pointer strokes into rigid bodies. Build places
 * the camera, the static boxes and the balls, then adds the component whose Update follows touch
 * 0. World points gather in the stroke while a preview line shows them. When the touch ends, the
 * preview is destroyed and MakeLineBody makes the body from the same points.
 */
#include "app/PhysicsDemo.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace App {
namespace {
using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;

// World units, used for the drawn line and for the thickness of its collider boxes, so a line
// collides where it is seen.
constexpr float kLineWidth = 0.08f;
// World units between stored points. It keeps very short segments out of a stroke and so limits
// how many boxes one body gets.
constexpr float kMinPointDistance = 0.12f;
const Color kInk{0.23f, 0.26f, 0.36f, 1};

// A sprite stretched to `size` world units, so one small white picture serves every box.
void AddPicture(GameObject* go, const char* sprite, Vector2 size, Color color, int order) {
    auto* renderer = go->AddComponent<Engine::SpriteRenderer>();
    renderer->sprite = Engine::Sprite::Load(sprite);
    renderer->color = color;
    renderer->sortingOrder = order;
    if (renderer->sprite) {
        // The scale is the wanted size over the sprite's own: a sprite 0.5 wide stretched to 2
        // gets 4. If no sprite loads, the scale is left alone, which is why callers read it back.
        const Vector2 native = renderer->sprite->Size();
        go->transform()->SetLocalScale({size.x / native.x, size.y / native.y, 1});
    }
}

void StaticBox(const char* name, Vector2 center, Vector2 size, float degrees, Color color) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(center);
    go->transform()->SetLocalEulerAngles({0, 0, degrees});
    AddPicture(go, "Texture/UI/White", size, color, 0);
    // The collider works in local units, before the picture's scale.
    auto* box = go->AddComponent<Engine::BoxCollider2D>();
    // Dividing by the scale cancels it: a box 4.2 wide under a scale of 8.4 gets a local width of
    // 0.5. AddPicture has to run before this, since it sets the scale.
    const Engine::Vector3 scale = go->transform()->LocalScale();
    box->SetSize({size.x / scale.x, size.y / scale.y});
}

void Ball(Vector2 center, float radius, Color color) {
    GameObject* go = GameObject::Create("Ball");
    go->transform()->SetPosition(center);
    AddPicture(go, "Texture/UI/Circle", {radius * 2, radius * 2}, color, 1);
    go->AddComponent<Engine::Rigidbody2D>();
    auto* circle = go->AddComponent<Engine::CircleCollider2D>();
    // The x scale stands for both axes, which holds while the circle picture is as wide as it is
    // high.
    circle->SetRadius(radius / go->transform()->LocalScale().x);
}

// Without a main camera the screen position comes back unchanged, in pixels rather than world
// units.
Vector2 TouchToWorld(Vector2 screen) {
    Engine::Camera* camera = Engine::Camera::main();
    return camera ? Vector2(camera->ScreenToWorldPoint({screen.x, screen.y, 0})) : screen;
}
}  // namespace

void PhysicsDemo::Build(Engine::Scene& scene) {
    GameObject* cameraObject = scene.CreateGameObject("GameCamera");
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    camera->orthographicSize = 5;
    camera->backgroundColor = Color(0.96f, 0.93f, 0.87f, 1);

    StaticBox("Slope", {-0.6f, -1.6f}, {4.2f, 0.25f}, -18, Color(0.42f, 0.65f, 0.55f, 1));
    StaticBox("Floor", {0, -4.6f}, {5.6f, 0.3f}, 0, Color(0.55f, 0.47f, 0.40f, 1));
    StaticBox("WallLeft", {-2.75f, -2.5f}, {0.2f, 4.5f}, 0, Color(0.55f, 0.47f, 0.40f, 1));
    StaticBox("WallRight", {2.75f, -2.5f}, {0.2f, 4.5f}, 0, Color(0.55f, 0.47f, 0.40f, 1));
    const Color balls[] = {{0.93f, 0.45f, 0.45f, 1}, {0.98f, 0.75f, 0.36f, 1}, {0.40f, 0.62f, 0.90f, 1}};
    // Heights alternate and colours repeat every three: ball 0 is at (-1.6, 2.5), ball 1 at
    // (-0.95, 2.9) and ball 5 at (1.65, 2.9) in the third colour. The step of 0.65 is wider than a
    // ball (0.44), so none overlap at the start.
    for (int i = 0; i < 6; ++i) Ball({-1.6f + 0.65f * i, 2.5f + 0.4f * (i % 2)}, 0.22f, balls[i % 3]);

    scene.CreateGameObject("PhysicsDemo")->AddComponent<PhysicsDemo>();
    // A sample stroke, so a run with no hand on the mouse still shows a line body.
    MakeLineBody({{-1.4f, 1.2f}, {-0.6f, 0.9f}, {0.2f, 1.0f}, {0.9f, 1.5f}});
}

GameObject* PhysicsDemo::MakeLineBody(const std::vector<Vector2>& points) {
    // A tap that never moved has one point and leaves no body, so callers must expect null.
    if (points.size() < 2) return nullptr;
    GameObject* line = GameObject::Create("DrawnLine");
    line->transform()->SetPosition(points.front());
    auto* renderer = line->AddComponent<Engine::LineRenderer>();
    // The first point is the body's origin and the line is drawn in local space, so the picture
    // follows the body as it falls.
    renderer->useWorldSpace = false;
    renderer->SetWidth(kLineWidth);
    renderer->SetColor(kInk);
    renderer->sortingOrder = 2;
    std::vector<Engine::Vector3> local;
    for (Vector2 p : points) local.emplace_back(p - points.front());
    renderer->SetPositions(local);
    // One thin box per segment, all on the line's own body.
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vector2 a = points[i - 1] - points.front(), b = points[i] - points.front();
        const Vector2 d = b - a;
        GameObject* piece = GameObject::Create("Segment", line->transform());
        piece->transform()->SetLocalPosition((a + b) * 0.5f);
        piece->transform()->SetLocalEulerAngles({0, 0, std::atan2(d.y, d.x) * Engine::Rad2Deg});
        // The box is one line width longer than its segment, half of it at each end, so neighbours
        // overlap at the joints. For a = (0, 0) and b = (0.3, 0.4) the length is 0.5, the angle
        // about 53 degrees and the box 0.58 by 0.08.
        piece->AddComponent<Engine::BoxCollider2D>()->SetSize({d.Magnitude() + kLineWidth, kLineWidth});
    }
    line->AddComponent<Engine::Rigidbody2D>();
    return line;
}

void PhysicsDemo::Update() {
    if (Engine::Input::touchCount() == 0) return;
    const Engine::Touch touch = Engine::Input::GetTouch(0);
    const Vector2 world = TouchToWorld(touch.position);
    if (touch.phase == Engine::TouchPhase::Began) {
        stroke = {world};
        GameObject* go = GameObject::Create("Preview");
        preview = go->AddComponent<Engine::LineRenderer>();
        preview->SetWidth(kLineWidth);
        preview->SetColor(Color(kInk.r, kInk.g, kInk.b, 0.6f));
        preview->sortingOrder = 3;
    } else if (touch.phase == Engine::TouchPhase::Moved && !stroke.empty()) {
        // Measured from the last stored point, not the last touch position, so a slow drag still
        // adds a point once it has covered 0.12 in all.
        if (Vector2::Distance(stroke.back(), world) >= kMinPointDistance) stroke.push_back(world);
    } else if (touch.phase == Engine::TouchPhase::Ended || touch.phase == Engine::TouchPhase::Canceled) {
        if (preview) Engine::Destroy(preview->gameObject());
        MakeLineBody(stroke);
        // With the stroke empty, the Moved branch ignores movement until the next Began. The
        // return keeps the code below from giving points to the preview just destroyed.
        stroke.clear();
        return;
    }
    if (preview) {
        std::vector<Engine::Vector3> points(stroke.begin(), stroke.end());
        preview->SetPositions(points);
    }
}

}  // namespace App
