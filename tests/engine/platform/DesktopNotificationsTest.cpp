// The desktop notification plug-in: what every call records in the user data folder,
// the board of pending reminders, and the real desktop notification once one falls due
// (libnotify, answered here by a notification service of our own on a private session
// bus), or one info line when the desktop has no bus.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/DataPaths.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/platform/DesktopJavaBridge.h"
#include "engine/platform/DesktopNotifications.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

using namespace Engine;

namespace {

DateTime At(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    return *DateTime::FromParts(year, month, day, hour, minute, second);
}

// An environment variable set for one scope, and put back as it was after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (previous) setenv(name, previous->c_str(), 1);
        else unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

// A private session bus: dbus-daemon on a socket in a temporary folder, ended with the
// test (and with this process, should the test not get that far).
class PrivateBus {
public:
    explicit PrivateBus(const std::filesystem::path& folder) {
        const auto config = folder / "bus.conf";
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type>\n"
                                 "<listen>unix:path="
                              << (folder / "bus").string()
                              << "</listen><auth>EXTERNAL</auth>\n"
                                 "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        int out[2];
        if (pipe(out) != 0) return;
        const std::string configArg = "--config-file=" + config.string();
        const std::string errorFile = (folder / "bus.log").string();
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // Its complaints (no raised file limit in a container) go to a file of the test.
            const int errors = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (errors >= 0) dup2(errors, STDERR_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execlp("dbus-daemon", "dbus-daemon", configArg.c_str(), "--nofork", "--print-address=1",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        // The daemon prints its address once it listens.
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') address += c;
        close(out[0]);
    }
    ~PrivateBus() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& Address() const { return address; }

private:
    pid_t pid = -1;
    std::string address;
};

// The desktop's notification service as far as libnotify needs it: owns
// org.freedesktop.Notifications on the bus and records every Notify call. Answers on a
// thread of its own, since the game's call waits for the answer.
class NotificationService {
public:
    struct Received {
        std::string appName, summary, body;
    };

    explicit NotificationService(const std::string& address)
        : context(g_main_context_new()), loop(g_main_loop_new(context, FALSE)) {
        std::promise<std::string> ready;
        auto started = ready.get_future();
        thread = std::thread([this, address, &ready] { Serve(address, ready); });
        problem = started.get();
    }
    ~NotificationService() {
        g_main_loop_quit(loop);
        thread.join();
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }
    NotificationService(const NotificationService&) = delete;
    NotificationService& operator=(const NotificationService&) = delete;

    // Empty when the service owns its name on the bus.
    const std::string& Problem() const { return problem; }
    std::vector<Received> Calls() const {
        std::lock_guard lock(mutex);
        return calls;
    }

private:
    static constexpr const char* Interface =
        "<node><interface name='org.freedesktop.Notifications'>"
        "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
        "<arg type='u' direction='out'/></method>"
        "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
        "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
        "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
        "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
        "</interface></node>";

    static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
        auto* service = static_cast<NotificationService*>(self);
        const std::string name = method;
        if (name == "Notify") {
            const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
            guint32 replaces = 0;
            g_variant_get_child(parameters, 0, "&s", &app);
            g_variant_get_child(parameters, 1, "u", &replaces);
            g_variant_get_child(parameters, 2, "&s", &icon);
            g_variant_get_child(parameters, 3, "&s", &summary);
            g_variant_get_child(parameters, 4, "&s", &body);
            guint32 id = 0;
            {
                std::lock_guard lock(service->mutex);
                service->calls.push_back({app, summary, body});
                id = static_cast<guint32>(service->calls.size());
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
        } else if (name == "GetCapabilities") {
            const gchar* caps[] = {"body", nullptr};
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
        } else if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "test", "inkbloom", "1", "1.2"));
        } else {
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }

    void Serve(const std::string& address, std::promise<std::string>& ready) {
        g_main_context_push_thread_default(context);
        GError* error = nullptr;
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        GDBusNodeInfo* node = connection ? g_dbus_node_info_new_for_xml(Interface, &error) : nullptr;
        GDBusInterfaceVTable vtable{};
        vtable.method_call = &NotificationService::OnCall;
        const guint registration =
            node ? g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications",
                                                     node->interfaces[0], &vtable, this, nullptr, &error)
                 : 0;
        GVariant* owner =
            registration ? g_dbus_connection_call_sync(
                               connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                               G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error)
                         : nullptr;
        guint32 reply = 0;
        if (owner) {
            g_variant_get(owner, "(u)", &reply);
            g_variant_unref(owner);
        }
        const bool serving = reply == 1;  // the primary owner of the name
        ready.set_value(serving ? "" : error ? error->message : "the service name was not given to the listener");
        g_clear_error(&error);
        if (serving) g_main_loop_run(loop);
        if (registration) g_dbus_connection_unregister_object(connection, registration);
        if (node) g_dbus_node_info_unref(node);
        if (connection) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        g_main_context_pop_thread_default(context);
    }

