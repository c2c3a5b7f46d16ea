// Readable class name of a type without namespaces: TypeNameOf<Game::UIManager>() == "UIManager".
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace Engine {

// Demangles the name, or keeps the raw one if that fails, then cuts the namespaces. The search for
// "::" stops at the first '<', so Engine::Box<Game::Item> gives Box<Game::Item>. The demangled
// buffer comes from malloc, hence std::free.
inline std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    const auto template_start = name.find('<');
    const auto colon = name.rfind("::", template_start);
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

template <class T>
std::string TypeNameOf() {
    return ReadableTypeName(typeid(T));
}

}  // namespace Engine
