// Base of everything that lives in a scene (objects and their components), and the
// weak reference the game keeps to them: a Ref reads empty once its target is destroyed.
#pragma once

#include <memory>
#include <string>

namespace Engine {

class Object;

// Shared between an object and every Ref to it; cleared when the object is destroyed.
struct LifeToken {
    Object* target = nullptr;
};

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    int GetInstanceID() const { return instanceId; }
    // False from the moment the object is destroyed (its memory may live a little longer).
    bool IsAlive() const { return life->target != nullptr; }
    const std::shared_ptr<LifeToken>& Life() const { return life; }

protected:
    // Called once by the scene when destruction starts; Refs read empty from here on.
    void MarkDestroyed() { life->target = nullptr; }
    friend class Scene;
    friend class GameObject;

private:
    std::shared_ptr<LifeToken> life;
    int instanceId;
};

// Weak reference to a scene object or component. Never dangles: after the target is
// destroyed Get() returns nullptr and the Ref converts to false.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    Ref(T* target) : token(target ? target->Life() : nullptr), pointer(target) {}  // NOLINT
    template <class U>
    Ref(const Ref<U>& other) : token(other.token), pointer(other.pointer) {}  // NOLINT

    T* Get() const { return token && token->target ? pointer : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { token.reset(); pointer = nullptr; }

private:
    template <class U>
    friend class Ref;
    std::shared_ptr<LifeToken> token;
    T* pointer = nullptr;
};

}  // namespace Engine