    GMainContext* context;
    GMainLoop* loop;
    std::thread thread;
    std::string problem;
    mutable std::mutex mutex;
    std::vector<Received> calls;
};

class DesktopNotifications : public TestSupport::SceneFixture {
protected:
    DesktopNotifications() {
        DataPaths::SetUserDataDir(dir.path());
        DateTime::SetLocalNowOverride(At(2026, 12, 25, 10));
        JavaBridge::Set(bridge);
        scene.CreateGameObject("Notifications")->AddComponent<DesktopNotificationPump>();
    }
    ~DesktopNotifications() override {
        JavaBridge::Set(nullptr);
        DataPaths::SetUserDataDir({});
    }

    JavaObjectPtr Manager() { return bridge->NewObject(DesktopNotificationManager::Class, {}); }
    void Schedule(int id, std::int64_t delay, const std::string& message, const std::string& title = "Inkbloom") {
        bridge->Call(Manager(), "SetNotification", JavaType::Void,
                     {JavaValue::String(title), JavaValue::String("com.qv.dribbleo.CorvelPlayerActivity"),
                      JavaValue::Int(id), JavaValue::Long(delay), JavaValue::String(message)});
    }
    void CancelAll() { bridge->Call(Manager(), "CancelAll", JavaType::Void, {}); }
    DesktopNotificationManager& Board() {
        auto* board = dynamic_cast<DesktopNotificationManager*>(bridge->FindClass(DesktopNotificationManager::Class));
        EXPECT_NE(board, nullptr);
        return *board;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::ifstream in(DesktopNotificationManager::RecordFile());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    TempDir dir{"inkbloom-notifications-test"};
    std::shared_ptr<DesktopJavaBridge> bridge = MakeDesktopJavaBridge();
};

// Every call is one line with its local time, a schedule also with its due time; the
// board keeps one reminder per id, the newest, until CancelAll.
TEST_F(DesktopNotifications, EveryCallIsOneLineAndTheBoardKeepsTheNewestPerId) {
    Schedule(1, 185400, "Your little flower is withered, come and meet her.");
    DateTime::SetLocalNowOverride(At(2026, 12, 25, 10, 0, 30));
    Schedule(1, 60, "again");
    Schedule(2, 3600, "Sua florinha está murchando, vai reguear agora.", "Blüte");
    ASSERT_EQ(Board().Pending().size(), 2u);
    EXPECT_EQ(Board().Pending().at(1).message, "again");
    EXPECT_EQ(Board().Pending().at(1).due, At(2026, 12, 25, 10, 1, 30));
    EXPECT_EQ(Board().Pending().at(2).title, "Blüte");
    CancelAll();
    EXPECT_TRUE(Board().Pending().empty());

    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           R"({"method":"SetNotification","title":"Inkbloom","activityClass":"com.qv.dribbleo.CorvelPlayerActivity","id":1,"delay":185400,"message":"Your little flower is withered, come and meet her.","due":"2026-12-27T13:30:00","time":"2026-12-25T10:00:00"})",
                           R"({"method":"SetNotification","title":"Inkbloom","activityClass":"com.qv.dribbleo.CorvelPlayerActivity","id":1,"delay":60,"message":"again","due":"2026-12-25T10:01:30","time":"2026-12-25T10:00:30"})",
                           R"({"method":"SetNotification","title":"Blüte","activityClass":"com.qv.dribbleo.CorvelPlayerActivity","id":2,"delay":3600,"message":"Sua florinha está murchando, vai reguear agora.","due":"2026-12-25T11:00:30","time":"2026-12-25T10:00:30"})",
                           R"({"method":"CancelAll","time":"2026-12-25T10:00:30"})",
                       }));
}

