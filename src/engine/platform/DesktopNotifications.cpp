/*
 * Keeps scheduled reminders and shows them when their time comes. The objects made by NewObject
 * write into the manager's one board, so a reminder outlives the object that set it, and their
 * calls also go to the record file. Once a frame the pump finds the manager through the current
 * bridge and runs ShowDue, which moves due reminders off the board and then tries to show them.
 * The board lives in memory and is not filled from the record.
 */
#include "engine/platform/DesktopNotifications.h"

#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/DataPaths.h"
#include "engine/Log.h"
#include "engine/platform/DesktopNotifier.h"

namespace Engine {
namespace {

constexpr JavaType S = JavaType::String;

std::string TextOf(const JavaValue& v) {
    const std::string* text = v.AsString();
    return text ? *text : std::string();
}

// Keeps a null text apart from an empty one in the record, while TextOf turns null into empty for
// the reminder.
nlohmann::ordered_json TextOrNull(const JavaValue& v) {
    const std::string* text = v.AsString();
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

// Keys in the order written, so a person reads the method first.
void Record(nlohmann::ordered_json line) {
    line["time"] = DateTime::LocalNow().ToIsoText();
    // Invalid UTF-8 is replaced instead of making dump throw, and the -1 indent keeps the object
    // on one line.
    const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    const auto file = DesktopNotificationManager::RecordFile();
    std::FILE* out = std::fopen(file.c_str(), "ab");
    if (!out) {
        Log::Warning("Notification record cannot be opened: " + file.string());
        return;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
    // fclose stands first in the condition so that the file is closed even when the write has
    // failed.
    if (std::fclose(out) != 0 || !written) Log::Warning("Notification record cannot be written: " + file.string());
}

// One object of the class: what it is told goes to the class's shared board.
class NotificationObject final : public DesktopJavaObject {
public:
    explicit NotificationObject(std::shared_ptr<DesktopNotificationManager::Board> shared)
        : DesktopJavaObject(DesktopNotificationManager::Class), board(std::move(shared)) {
        methods.push_back({"SetNotification", {S, S, JavaType::Int, JavaType::Long, S}, JavaType::Void,
                           [this](const JavaArgs& a) {
                               const std::int32_t id = a[2].AsInt();
                               const std::int64_t delay = a[3].AsLong();
                               // The delay is in seconds: 185400 is 51.5 hours, so a call at 10:00
                               // falls due two days later at 13:30.
                               const DateTime due = DateTime::LocalNow().AddSeconds(delay);
                               // The board is updated before the record, so a record that cannot
                               // be written costs a warning but not the reminder.
                               board->pending[id] = {TextOf(a[0]), TextOf(a[4]), due};
                               Record({{"method", "SetNotification"},
                                       {"title", TextOrNull(a[0])},
                                       {"activityClass", TextOrNull(a[1])},
                                       {"id", id},
                                       {"delay", delay},
                                       {"message", TextOrNull(a[4])},
                                       {"due", due.ToIsoText()}});
                               return JavaValue();
                           }});
        methods.push_back({"CancelAll", {}, JavaType::Void, [this](const JavaArgs&) {
                               board->pending.clear();
                               Record({{"method", "CancelAll"}});
                               return JavaValue();
                           }});
    }

private:
    std::shared_ptr<DesktopNotificationManager::Board> board;
};

}  // namespace

DesktopNotificationManager::DesktopNotificationManager() = default;

JavaObjectPtr DesktopNotificationManager::NewObject(const JavaArgs& args) {
    if (!args.empty()) return DesktopJavaClass::NewObject(args);
    return std::make_shared<NotificationObject>(board);
}

std::filesystem::path DesktopNotificationManager::RecordFile() {
    return DataPaths::UserDataDir() / "notifications.jsonl";
}

DesktopNotificationManager* DesktopNotificationManager::OnCurrentBridge() {
    auto* desktop = dynamic_cast<DesktopJavaBridge*>(JavaBridge::Current().get());
    return desktop ? dynamic_cast<DesktopNotificationManager*>(desktop->FindClass(Class)) : nullptr;
}

int DesktopNotificationManager::ShowDue() {
    if (board->pending.empty()) return 0;
    const DateTime now = DateTime::LocalNow();
    // Due reminders leave the board before the first one is shown. They come in id order, not by
    // due time: id 1 due at 10:05 precedes id 2 due at 10:00 when both are found together.
    std::vector<std::pair<std::int32_t, Reminder>> due;
    for (auto it = board->pending.begin(); it != board->pending.end();) {
        if (it->second.due <= now) {
            due.emplace_back(it->first, std::move(it->second));
            it = board->pending.erase(it);
        } else {
            ++it;
        }
    }
    int shown = 0;
    for (const auto& [id, reminder] : due) {
        // The title names the app, as the phone shows it above the text.
        if (ShowDesktopNotification(reminder.title, reminder.title, reminder.message)) {
            Log::Info("Desktop notification shown: reminder " + std::to_string(id));
            ++shown;
        }
    }
    return shown;
}

void DesktopNotificationPump::Update() {
    // Looked up anew each frame, so a bridge that has been replaced is not used through an old
    // pointer.
    if (DesktopNotificationManager* notifications = DesktopNotificationManager::OnCurrentBridge()) {
        notifications->ShowDue();
    }
}

}  // namespace Engine
