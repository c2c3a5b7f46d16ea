// One entry of the resource cache: any asset kind behind one shared pointer, with the
// type it was loaded as, so a later request for another type reads empty instead of
// being misread.
#pragma once

#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace Game {

class ResourceHandle {
public:
    ResourceHandle() = default;

    template <class P>
    static ResourceHandle Of(std::shared_ptr<P> asset) {
        ResourceHandle handle;
        if (asset) {
            handle.object = std::const_pointer_cast<std::remove_const_t<P>>(std::move(asset));
            handle.type = typeid(std::remove_const_t<P>);
        }
        return handle;
    }

    // Nothing was found, or nothing was loaded yet.
    bool IsEmpty() const { return !object; }
    std::type_index Type() const { return type; }
    const void* Address() const { return object.get(); }

    // The asset as P (const allowed), or empty when it holds nothing or another type.
    template <class P>
    std::shared_ptr<P> As() const {
        if (!object || type != std::type_index(typeid(std::remove_const_t<P>))) return nullptr;
        return std::static_pointer_cast<P>(object);
    }

private:
    std::shared_ptr<void> object;
    std::type_index type = typeid(void);
};

}  // namespace Game
