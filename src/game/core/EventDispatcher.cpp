/*
 * Keeps, for each channel, a map from event name to an immutable, shared chain of handlers. Adding
 * or removing builds a new chain and swaps the map's pointer, while a publish walks the chain it
 * fetched at the start. Handlers whose receiver has gone are cleared out after a publish that met
 * them. The UI and trigger shorthands fix the channel and forward to the general methods.
 */
#include "game/core/EventDispatcher.h"

#include <algorithm>

#include <stdexcept>
#include <utility>

#include "engine/Log.h"
#include "game/core/GameContext.h"

namespace Game {

EventDispatcher& EventDispatcher::Instance() { return GameContext::Current().events; }

// Indexing creates both channels with empty name maps. No other code here adds a channel, so a new
// RSEventType value must also be listed here before listeners can use it.
EventDispatcher::EventDispatcher() {
    eventList[RSEventType::eUIEvent];
    eventList[RSEventType::eTriggerEvent];
}

// Used by the paths that change chains, where an unregistered channel is an error and throws;
// FindChain treats the same case as having no listeners.
EventDispatcher::NameMap& EventDispatcher::Names(RSEventType eventType) {
    auto it = eventList.find(eventType);
    if (it == eventList.end()) {
        throw std::invalid_argument("EventDispatcher: unknown channel " + std::to_string(static_cast<int>(eventType)));
    }
    return it->second;
}

// Returns a shared pointer by value, so the caller's copy keeps the chain alive even if the map
// drops or replaces it meanwhile.
EventDispatcher::ChainPtr EventDispatcher::FindChain(RSEventType eventType, std::string_view eventName) const {
    auto channel = eventList.find(eventType);
    if (channel == eventList.end()) return nullptr;
    auto it = channel->second.find(eventName);
    return it == channel->second.end() ? nullptr : it->second;
}

// The handler goes to the end, which gives the calling order; no check for duplicates is made, so
// one added twice runs twice per publish.
void EventDispatcher::AddEventListener(RSEventType eventType, std::string_view eventName, EventHandler handler) {
    NameMap& names = Names(eventType);
    auto it = names.find(eventName);
    if (it == names.end()) {
        auto chain = std::make_shared<Chain>();
        chain->push_back(std::move(handler));
        names.emplace(std::string(eventName), std::move(chain));
        return;
    }
    // Never touch a chain in place: a publish in progress may be walking it.
    auto next = std::make_shared<Chain>();
    next->reserve(it->second->size() + 1);
    next->insert(next->end(), it->second->begin(), it->second->end());
    next->push_back(std::move(handler));
    it->second = std::move(next);
}

void EventDispatcher::RemoveEventListener(RSEventType eventType, std::string_view eventName,
                                          const EventHandler& handler) {
    NameMap& names = Names(eventType);
    auto it = names.find(eventName);
    if (it == names.end()) return;
    const Chain& chain = *it->second;
    // The search runs from the back, with index one past the candidate, so 0 can mean "not found".
    // Removing A from [A, B, A] stops at index 3, which becomes 2 below, and leaves [A, B].
    std::size_t index = chain.size();
    while (index > 0 && !(chain[index - 1] == handler)) --index;
    if (index == 0) return;
    --index;
    if (chain.size() == 1) {
        // Erasing may free the chain that the local reference names, so nothing may read it after
        // this point.
        names.erase(it);
        return;
    }
    auto next = std::make_shared<Chain>();
    next->reserve(chain.size() - 1);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (i != index) next->push_back(chain[i]);
    }
    it->second = std::move(next);
}

void EventDispatcher::RemoveListenersOf(const void* receiver) {
    if (!receiver) return;
    for (auto& [channel, names] : eventList) {
        for (auto it = names.begin(); it != names.end();) {
            const Chain& chain = *it->second;
            // Counting the survivors first avoids building a new chain where nothing changes. With
            // [A, B, A] and A's receiver, keep is 1 of 3, so a new chain [B] replaces the old one.
            const auto keep = std::count_if(chain.begin(), chain.end(),
                                            [receiver](const EventHandler& h) { return h.Receiver() != receiver; });
            if (keep == static_cast<std::ptrdiff_t>(chain.size())) {
                ++it;
            } else if (keep == 0) {
                // erase returns the following entry, so this branch must not advance the iterator
                // again.
                it = names.erase(it);
            } else {
                auto next = std::make_shared<Chain>();
                for (const auto& h : chain) {
                    if (h.Receiver() != receiver) next->push_back(h);
                }
                it->second = std::move(next);
                ++it;
            }
        }
    }
}

