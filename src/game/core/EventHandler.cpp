/*
 * Implements construction, calling and comparison for the three kinds of event handler; kind
 * decides which fields are meaningful, so each switch reads only those of its own kind.
 */
#include "game/core/EventHandler.h"

namespace Game {

EventHandler::EventHandler(const void* receiverKey, std::string handlerTag, Callable handlerCallable)
    : kind(Kind::Keyed),
      receiver(const_cast<void*>(receiverKey)),
      tag(std::move(handlerTag)),
      callable(std::move(handlerCallable)) {
    // An empty callable would only fail later, inside some publish.
    if (!callable) throw std::invalid_argument("EventHandler: callable for \"" + tag + "\" is empty");
}

EventHandler EventHandler::Function(void (*function)(const EventData&)) {
    if (function == nullptr) throw std::invalid_argument("EventHandler::Function: function is null");
    EventHandler handler(Kind::FreeFunction);
    handler.freeFunction = function;
    return handler;
}

void EventHandler::operator()(const EventData& data) const {
    // Tested before any dispatch, so a member call never reaches a receiver known to be gone.
    if (ReceiverGone()) return;
    switch (kind) {
        case Kind::Member: invokeMember(receiver, method, data); return;
        case Kind::FreeFunction: freeFunction(data); return;
        case Kind::Keyed: callable(data); return;
    }
}

bool EventHandler::operator==(const EventHandler& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
        case Kind::Member:
            // The method types are compared first, so sameMember runs only on two methods of the
            // same type.
            return receiver == other.receiver && *methodType == *other.methodType &&
                   sameMember(method, other.method);
        case Kind::FreeFunction: return freeFunction == other.freeFunction;
        // The callable takes no part: a handler built with the same receiver and tag but another
        // callable is equal, and can therefore be used to remove the first.
        case Kind::Keyed: return receiver == other.receiver && tag == other.tag;
    }
    return false;
}

}  // namespace Game
