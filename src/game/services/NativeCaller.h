// The thin bridge to the Android notification plug-in: each call makes a new
// com.lantora.bev.CorvelNotificationManager and calls one method on it through the
// engine's Java bridge. The title is the setting "productName", the activity a tap opens
// is the setting "notifications.activityClass". A call that cannot be made throws
// Engine::JavaBridgeError to the caller; no result or callback comes back.
#pragma once

#include <cstdint>
#include <string>

namespace Game {

class NativeCaller {
public:
    static constexpr const char* NotificationClass = "com.lantora.bev.CorvelNotificationManager";
    // The shipped main activity, for a settings document without one.
    static constexpr const char* DefaultActivityClass = "com.qv.dribbleo.CorvelPlayerActivity";

    // Schedules notification `id` `delayTime` seconds ahead with `message` as its text.
    static void SendNotification(int id, std::int64_t delayTime, const std::string& message);
    static void CancelAllNotification();
};

}  // namespace Game
