/*
 * Builds the Java calls that schedule and cancel notifications. Both methods get their object from
 * NewManager, which turns a null result into an exception, so the call that follows has an object
 * to work on.
 */
#include "game/services/NativeCaller.h"

#include "engine/Settings.h"
#include "engine/platform/JavaBridge.h"

namespace Game {
namespace {

Engine::JavaObjectPtr NewManager() {
    Engine::IJavaBridge& bridge = Engine::JavaBridge::Get();
    Engine::JavaObjectPtr manager = bridge.NewObject(NativeCaller::NotificationClass, {});
    if (!manager) throw Engine::JavaBridgeError(std::string("no object of ") + NativeCaller::NotificationClass);
    return manager;
}

}  // namespace

void NativeCaller::SendNotification(int id, std::int64_t delayTime, const std::string& message) {
    const Engine::JavaObjectPtr manager = NewManager();
    // The order and Java types must match SetNotification's parameters: id travels as an int,
    // delayTime as a long.
    Engine::JavaBridge::Get().Call(
        manager, "SetNotification", Engine::JavaType::Void,
        {Engine::JavaValue::String(Engine::Settings::GetString("productName")),
         Engine::JavaValue::String(Engine::Settings::GetString("notifications.activityClass", DefaultActivityClass)),
         Engine::JavaValue::Int(id), Engine::JavaValue::Long(delayTime), Engine::JavaValue::String(message)});
}

void NativeCaller::CancelAllNotification() {
    // Not the object that did the scheduling, so nothing can be carried over in a manager's
    // instance fields.
    const Engine::JavaObjectPtr manager = NewManager();
    Engine::JavaBridge::Get().Call(manager, "CancelAll", Engine::JavaType::Void, {});
}

}  // namespace Game