void EventDispatcher::RemoveEventListenerAll(RSEventType eventType, std::string_view eventName) {
    NameMap& names = Names(eventType);
    auto it = names.find(eventName);
    if (it != names.end()) names.erase(it);
}

bool EventDispatcher::InvokeEvent(RSEventType eventType, std::string_view eventName, const EventData& data) {
    // Holding the chain keeps it, and every handler in it, alive for this whole publish.
    const ChainPtr chain = FindChain(eventType, eventName);
    if (!chain) {
        if (EnableLog) Engine::Log::Info("DispatchEvent Failed:" + std::string(eventName));
        return false;
    }
    // Handlers may add, remove or publish here, since this loop reads only the held chain. An
    // exception leaves at once, so the clean-up below is skipped too. The text behind eventName
    // must outlive the loop, because it is used again afterwards.
    for (const EventHandler& handler : *chain) handler(data);
    if (std::any_of(chain->begin(), chain->end(), [](const EventHandler& h) { return h.ReceiverGone(); })) {
        DropGoneHandlers(eventType, eventName);
    }
    if (EnableLog) Engine::Log::Info("DispatchEvent Success:" + std::string(eventName));
    // True means a chain existed, not that a handler acted: if every receiver has gone, this
    // publish still returns true, and the next one returns false because the name was dropped.
    return true;
}

// Looks the name up afresh instead of using the published chain, because handlers may have changed
// or removed it during the publish; their changes are kept.
void EventDispatcher::DropGoneHandlers(RSEventType eventType, std::string_view eventName) {
    NameMap& names = Names(eventType);
    auto it = names.find(eventName);
    if (it == names.end()) return;
    auto next = std::make_shared<Chain>();
    for (const auto& h : *it->second) {
        if (!h.ReceiverGone()) next->push_back(h);
    }
    if (next->empty()) {
        names.erase(it);
    } else if (next->size() != it->second->size()) {
        // The new chain is a filtered copy, so equal sizes mean nothing was dropped and the
        // current chain can stay.
        it->second = std::move(next);
    }
}

// Counts duplicates separately, and still includes handlers with a gone receiver until a publish
// drops them.
std::size_t EventDispatcher::ListenerCount(RSEventType eventType, std::string_view eventName) const {
    const ChainPtr chain = FindChain(eventType, eventName);
    return chain ? chain->size() : 0;
}

void EventDispatcher::AddListenerUI(std::string_view eventName, EventHandler handler) {
    AddEventListener(RSEventType::eUIEvent, eventName, std::move(handler));
}
void EventDispatcher::RemoveListenerUI(std::string_view eventName, const EventHandler& handler) {
    RemoveEventListener(RSEventType::eUIEvent, eventName, handler);
}
void EventDispatcher::RemoveListenerUIAll(std::string_view eventName) {
    RemoveEventListenerAll(RSEventType::eUIEvent, eventName);
}
bool EventDispatcher::InvokeUI(std::string_view eventName, const EventData& data) {
    // With the switch off, && stops before InvokeEvent, so the publish is not logged either.
    return EnableEventUI && InvokeEvent(RSEventType::eUIEvent, eventName, data);
}

void EventDispatcher::AddListenerTrigger(std::string_view eventName, EventHandler handler) {
    AddEventListener(RSEventType::eTriggerEvent, eventName, std::move(handler));
}
void EventDispatcher::RemoveListenerTrigger(std::string_view eventName, const EventHandler& handler) {
    RemoveEventListener(RSEventType::eTriggerEvent, eventName, handler);
}
void EventDispatcher::RemoveListenerTriggerAll(std::string_view eventName) {
    RemoveEventListenerAll(RSEventType::eTriggerEvent, eventName);
}
bool EventDispatcher::InvokeTrigger(std::string_view eventName, const EventData& data) {
    return EnableEventTrigger && InvokeEvent(RSEventType::eTriggerEvent, eventName, data);
}

}  // namespace Game
