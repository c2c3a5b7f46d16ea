#include "engine/platform/DesktopNotifier.h"

#include <gio/gio.h>
#include <libnotify/notify.h>

#include "engine/Log.h"

namespace Engine {

bool ShowDesktopNotification(const std::string& appName, const std::string& title, const std::string& body) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        Log::Info("Desktop notification not shown: no session bus");
        return false;
    }
    // The shared session connection ends the process when the bus goes away; the game
    // must outlive a desktop session that restarts its bus.
    g_dbus_connection_set_exit_on_close(bus, FALSE);

    bool shown = false;
    // libnotify is set up for this one notification and released again: a reminder is
    // rare, and the game keeps no bus connection open for it in between.
    if (notify_init(appName.empty() ? "game" : appName.c_str())) {
        NotifyNotification* notification = notify_notification_new(title.c_str(), body.c_str(), nullptr);
        shown = notify_notification_show(notification, &error) != FALSE;
        g_clear_error(&error);
        g_object_unref(notification);
        notify_uninit();
    }
    g_object_unref(bus);
    if (!shown) Log::Info("Desktop notification not shown: no notification service on the session bus");
    return shown;
}

}  // namespace Engine
