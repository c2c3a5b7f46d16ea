// The game's publish-and-subscribe bus. Parts that should not know each other talk
// through named events with one argument: a listener registers an EventHandler under
// an event name, a publisher invokes the name, and every handler of that name runs at
// once, in registration order, before the publish returns. Main thread only.
//
// Chains are copy-on-write: a publish holds the chain that was current when it began,
// so handlers added or removed while it runs (even the running one) take effect from
// the next publish, and a publish costs no heap allocation.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/core/EventData.h"
#include "game/core/EventHandler.h"
#include "game/core/GameTypes.h"

namespace Game {

class EventDispatcher {
public:
    using EventHandler = Game::EventHandler;
    using Chain = std::vector<EventHandler>;
    using ChainPtr = std::shared_ptr<const Chain>;

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
    };
    // Event names compare exactly (case-sensitive).
    using NameMap = std::unordered_map<std::string, ChainPtr, NameHash, std::equal_to<>>;
    using EventList = std::map<RSEventType, NameMap>;

    // The current game context's dispatcher: one per context, so a listener added in
    // one run (or test) is never called in another.
    static EventDispatcher& Instance();

    // Logs every publish ("DispatchEvent Success:" / "DispatchEvent Failed:" + name).
    static inline bool EnableLog = false;

    // Per-channel switches honoured by the Invoke shorthands (not by InvokeEvent).
    bool EnableEventUI = true;
    bool EnableEventTrigger = true;

    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Appends the handler to the name's chain; the same handler may be added twice.
    void AddEventListener(RSEventType eventType, std::string_view eventName, EventHandler handler);
    // Removes the last handler equal to `handler`; a chain left empty forgets its name.
    void RemoveEventListener(RSEventType eventType, std::string_view eventName, const EventHandler& handler);
    void RemoveEventListenerAll(RSEventType eventType, std::string_view eventName);
    // Every handler acting for this receiver, on both channels: a receiver that goes away
    // without removing its handlers one by one never leaves one behind to be called.
    void RemoveListenersOf(const void* receiver);
    // Calls the name's handlers in order with `data`; false when nobody listens. An
    // exception from a handler stops the chain and reaches the caller. A handler whose
    // receiver object was destroyed without removing it is skipped, and dropped after
    // the publish.
    bool InvokeEvent(RSEventType eventType, std::string_view eventName, const EventData& data = {});

    void AddListenerUI(std::string_view eventName, EventHandler handler);
    void RemoveListenerUI(std::string_view eventName, const EventHandler& handler);
    void RemoveListenerUIAll(std::string_view eventName);
    // InvokeEvent on the UI channel when EnableEventUI is on; otherwise calls nothing
    // and returns false.
    bool InvokeUI(std::string_view eventName, const EventData& data = {});

    void AddListenerTrigger(std::string_view eventName, EventHandler handler);
    void RemoveListenerTrigger(std::string_view eventName, const EventHandler& handler);
    void RemoveListenerTriggerAll(std::string_view eventName);
    // InvokeEvent on the trigger channel when EnableEventTrigger is on; otherwise calls
    // nothing and returns false.
    bool InvokeTrigger(std::string_view eventName, const EventData& data = {});

    // Read-only views for diagnostics and tests.
    const EventList& GetEventList() const { return eventList; }
    std::size_t ListenerCount(RSEventType eventType, std::string_view eventName) const;

private:
    friend class GameContext;  // the only owner of dispatchers
    EventDispatcher();

    NameMap& Names(RSEventType eventType);
    ChainPtr FindChain(RSEventType eventType, std::string_view eventName) const;
    void DropGoneHandlers(RSEventType eventType, std::string_view eventName);

    EventList eventList;
};

}  // namespace Game
