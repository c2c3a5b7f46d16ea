// Position, rotation and scale of an object relative to its parent, and the ordered
// list of its children (sibling order is draw and touch order in the UI).
// Rotation is kept as Euler angles in degrees; the 2D game turns about z, and a turn of
// 180 degrees about x or y mirrors the object, as artists expect.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

// Affine 3D transform: rows of a 3x3 linear part plus a translation column.
struct Matrix3x4 {
    std::array<float, 12> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    Vector3 MultiplyPoint(Vector3 p) const {
        return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
    }
    Vector3 MultiplyVector(Vector3 v) const {
        return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
                m[8] * v.x + m[9] * v.y + m[10] * v.z};
    }
    Matrix3x4 operator*(const Matrix3x4& o) const;
    Matrix3x4 Inverse() const;
    static Matrix3x4 TRS(Vector3 translation, Vector3 eulerDegrees, Vector3 scale);
};

class Transform : public Component {
public:
    Transform() = default;
    ~Transform() override;

    // Local values, relative to the parent.
    Vector3 LocalPosition() const { return localPosition; }
    void SetLocalPosition(Vector3 value);
    Vector3 LocalEulerAngles() const { return localEulerAngles; }
    void SetLocalEulerAngles(Vector3 degrees);
    Vector3 LocalScale() const { return localScale; }
    void SetLocalScale(Vector3 value);

    // World values.
    Vector3 Position() const;
    void SetPosition(Vector3 world);
    // Turn about z in world space, in degrees (parents' turns added).
    float Rotation2D() const;
    void SetRotation2D(float worldDegrees);
    // The physics' write-back: world x and y (the world z stays) and, when given, the
    // world turn about z, as one change. Never builds this transform's own matrix.
    void SetPose2D(Vector2 worldPosition, std::optional<float> worldDegrees);
    Vector3 LossyScale() const;
    Vector3 Right() const;  // world direction of local +x
    Vector3 Up() const;     // world direction of local +y

    void Translate(Vector3 delta) { SetPosition(Position() + delta); }
    void Rotate(float degreesZ) { SetLocalEulerAngles(localEulerAngles + Vector3(0, 0, degreesZ)); }

    const Matrix3x4& LocalToWorldMatrix() const;
    Matrix3x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 local) const { return LocalToWorldMatrix().MultiplyPoint(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return WorldToLocalMatrix().MultiplyPoint(world); }
    Vector3 TransformDirection(Vector3 local) const;

    // Hierarchy.
    Transform* Parent() const { return parent; }
    // Moves the object under a new parent (nullptr: a root), keeping its world place
    // unless worldPositionStays is false. Activity below follows the new parent.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return children; }
    int ChildCount() const { return static_cast<int>(children.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;
    Transform* Root();
    // A direct child by name, or a path of names separated by '/' ("Panel/btnStart").
    Transform* Find(std::string_view path) const;
    // The first descendant of that name, depth first.
    Transform* FindDeep(std::string_view name) const;

    std::string TypeName() const override { return "Transform"; }

    // Counts every change of this transform or a parent; cheap test for "moved since".
    unsigned long long Version() const { return version; }

protected:
    // Called when the world matrix of this transform changed (RectTransform relayouts).
    virtual void OnTransformChanged() {}

private:
    friend class GameObject;
    friend class Scene;
    void MarkDirty();
    void DetachFromParent();

    Vector3 localPosition{};
    Vector3 localEulerAngles{};
    Vector3 localScale{1, 1, 1};
    Transform* parent = nullptr;
    std::vector<Transform*> children;
    mutable Matrix3x4 worldMatrix;
    mutable bool worldDirty = true;
    unsigned long long version = 0;
};

}  // namespace Engine

namespace Engine {
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (Transform* child : transformComponent->Children()) {
        if (T* found = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    if (!includeInactive && !activeInHierarchy) return found;
    for (T* own : GetComponents<T>()) found.push_back(own);
    for (Transform* child : transformComponent->Children()) {
        auto more = child->gameObject()->GetComponentsInChildren<T>(includeInactive);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}
template <class T>
T* GameObject::GetComponentInParent() const {
    for (Transform* t = transformComponent; t; t = t->Parent()) {
        if (T* found = t->gameObject()->GetComponent<T>()) return found;
    }
    return nullptr;
}
}  // namespace Engine
