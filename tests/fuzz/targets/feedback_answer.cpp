// The feedback service's answer (RateSystem::FeedbackResult::Parse).
#include "fuzz/FuzzInput.h"
#include "game/services/FeedbackResult.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietLog();
    return 0;
}

// No exception is caught here, so one that escapes Parse ends the run; the parsed result itself is
// dropped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)RateSystem::FeedbackResult::Parse(Fuzz::Text(data, size));
    return 0;
}
