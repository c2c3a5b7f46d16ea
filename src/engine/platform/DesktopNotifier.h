// One desktop notification through the freedesktop notification service on the session
// bus (libnotify). Used by the desktop stand-in of the notification plug-in
// (DesktopNotifications.h) when a reminder falls due.
#pragma once

#include <string>

namespace Engine {

// Shows `title` and `body` under the application name `appName`. False, with one info
// line, when there is no session bus or no notification service answers on it; nothing
// else happens then (a desktop without notifications is not an error of the game).
bool ShowDesktopNotification(const std::string& appName, const std::string& title, const std::string& body);

}  // namespace Engine
