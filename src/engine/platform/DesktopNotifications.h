// The Android notification plug-in class as the desktop runs it (registered on the
// desktop Java bridge under its Java class name). Each game call makes a new object
// with the no-argument constructor and calls one method on it:
//
//     SetNotification(String title, String activityClass, int id, long delaySeconds, String message)
//     CancelAll()
//
// - every call appends one JSON line to <user data>/notifications.jsonl (opened,
//   appended, flushed and closed per line), with the local time of the call and, for a
//   schedule, the local time it falls due:
//       {"method":"SetNotification","title":"Inkbloom","activityClass":"...","id":1,
//        "delay":185400,"message":"...","due":"2026-12-27T13:30:00","time":"2026-12-25T10:00:00"}
//       {"method":"CancelAll","time":"2026-12-25T10:05:00"}
// - the objects share one board of pending reminders, one per id (a new schedule for
//   an id replaces the old one); CancelAll empties it.
// - a pending reminder whose due time has come (on the engine's local clock,
//   DateTime::LocalNow) is shown as a real desktop notification (DesktopNotifier.h) the
//   next time ShowDue runs, and leaves the board whether or not a notification service
//   took it. DesktopNotificationPump runs ShowDue once per frame. A phone shows the
//   reminder after the game has ended too; the desktop only while the game still runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/DateTime.h"
#include "engine/platform/DesktopJavaBridge.h"

namespace Engine {

class DesktopNotificationManager final : public DesktopJavaClass {
public:
    static constexpr const char* Class = "com.lantora.bev.CorvelNotificationManager";

    struct Reminder {
        std::string title;
        std::string message;
        DateTime due;
    };
    struct Board {
        std::map<std::int32_t, Reminder> pending;
    };

    DesktopNotificationManager();
    const std::string& Name() const override { return name; }
    JavaObjectPtr NewObject(const JavaArgs& args) override;

    // <user data>/notifications.jsonl.
    static std::filesystem::path RecordFile();
    // The stand-in of the bridge in use; nullptr when that is not a desktop bridge or has
    // no such class.
    static DesktopNotificationManager* OnCurrentBridge();

    // Shows and removes the reminders that are due; returns how many were shown. Costs a
    // look at an empty map when nothing is pending.
    int ShowDue();
    const std::map<std::int32_t, Reminder>& Pending() const { return board->pending; }

private:
    std::string name = Class;
    std::shared_ptr<Board> board = std::make_shared<Board>();
};

// Shows the desktop's due reminders once per frame; sits on a persistent object. Does
// nothing where the bridge is not the desktop one.
class DesktopNotificationPump : public Component {
public:
    void Update() override;
    std::string TypeName() const override { return "DesktopNotificationPump"; }
};

}  // namespace Engine
