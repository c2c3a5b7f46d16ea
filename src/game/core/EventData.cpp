/*
 * Builds readable type names and the error text for event arguments read as the wrong type.
 */
#include "game/core/EventData.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Game {

std::string EventTypeName(const std::type_info& type) {
    // The demangled name of std::string is three template arguments long.
    if (type == typeid(std::string)) return "std::string";
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter instead of
    // delete.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    // If demangling fails, the raw type name is returned, so the result is still usable in a
    // message.
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

namespace {
// A null held type means an empty box. Reading a float as int gives "event argument read as int
// but it holds float".
std::string Describe(const std::type_info& wanted, const std::type_info* held) {
    std::string message = "event argument read as " + EventTypeName(wanted) + " but it ";
    message += held ? "holds " + EventTypeName(*held) : std::string("is empty");
    return message;
}
}  // namespace

EventDataTypeError::EventDataTypeError(const std::type_info& wanted, const std::type_info* held)
    : std::runtime_error(Describe(wanted, held)),
      wantedType(EventTypeName(wanted)),
      heldType(held ? EventTypeName(*held) : std::string()) {}

std::string EventData::TypeName() const {
    return value.has_value() ? EventTypeName(value.type()) : std::string("empty");
}

}  // namespace Game
