/*
 * Keeps the transform tree and derives world values from the local ones. Setters change the local
 * fields and call MarkDirty, which flags the whole subtree; a world matrix is rebuilt only when
 * next asked for, climbing to the parent first. World setters convert through the parent's inverse
 * matrix and then store local values. Turns about z and scales are also combined without matrices,
 * by walking up the parents. Reparenting keeps the child lists and the scene's list of roots in
 * step.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Scene.h"

namespace Engine {

Matrix3x4 Matrix3x4::operator*(const Matrix3x4& o) const {
    Matrix3x4 r;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            float v = m[row * 4 + 0] * o.m[0 * 4 + col] + m[row * 4 + 1] * o.m[1 * 4 + col] +
                      m[row * 4 + 2] * o.m[2 * 4 + col];
            // Both operands have an implied last row 0 0 0 1, so only the translation column picks
            // up this matrix's own translation.
            if (col == 3) v += m[row * 4 + 3];
            r.m[row * 4 + col] = v;
        }
    }
    return r;
}

Matrix3x4 Matrix3x4::Inverse() const {
    const float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    // Cofactors of the first row; they give the determinant and, divided by it, the first column
    // of the inverse.
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    Matrix3x4 r;
    // The translation is dropped too in this case. A scale of 0.00005 on all three axes gives a
    // determinant of about 1.25e-13 and so ends here.
    if (std::fabs(det) < 1e-12f) return r;  // degenerate (zero scale): identity keeps callers finite
    const float inv = 1.0f / det;
    r.m = {A * inv, -(b * i - c * h) * inv, (b * f - c * e) * inv, 0,
           B * inv, (a * i - c * g) * inv, -(a * f - c * d) * inv, 0,
           C * inv, -(a * h - b * g) * inv, (a * e - b * d) * inv, 0};
    // From world = L * p + t follows p = L^-1 * world - L^-1 * t, so the new translation is the
    // old one passed through the inverted linear part and negated. The last column of r is still 0
    // here, but MultiplyVector ignores it anyway.
    const Vector3 t = r.MultiplyVector({m[3], m[7], m[11]});
    r.m[3] = -t.x;
    r.m[7] = -t.y;
    r.m[11] = -t.z;
    return r;
}

Matrix3x4 Matrix3x4::TRS(Vector3 t, Vector3 euler, Vector3 s) {
    // Turn order z, then x, then y (R = Ry * Rx * Rz), the usual order for Euler angles.
    const float cx = std::cos(euler.x * Deg2Rad), sx = std::sin(euler.x * Deg2Rad);
    const float cy = std::cos(euler.y * Deg2Rad), sy = std::sin(euler.y * Deg2Rad);
    const float cz = std::cos(euler.z * Deg2Rad), sz = std::sin(euler.z * Deg2Rad);
    Matrix3x4 r;
    if (euler.x == 0 && euler.y == 0) {  // the common 2D case, exact
        r.m = {cz * s.x, -sz * s.y, 0, t.x, sz * s.x, cz * s.y, 0, t.y, 0, 0, s.z, t.z};
        return r;
    }
    const float r00 = cy * cz + sy * sx * sz, r01 = -cy * sz + sy * sx * cz, r02 = sy * cx;
    const float r10 = cx * sz, r11 = cx * cz, r12 = -sx;
    const float r20 = -sy * cz + cy * sx * sz, r21 = sy * sz + cy * sx * cz, r22 = cy * cx;
    // Each column of the rotation is multiplied by one scale factor, so scale acts first, in the
    // object's own axes, then rotation, then translation.
    r.m = {r00 * s.x, r01 * s.y, r02 * s.z, t.x, r10 * s.x, r11 * s.y, r12 * s.z, t.y,
           r20 * s.x, r21 * s.y, r22 * s.z, t.z};
    return r;
}

Transform::~Transform() = default;

// Goes through the setters, so each field read also marks the subtree dirty and raises the
// version.
INKBLOOM_REGISTER_COMPONENT(Transform, [](Transform& t, FieldReader& f) {
    t.SetLocalPosition(f.Vector3Value("localPosition", t.LocalPosition()));
    t.SetLocalEulerAngles(f.Vector3Value("localEulerAngles", t.LocalEulerAngles()));
    t.SetLocalScale(f.Vector3Value("localScale", t.LocalScale()));
});

// Descends even when this transform is already dirty, because the version must count each change
// and the hook must run each time. The hook runs before the children are marked.
void Transform::MarkDirty() {
    worldDirty = true;
    ++version;
    OnTransformChanged();
    for (Transform* child : children) child->MarkDirty();
}

void Transform::SetLocalPosition(Vector3 value) {
    localPosition = value;
    MarkDirty();
}
void Transform::SetLocalEulerAngles(Vector3 degrees) {
    localEulerAngles = degrees;
    MarkDirty();
}
void Transform::SetLocalScale(Vector3 value) {
    localScale = value;
    MarkDirty();
}

const Matrix3x4& Transform::LocalToWorldMatrix() const {
    if (worldDirty) {
        Matrix3x4 local = Matrix3x4::TRS(localPosition, localEulerAngles, localScale);
        // The parent's matrix goes on the left: a local point is first placed in the parent's
        // space, then in the world. The recursion stops at the first ancestor whose matrix is
        // still valid.
        worldMatrix = parent ? parent->LocalToWorldMatrix() * local : local;
        worldDirty = false;
    }
    return worldMatrix;
}

Vector3 Transform::Position() const {
    const auto& m = LocalToWorldMatrix().m;
    return {m[3], m[7], m[11]};
}

void Transform::SetPosition(Vector3 world) {
    SetLocalPosition(parent ? parent->InverseTransformPoint(world) : world);
}

// Adds z angles only; turns about x and y play no part. The sum is not wrapped: 350 under a parent
// at 20 gives 370.
float Transform::Rotation2D() const {
    float degrees = localEulerAngles.z;
    for (Transform* p = parent; p; p = p->parent) degrees += p->localEulerAngles.z;
    return degrees;
}

void Transform::SetRotation2D(float worldDegrees) {
    const float parentDegrees = parent ? parent->Rotation2D() : 0.0f;
    // With the parent at 30 degrees in the world, asking for 90 stores a local z of 60.
    SetLocalEulerAngles({localEulerAngles.x, localEulerAngles.y, worldDegrees - parentDegrees});
}

void Transform::SetPose2D(Vector2 worldPosition, std::optional<float> worldDegrees) {
    if (parent) {
        // The world z has to be taken from the old localPosition before the next line replaces it.
        // Only the parent's matrix is used, so this transform's own one stays unbuilt.
        const float z = parent->TransformPoint(localPosition).z;
        localPosition = parent->InverseTransformPoint({worldPosition.x, worldPosition.y, z});
        if (worldDegrees) localEulerAngles.z = *worldDegrees - parent->Rotation2D();
    } else {
        localPosition.x = worldPosition.x;
        localPosition.y = worldPosition.y;
        if (worldDegrees) localEulerAngles.z = *worldDegrees;
    }
    // The fields are written directly above, so position and turn together cost one pass over the
    // subtree and one version step.
    MarkDirty();
}

// Multiplies the scales axis by axis and ignores rotation: a local x scale of 2 under parents of 3
// and 0.5 gives 3.
Vector3 Transform::LossyScale() const {
    Vector3 s = localScale;
    for (Transform* p = parent; p; p = p->parent) s = {s.x * p->localScale.x, s.y * p->localScale.y, s.z * p->localScale.z};
    return s;
}

Vector3 Transform::TransformDirection(Vector3 local) const {
    // Direction only: turn it, ignore scale.
    const float radians = Rotation2D() * Deg2Rad;
    const float c = std::cos(radians), s = std::sin(radians);
    return {c * local.x - s * local.y, s * local.x + c * local.y, local.z};
}
Vector3 Transform::Right() const { return TransformDirection({1, 0, 0}); }
Vector3 Transform::Up() const { return TransformDirection({0, 1, 0}); }


Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent) {
        // Roots have no parent list, so their order is kept by the scene; without a scene the
        // index is 0.
        const Scene* scene = gameObject() ? gameObject()->GetScene() : nullptr;
        return scene ? scene->RootIndexOf(gameObject()) : 0;
    }
    auto it = std::find(parent->children.begin(), parent->children.end(), this);
    return static_cast<int>(it - parent->children.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent) {
        if (Scene* scene = gameObject() ? gameObject()->GetScene() : nullptr) scene->SetRootIndex(gameObject(), index);
        return;
    }
    auto& list = parent->children;
    list.erase(std::find(list.begin(), list.end(), this));
    // The index counts places in the list without this child, so the clamp comes after the erase.
    // Moving A to 2 in A, B, C leaves B, C and inserts at the end: B, C, A.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    parent->OnTransformChanged();  // layout groups reorder their children
}

// Far above a real child count; for a child the clamp in SetSiblingIndex turns it into the end of
// the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// A transform counts as a child of itself, which also lets SetParent refuse to put an object under
// itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent) {
        if (t == ancestor) return true;
    }
    return false;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent) t = t->parent;
    return t;
}

Transform* Transform::Find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (Transform* child : children) {
        if (child->gameObject()->Name() == head) {
            if (slash == std::string_view::npos) return child;
            // When the rest of the path is not found below this child, the search goes on with
            // later siblings of the same name.
            if (Transform* found = child->Find(path.substr(slash + 1))) return found;
        }
    }
    return nullptr;
}

Transform* Transform::FindDeep(std::string_view name) const {
    for (Transform* child : children) {
        if (child->gameObject()->Name() == name) return child;
        // A child's whole subtree is searched before its next sibling; the transform itself is
        // never a match.
        if (Transform* found = child->FindDeep(name)) return found;
    }
    return nullptr;
}

// Touches only the two ends of the link. The scene's root list, the dirty flags and the activity
// are left to the caller.
void Transform::DetachFromParent() {
    if (!parent) return;
    auto& list = parent->children;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    parent = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent) return;
    if (newParent && newParent->IsChildOf(this)) return;  // would make a loop
    // World values are copied before the link changes, since afterwards the same calls would
    // answer for the new parent.
    const Matrix3x4 world = LocalToWorldMatrix();
    const float worldRotation = Rotation2D();
    const Vector3 worldScale = LossyScale();
    Scene* scene = gameObject() ? gameObject()->GetScene() : nullptr;
    if (!parent && scene) scene->RemoveRoot(gameObject());
    DetachFromParent();
    parent = newParent;
    if (parent) {
        parent->children.push_back(this);
    } else if (scene) {
        scene->AddRoot(gameObject());
    }
    if (worldPositionStays) {
        const Vector3 p{world.m[3], world.m[7], world.m[11]};
        // The parent is already the new one here, so the saved world point is expressed in its
        // space.
        localPosition = parent ? parent->InverseTransformPoint(p) : p;
        const float parentRotation = parent ? parent->Rotation2D() : 0.0f;
        // Only z is recomputed; the local x and y angles stay as they were.
        localEulerAngles.z = worldRotation - parentRotation;
        const Vector3 ps = parent ? parent->LossyScale() : Vector3::One();
        // A world scale of 2 under a parent scale of 4 becomes 0.5. Where the parent's scale is
        // practically zero, the world scale is stored undivided.
        auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
        localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    }
    // Needed even when the local values stay, because the world matrix now depends on another
    // parent. Activity is refreshed last, once links and values are in place.
    MarkDirty();
    if (parent) parent->OnTransformChanged();
    if (gameObject()) gameObject()->RefreshHierarchyActivity();
}

}  // namespace Engine
