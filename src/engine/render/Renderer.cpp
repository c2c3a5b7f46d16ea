/*
 * Keeps the list of living renderers that the pipeline draws from, and holds the template reading
 * and rectangle geometry that renderer types share. The constructor appends each renderer and
 * numbers it, and the destructor takes it out, so the list holds no dead pointers. QuadCorners
 * gives the four world corners of a picture, and BoundsOf turns such points into the upright box
 * used for culling.
 */
#include "engine/render/Renderer.h"

#include "engine/Transform.h"

#include <algorithm>
#include <stdexcept>

#include "engine/ComponentRegistry.h"

namespace Engine {
namespace {
std::vector<Renderer*>& Renderers() {
    // Never freed: renderers of a scene that outlives main's statics may still unregister.
    static auto* renderers = new std::vector<Renderer*>();
    return *renderers;
}
std::uint64_t nextRendererIndex = 0;
}  // namespace

// Indices start at 1 and are not reused after a renderer dies, so they can settle draw order
// between equal sorting values.
Renderer::Renderer() : creationIndex(++nextRendererIndex) { Renderers().push_back(this); }

Renderer::~Renderer() {
    // A reverse iterator's base() points one element further on, hence std::next: for the last of
    // three, base() is end() and std::next(it).base() is that last element. Erasing shifts the
    // rest down without reordering, which keeps the list in creation order.
    auto& all = Renderers();
    // Usually the newest ones go first (particles): search from the back.
    if (auto it = std::find(all.rbegin(), all.rend(), this); it != all.rend()) all.erase(std::next(it).base());
}

const std::vector<Renderer*>& Renderer::Registry() { return Renderers(); }

// Present values serve as defaults, so a field missing from the template leaves the renderer as it
// was. A material given as a path is loaded, while an inline object is built for this renderer;
// any other JSON type, null included, is reported as a failure.
void Renderer::ReadCommonFields(Renderer& renderer, FieldReader& f) {
    renderer.sortingLayer = f.Int("sortingLayer", renderer.sortingLayer);
    renderer.sortingOrder = f.Int("sortingOrder", renderer.sortingOrder);
    if (const nlohmann::json* m = f.Raw("material")) {
        if (m->is_string()) {
            renderer.material = Material::Load(m->get<std::string>());
        } else if (m->is_object()) {
            try {
                renderer.material = Material::FromJson(*m, f.Where() + ": material");
            } catch (const std::runtime_error& e) {
                f.Fail("material", e.what());
            }
        } else {
            f.Fail("material", "expected a material path or a material object");
        }
    }
}

Rect BoundsOf(const Vector2* points, std::size_t count) {
    if (count == 0) return {};
    // Starting from the first point rather than zero keeps the origin out of the box when all
    // points lie away from it.
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (std::size_t i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void QuadCorners(const Transform& transform, Vector2 size, Vector2 pivot, Vector2 (&out)[4]) {
    // The pivot is the local origin: size (2, 1) with pivot (0.5, 0) gives left -1, right 1,
    // bottom 0, top 1.
    const float left = -size.x * pivot.x, right = size.x * (1 - pivot.x);
    const float bottom = -size.y * pivot.y, top = size.y * (1 - pivot.y);
    const Matrix3x4& m = transform.LocalToWorldMatrix();
    out[0] = m.MultiplyPoint({left, bottom, 0});
    out[1] = m.MultiplyPoint({right, bottom, 0});
    out[2] = m.MultiplyPoint({right, top, 0});
    out[3] = m.MultiplyPoint({left, top, 0});
}

}  // namespace Engine
