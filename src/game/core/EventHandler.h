// A listener of the event dispatcher: something to call with the event's argument,
// plus an identity so that the same listener can be removed again.
//
// Three ways to make one, each with its own notion of "the same handler":
//
//   EventHandler::Bind(this, &PlayView::OnGoldChange)
//       A member function on a receiver. Equal to another handler when both bind the
//       same member function on the same receiver object. The method may take
//       `const EventData&` (or `EventData`) or nothing at all.
//
//   EventHandler::Function(&OnAnyEvent)
//       A free or static function. Equal when it is the same function.
//
//   EventHandler(this, "OnGoldChange", [this](const EventData& data) { ... })
//       Any callable (usually a lambda) on behalf of a receiver. Lambdas cannot be
//       compared, so the identity is spelled out: equal when the receiver key and the
//       tag are both the same. The callable itself is not compared, so a receiver must
//       give distinct tags to distinct lambdas it registers under one event name.
//
// Handlers of different kinds are never equal. Every receiver pointer is used as an
// identity only; the dispatcher does not keep receivers alive, so a receiver removes its
// handlers before it goes away. A receiver that is an engine object (a component, a
// scene object) is also watched through a weak reference: should it be destroyed with a
// handler left behind, that handler is skipped instead of calling into a dead object.
#pragma once

#include <concepts>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/Object.h"
#include "game/core/EventData.h"

namespace Game {

class EventHandler {
public:
    using Callable = std::function<void(const EventData&)>;

    EventHandler(const void* receiverKey, std::string tag, Callable callable);
    // The same for a receiver that is an engine object, which is then watched.
    template <class C>
        requires std::derived_from<C, Engine::Object>
    EventHandler(const C* receiver, std::string tag, Callable callable)
        : EventHandler(static_cast<const void*>(receiver), std::move(tag), std::move(callable)) {
        Watch(receiver);
    }

    template <class C, class Method>
        requires std::is_member_function_pointer_v<Method> &&
                 (std::is_invocable_v<Method, C*, const EventData&> || std::is_invocable_v<Method, C*>)
    static EventHandler Bind(C* receiver, Method method) {
        if (receiver == nullptr) throw std::invalid_argument("EventHandler::Bind: receiver is null");
        if (method == nullptr) throw std::invalid_argument("EventHandler::Bind: member function is null");
        static_assert(sizeof(Method) <= sizeof(MethodBytes), "member function pointer too large");
        EventHandler handler(Kind::Member);
        // The receiver's constness is restored by the thunk, which casts back to C*.
        handler.receiver = const_cast<void*>(static_cast<const void*>(receiver));
        std::memcpy(handler.method.bytes, &method, sizeof(Method));
        handler.methodType = &typeid(Method);
        handler.invokeMember = &InvokeMember<C, Method>;
        handler.sameMember = &SameMember<Method>;
        if constexpr (std::derived_from<std::remove_cv_t<C>, Engine::Object>) handler.Watch(receiver);
        return handler;
    }

    static EventHandler Function(void (*function)(const EventData&));

    // Calls the handler, unless its watched receiver is gone.
    void operator()(const EventData& data) const;
    bool operator==(const EventHandler& other) const;

    // The receiver (or receiver key) this handler acts for; null for free functions.
    const void* Receiver() const { return receiver; }
    // The receiver was an engine object and has been destroyed: the handler does nothing.
    bool ReceiverGone() const { return watching && !watched; }

private:
    enum class Kind : unsigned char { Member, FreeFunction, Keyed };

    // Room for a member function pointer of any class (two words on the Itanium ABI).
    struct MethodBytes {
        alignas(void*) unsigned char bytes[4 * sizeof(void*)] = {};
    };

    explicit EventHandler(Kind k) : kind(k) {}

    void Watch(const Engine::Object* object) {
        watched = object;
        watching = true;
    }

    template <class C, class Method>
    static void InvokeMember(void* target, const MethodBytes& bytes, const EventData& data) {
        Method method;
        std::memcpy(&method, bytes.bytes, sizeof(Method));
        C* object = static_cast<C*>(target);
        if constexpr (std::is_invocable_v<Method, C*, const EventData&>) {
            (object->*method)(data);
        } else {
            (object->*method)();
        }
    }

    template <class Method>
    static bool SameMember(const MethodBytes& a, const MethodBytes& b) {
        Method left;
        Method right;
        std::memcpy(&left, a.bytes, sizeof(Method));
        std::memcpy(&right, b.bytes, sizeof(Method));
        return left == right;
    }

    Kind kind;
    void* receiver = nullptr;  // Member: the object; Keyed: the key
    MethodBytes method;
    const std::type_info* methodType = nullptr;
    void (*invokeMember)(void*, const MethodBytes&, const EventData&) = nullptr;
    bool (*sameMember)(const MethodBytes&, const MethodBytes&) = nullptr;
    void (*freeFunction)(const EventData&) = nullptr;
    std::string tag;
    Callable callable;
    // Set for receivers that are engine objects; reads empty once the receiver is destroyed.
    Engine::Ref<const Engine::Object> watched;
    bool watching = false;
};

}  // namespace Game
