// The settings document (settings.json, --settings FILE): loaded, then read the way the
// game reads it, by key and by type.
#include "engine/Settings.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::Settings::LoadFromText(Fuzz::Text(data, size));
    for (const char* key : {"productName", "remoteSettings.url", "time.timeoutSeconds", "ads.fillRate",
                            "ads.videoSeconds", "services.local", "feedback.cipherKey", "publisher.isEurope"}) {
        (void)Engine::Settings::GetString(key);
        (void)Engine::Settings::GetInt(key, 3, 0, 100);
        (void)Engine::Settings::GetNumber(key, 0.5, 0.0, 1.0);
        (void)Engine::Settings::GetBool(key, false);
    }
    Engine::Settings::Clear();
    return 0;
}
