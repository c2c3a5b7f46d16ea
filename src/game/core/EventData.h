// The one argument an event carries: a type-erased box that may be empty.
//
// Publishers pass plain values (an int, a float, a bool, a Vector2, a text, an enum
// value); listeners read them back with Get<T>() using the exact type the event
// catalogue names. Reading the wrong type, or reading an empty box, throws
// EventDataTypeError; the dispatcher itself never looks inside.
//
// Value types are held by value. Small ones (numbers, enums, Vector2) live inside the
// box without a heap allocation.
#pragma once

#include <any>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/Math.h"

namespace Game {

// A listener asked for a type the event did not carry.
class EventDataTypeError : public std::runtime_error {
public:
    EventDataTypeError(const std::type_info& wanted, const std::type_info* held);

    const std::string& WantedType() const { return wantedType; }
    // Empty when the argument was empty.
    const std::string& HeldType() const { return heldType; }

private:
    std::string wantedType;
    std::string heldType;
};

// Readable name of a C++ type ("int", "Engine::Vector2").
std::string EventTypeName(const std::type_info& type);

class EventData {
public:
    // No argument (for example "Event_EndTouch" from the line drawer).
    EventData() = default;

    // Non-explicit on purpose: InvokeTrigger(name, 3) or InvokeTrigger(name, GameState::Load)
    // read like the publisher means. There is deliberately no double overload, so a
    // double argument does not compile until the publisher says which type it means.
    EventData(int v) : value(v) {}                                // NOLINT
    EventData(float v) : value(v) {}                              // NOLINT
    EventData(bool v) : value(v) {}                               // NOLINT
    EventData(Engine::Vector2 v) : value(v) {}                    // NOLINT
    // Texts are always held as std::string, whatever the publisher passed.
    EventData(const char* text) : value(std::string(text)) {}     // NOLINT
    EventData(std::string_view text) : value(std::string(text)) {}  // NOLINT
    EventData(std::string text) : value(std::move(text)) {}       // NOLINT
    template <class E>
        requires std::is_enum_v<E>
    EventData(E v) : value(v) {}  // NOLINT

    // Any other type, stated explicitly.
    template <class T>
    static EventData Of(T value) {
        EventData data;
        data.value = std::move(value);
        return data;
    }

    bool IsEmpty() const { return !value.has_value(); }

    template <class T>
    bool Has() const {
        return value.has_value() && value.type() == typeid(T);
    }

    // The held value as T; throws EventDataTypeError when it holds another type or nothing.
    template <class T>
    T Get() const {
        if (const T* held = std::any_cast<T>(&value)) return *held;
        throw EventDataTypeError(typeid(T), value.has_value() ? &value.type() : nullptr);
    }

    // The held value or nullptr, for listeners that accept more than one type.
    template <class T>
    const T* TryGet() const {
        return std::any_cast<T>(&value);
    }

    // Name of the held type, or "empty".
    std::string TypeName() const;

private:
    std::any value;
};

}  // namespace Game