// The class has exactly the Java plug-in's signatures: a delay passed as an int, a
// missing argument or a constructor argument is the bridge's NoSuchMethodError.
TEST_F(DesktopNotifications, OnlyThePlugInsSignaturesAreAnswered) {
    const JavaValue title = JavaValue::String("t"), activity = JavaValue::String("a"), text = JavaValue::String("m");
    EXPECT_THROW(bridge->Call(Manager(), "SetNotification", JavaType::Void,
                              {title, activity, JavaValue::Int(1), JavaValue::Int(60), text}),
                 JavaBridgeError);
    EXPECT_THROW(bridge->Call(Manager(), "SetNotification", JavaType::Void,
                              {title, activity, JavaValue::Int(1), JavaValue::Long(60)}),
                 JavaBridgeError);
    EXPECT_THROW(bridge->Call(Manager(), "CancelAll", JavaType::Boolean, {}), JavaBridgeError);
    EXPECT_THROW(bridge->NewObject(DesktopNotificationManager::Class, {JavaValue::Int(1)}), JavaBridgeError);
    EXPECT_TRUE(Board().Pending().empty());
    EXPECT_TRUE(Lines().empty());
}

// The real path: once due, the reminder reaches the desktop's notification service
// through libnotify on the session bus, exactly once, with the game's title and text;
// not a second earlier; a cancelled or replaced one never arrives.
TEST_F(DesktopNotifications, ADueReminderReachesTheNotificationServiceOnce) {
    PrivateBus bus(dir.path());
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    NotificationService service(bus.Address());
    ASSERT_EQ(service.Problem(), "");
    TestSupport::LogCatcher log;

    // Cancelled: never shown, however late it gets.
    Schedule(1, 30, "cancelled text");
    CancelAll();
    // Replaced: only the second text for id 1.
    Schedule(1, 60, "first text");
    Schedule(1, 120, "Your little flower is withered, come and meet her.");
    DateTime::SetLocalNowOverride(At(2026, 12, 25, 10, 1, 59));
    StepFrames(3);
    EXPECT_TRUE(service.Calls().empty());
    EXPECT_EQ(Board().Pending().size(), 1u);

    DateTime::SetLocalNowOverride(At(2026, 12, 25, 10, 2, 0));
    StepFrames(3);
    const auto calls = service.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].summary, "Inkbloom");
    EXPECT_EQ(calls[0].body, "Your little flower is withered, come and meet her.");
    EXPECT_EQ(calls[0].appName, "Inkbloom");
    EXPECT_TRUE(Board().Pending().empty());
    EXPECT_TRUE(log.Contains("Desktop notification shown: reminder 1"));

    // A later schedule is shown in its turn; nothing of the cancelled one comes with it.
    Schedule(2, 10, "Sua florinha está murchando, vai reguear agora.");
    DateTime::SetLocalNowOverride(At(2026, 12, 26, 0, 0, 0));
    StepFrames(2);
    const auto after = service.Calls();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].body, "Sua florinha está murchando, vai reguear agora.");
    for (const auto& call : after) EXPECT_NE(call.body, "cancelled text");
}

// A desktop without a session bus, or with one where no notification service answers:
// the due reminder costs one info line and leaves the board (it is not retried every
// frame); no warning, no error, the frames go on.
struct Desktop {
    const char* name;
    bool bus;
    const char* line;
};

class DesktopWithoutNotifications : public DesktopNotifications, public ::testing::WithParamInterface<Desktop> {};

TEST_P(DesktopWithoutNotifications, OneInfoLineAndNothingElse) {
    std::optional<PrivateBus> bus;
    if (GetParam().bus) {
        bus.emplace(dir.path());
        ASSERT_FALSE(bus->Address().empty()) << "dbus-daemon did not start";
    }
    ScopedEnv session("DBUS_SESSION_BUS_ADDRESS",
                      bus ? bus->Address() : "unix:path=" + (dir.path() / "no-bus-here").string());
    std::vector<std::pair<LogLevel, std::string>> lines;
    const int listener = Log::AddListener([&lines](LogLevel level, const std::string& line) {
        lines.emplace_back(level, line);
    });
    Schedule(1, 5, "Your little flower is withered, come and meet her.");
    DateTime::SetLocalNowOverride(At(2026, 12, 25, 10, 0, 5));
    StepFrames(5);
    Log::RemoveListener(listener);

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, LogLevel::Info);
    EXPECT_EQ(lines[0].second, GetParam().line);
    EXPECT_TRUE(Board().Pending().empty());
    EXPECT_EQ(Lines().size(), 1u) << "only the schedule is recorded";
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, DesktopWithoutNotifications,
    ::testing::Values(Desktop{"NoSessionBus", false, "Desktop notification not shown: no session bus"},
                      Desktop{"NoServiceOnTheBus", true,
                              "Desktop notification not shown: no notification service on the session bus"}),
    [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

}  // namespace
