// services: the local publisher services on their own, for trying the game's online
// features by hand (./play --services local starts the same server inside the game).
//
//     services [--port N] [--folder DIR] [--remote-settings FILE]
//
// Prints its base address on the first line, serves until SIGINT or SIGTERM, then stops
// cleanly and exits 0.
#include <csignal>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "services/PublisherServices.h"

namespace {

constexpr const char* kUsage =
    "Usage: services [--port N] [--folder DIR] [--remote-settings FILE]\n"
    "  --port N                 port on 127.0.0.1 (default 0: a free one)\n"
    "  --folder DIR             where uploads and the request record go (default: local-services)\n"
    "  --remote-settings FILE   serve this document instead of the shipped one\n";

int Bad(const std::string& message) {
    std::fprintf(stderr, "services: %s\n%s", message.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::filesystem::path folder = "local-services";
    Services::ServicesConfig config;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg != "--port" && arg != "--folder" && arg != "--remote-settings") return Bad("unknown option " + std::string(arg));
        if (i + 1 >= argc) return Bad("option " + std::string(arg) + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--port") {
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
                return Bad("bad port " + value);
            }
        } else if (arg == "--folder") {
            if (value.empty()) return Bad("--folder needs a folder");
            folder = value;
        } else {
            std::ifstream in(value, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            if (!in || text.str().empty()) return Bad("cannot read " + value);
            config.remoteSettingsDocument = text.str();
        }
    }

    // Blocked before any thread starts, so every thread inherits it and the signal waits
    // for sigwait below.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    Services::PublisherServices services(config);
    const std::string base = services.Start(folder, port);
    if (base.empty()) {
        std::fprintf(stderr, "services: %s\n", services.LastError().c_str());
        return 1;
    }
    std::printf("%s\n", base.c_str());
    std::printf("  GET  %s%s\n  POST %s%s (uploads in %s)\n  GET  %s%s\n", base.c_str(),
                Services::PublisherServices::kTimePath, base.c_str(), Services::PublisherServices::kUploadPath,
                services.UploadsFolder().c_str(), base.c_str(), Services::PublisherServices::kRemoteSettingsPath);
    std::fflush(stdout);

    int received = 0;
    sigwait(&endSignals, &received);
    services.Stop();
    std::printf("stopped (%s)\n", received == SIGINT ? "SIGINT" : "SIGTERM");
    return 0;
}
