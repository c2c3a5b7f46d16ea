// The pieces of the local publisher services on their own (the HTTP date, the form
// reader), and the standalone `services` program as a person runs it.
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <httplib.h>

#include "services/FormBody.h"
#include "services/HttpDate.h"
#include "support/TempDir.h"

// Calls the date formatter and the form parser directly and compares their results with fixed
// expectations, then starts the real binary as a child process and judges it from outside. Program
// owns that child and the read end of one pipe that carries its output. The serving test depends
// on order: Line() yields the address, HTTP requests go to it, a signal ends the child, and Wait()
// collects the remaining output and the exit code.
extern char** environ;

namespace {

using namespace std::chrono;

TEST(HttpDate, IsRfc1123InUtcWithEnglishNamesWholeSeconds) {
    struct Case {
        sys_days day;
        seconds time;
        milliseconds fraction;
        const char* expected;
    };
    const Case cases[] = {
        {sys_days{2026y / December / 25}, hours{8} + minutes{30}, milliseconds{0}, "Fri, 25 Dec 2026 08:30:00 GMT"},
        {sys_days{1970y / January / 1}, seconds{0}, milliseconds{0}, "Thu, 01 Jan 1970 00:00:00 GMT"},
        {sys_days{2024y / February / 29}, hours{23} + minutes{59} + seconds{59}, milliseconds{999},
         "Thu, 29 Feb 2024 23:59:59 GMT"},
        {sys_days{2000y / March / 1}, hours{12}, milliseconds{500}, "Wed, 01 Mar 2000 12:00:00 GMT"},
        {sys_days{1999y / December / 31}, hours{23} + minutes{59} + seconds{59}, milliseconds{0},
         "Fri, 31 Dec 1999 23:59:59 GMT"},
        // Before 1970 the fraction still goes down to the earlier whole second.
        {sys_days{1969y / December / 31}, hours{23} + minutes{59} + seconds{59}, milliseconds{250},
         "Wed, 31 Dec 1969 23:59:59 GMT"},
        {sys_days{2038y / January / 19}, hours{3} + minutes{14} + seconds{8}, milliseconds{0},
         "Tue, 19 Jan 2038 03:14:08 GMT"},
    };
    for (const auto& c : cases) {
        // The sum keeps milliseconds, so the formatter has to floor them. 1969-12-31 23:59:59 plus
        // 250 ms is -750 ms from the epoch: flooring gives -1 s and the expected text, while
        // truncating toward zero would print 1970.
        EXPECT_EQ(Services::FormatHttpDate(system_clock::time_point(c.day + c.time + c.fraction)), c.expected);
    }
}

TEST(FormBody, DecodesEachFieldInTheOrderSent) {
    // Escapes are decoded exactly once: %252b becomes the text %2b and must not go on to become a
    // plus sign. Hex digits count in either case, and a name without an equals sign gets an empty
    // value.
    const auto form = Services::ParseFormBody("z=1&a=%e2%98%85&m=x+y%20z&empty=&bare&pct=%252b&UP=%2F%2f");
    ASSERT_TRUE(form.error.empty()) << form.error;
    const Services::FormFields expected = {{"z", "1"},          {"a", "\xe2\x98\x85"}, {"m", "x y z"}, {"empty", ""},
                                           {"bare", ""},        {"pct", "%2b"},        {"UP", "//"}};
    EXPECT_EQ(form.fields, expected);
    // This has to be an ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(Services::FindField(form.fields, "m"), nullptr);
    EXPECT_EQ(*Services::FindField(form.fields, "m"), "x y z");
    EXPECT_EQ(Services::FindField(form.fields, "M"), nullptr) << "names compare exactly";

    // The first of two fields of one name is the one found; both are kept.
    const auto twice = Services::ParseFormBody("k=1&k=2");
    EXPECT_EQ(twice.fields.size(), 2u);
    EXPECT_EQ(*Services::FindField(twice.fields, "k"), "1");
}

TEST(FormBody, RefusesWhatNoFormEncoderWrites) {
    // Empty pairs, cut-off or non-hex escapes, an empty name, and raw spaces, control characters
    // or non-ASCII bytes are all errors.
    for (const char* body : {"", "a=1&", "&a=1", "a=%", "a=%4", "a=%g0", "%zz=1", "=1", "a=1 2", "a=\t", "a=\x7f",
                             "a=\xc3\xa9"}) {
        const auto form = Services::ParseFormBody(body);
        EXPECT_FALSE(form.error.empty()) << body;
        // Refusal is all or nothing: "a=1&" starts with a good field, yet no field may be
        // returned.
        EXPECT_TRUE(form.fields.empty()) << body;
    }
    std::string many;
    // Builds f0=1&f1=1 and so on up to f4=1. Five fields meet the limit of 5 exactly and pass;
    // adding g makes six and fails.
    for (int i = 0; i < 5; ++i) many += (i ? "&f" : "f") + std::to_string(i) + "=1";
    EXPECT_TRUE(Services::ParseFormBody(many, 5).error.empty());
    EXPECT_FALSE(Services::ParseFormBody(many + "&g=1", 5).error.empty());
}

// ---------------------------------------------------------------------------------------
// The `services` program.

struct Program {
    // -1 means there is no child to signal or reap.
    pid_t pid = -1;
    int out = -1;  // its stdout and stderr

