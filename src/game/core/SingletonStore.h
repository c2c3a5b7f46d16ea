// The plain managers (SingletonClass) of one game context, one per type: each is made
// on its first Instance() and lives as long as its context. Nobody lists them: a
// manager added later is part of every context, and goes with it, without any edit
// here or in a reset. Destroyed newest first, like statics, so a manager may still use
// one made before it while it goes. Main thread only, no lock.
#pragma once

#include <typeinfo>
#include <vector>

namespace Game {

class SingletonStore {
public:
    SingletonStore() = default;
    ~SingletonStore() { Clear(); }
    SingletonStore(const SingletonStore&) = delete;
    SingletonStore& operator=(const SingletonStore&) = delete;

    // The store of the current game context (GameContext::Current()).
    static SingletonStore& Current();

    // The T of this store; `make` builds it (returning a new T) when there is none yet.
    template <class T, class Make>
    T& GetOrCreate(Make make) {
        if (T* found = Find<T>()) return *found;
        T* made = make();
        slots.push_back({&typeid(T), made, [](void* object) { delete static_cast<T*>(object); }});
        return *made;
    }

    // The T of this store, or nullptr before its first Instance().
    template <class T>
    T* Find() const {
        for (const Slot& slot : slots) {
            if (*slot.type == typeid(T)) return static_cast<T*>(slot.object);
        }
        return nullptr;
    }

    std::size_t Count() const { return slots.size(); }

    // Destroys every manager, newest first. A manager that asks for another one while it
    // goes gets it (made again if need be), and that one goes too.
    void Clear() {
        while (!slots.empty()) {
            const Slot slot = slots.back();
            slots.pop_back();
            slot.destroy(slot.object);
        }
    }

private:
    struct Slot {
        const std::type_info* type;
        void* object;
        void (*destroy)(void*);
    };
    // In order of creation; a handful of managers, so a scan beats hashing the type.
    std::vector<Slot> slots;
};

}  // namespace Game
