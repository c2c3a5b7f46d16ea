// The promotion service's answer (PromotionAd::ParseList) for the game's placement.
#include "fuzz/FuzzInput.h"
#include "game/promotion/PromotionAd.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)Game::PromotionAd::ParseList(Fuzz::Text(data, size), "75011255");
    return 0;
}