    // If the pipe or the spawn fails, pid is -1, which the tests assert on before going further.
    // The parent closes its own copy of the write end; otherwise reads would never see end of file
    // after the child exits.
    explicit Program(const std::vector<std::string>& args) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        std::vector<std::string> all = {INKBLOOM_SERVICES_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // These pointers refer into the strings of all, so all must be complete before this loop
        // and stay unchanged until the spawn.
        for (auto& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        out = pipeFds[0];
    }
    // Also covers a failed ASSERT that leaves a test early. SIGKILL cannot be caught, so the wait
    // that follows it ends.
    ~Program() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0) ::close(out);
    }

    // The next line it prints, waiting at most 10 s; empty when none came.
    std::string Line() {
        std::string line;
        char c = 0;
        pollfd ready{out, POLLIN, 0};
        // Reads a single byte at a time so that nothing past the newline is taken from the pipe;
        // the later text stays there for Wait(). At end of file or timeout, a partial line is
        // returned as it is.
        while (::poll(&ready, 1, 10000) == 1 && ::read(out, &c, 1) == 1) {
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }

    // Everything else it prints until it ends, and its exit code (-1: killed or hung).
    int Wait(std::string& rest) {
        // Output is drained before the child is reaped, since a child blocked on a full pipe could
        // not exit.
        char buffer[256];
        pollfd ready{out, POLLIN, 0};
        ssize_t n = 0;
        while (::poll(&ready, 1, 10000) == 1 && (n = ::read(out, buffer, sizeof buffer)) > 0) rest.append(buffer, n);
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return -1;
        // The system may reuse a reaped pid, so forgetting it keeps the destructor from killing an
        // unrelated process.
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST(ServicesProgram, PrintsItsAddressServesAndStopsCleanlyOnEitherEndSignal) {
    for (const int sig : {SIGTERM, SIGINT}) {
        // A fresh folder and process for each signal let both rounds expect log_id 1 and
        // upload-000001.json.
        TempDir dir("inkbloom-services-program");
        const auto document = dir.path() / "pacing.json";
        // The temporary stream closes at the end of this statement, so the document is fully
        // written before the program starts.
        std::ofstream(document) << R"({"GameLevelPoints":[3]})";
        Program program({"--port", "0", "--folder", (dir.path() / "files").string(), "--remote-settings",
                         document.string()});
        ASSERT_GT(program.pid, 0);
        const std::string base = program.Line();
        ASSERT_TRUE(base.starts_with("http://127.0.0.1:")) << base;

        httplib::Client client(base);
        auto time = client.Get("/time");
        ASSERT_TRUE(time);
        EXPECT_EQ(time->status, 200);
        EXPECT_TRUE(time->body.ends_with(" GMT")) << time->body;
        auto settings = client.Get("/remote-settings.json");
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->body, R"({"GameLevelPoints":[3]})");
        auto upload = client.Post("/help_upload/v1", "content=hi&common_code=x", "application/x-www-form-urlencoded");
        ASSERT_TRUE(upload);
        EXPECT_EQ(upload->body, R"({"log_id":"1","error_code":"0","error_msg":""})");
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "files" / "uploads" / "upload-000001.json"));

        ASSERT_EQ(::kill(program.pid, sig), 0);
        std::string rest;
        // A child killed by the signal itself would give -1, so 0 shows that it handled the signal
        // and exited normally.
        EXPECT_EQ(program.Wait(rest), 0) << rest;
        EXPECT_NE(rest.find(sig == SIGINT ? "stopped (SIGINT)" : "stopped (SIGTERM)"), std::string::npos) << rest;
        EXPECT_FALSE(client.Get("/time")) << "nothing listens after it ended";
    }
}

TEST(ServicesProgram, ABadCommandLineOrAFileItCannotReadEndsWithStatusTwo) {
    // Covers an unknown option, a missing value, a port above 65535, trailing letters after
    // digits, and a missing file.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--bogus"}, {"--port"}, {"--port", "70000"}, {"--port", "12ab"}, {"--remote-settings", "/no/such.json"}}) {
        Program program(args);
        ASSERT_GT(program.pid, 0);
        std::string output;
        EXPECT_EQ(program.Wait(output), 2) << args[0];
        EXPECT_NE(output.find("Usage: services"), std::string::npos) << output;
    }
}

}  // namespace
