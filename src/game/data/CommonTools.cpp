/*
 * Turns colour text and packed integers into colours, makes weighted draws and forwards the button
 * sound and the ownership test to hooks. StringToColor parses its text and leaves the unpacking to
 * IntToColor, while DrawByWeight picks a ticket that IndexForTicket maps to an entry. The random
 * engine and the hooks belong to the current game context, so a change of context changes both.
 */
#include "game/data/CommonTools.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "engine/Log.h"
#include "game/core/GameContext.h"

namespace Game {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

CommonTools::Hooks& GetHooks() { return GameContext::Current().commonToolsHooks; }

}  // namespace

Engine::Color CommonTools::HexToColor(std::string_view hex) {
    float channels[4] = {};
    bool valid = hex.size() >= 8;
    for (int i = 0; valid && i < 4; ++i) {
        const int high = HexDigit(hex[2 * i]);
        const int low = HexDigit(hex[2 * i + 1]);
        // A bad digit ends the loop through its condition, and the channel computed from -1 on
        // this pass is dropped because white is returned instead. For a good pair such as "80", 8
        // * 16 + 0 = 128 gives about 0.502.
        valid = high >= 0 && low >= 0;
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    if (!valid) {
        Engine::Log::Warning("HexToColor: \"" + std::string(hex) + "\" is not eight hex digits, using white");
        return Engine::Color::White();
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

Engine::Color CommonTools::StringToColor(std::string_view colorStr) {
    if (colorStr.empty()) return Engine::Color::Clear();
    std::uint64_t value = 0;
    const char* end = colorStr.data() + colorStr.size();
    const auto [ptr, ec] = std::from_chars(colorStr.data(), end, value, 16);
    // Parsing stops at the first non-hex character, so ptr must reach the end: "12G" yields 0x12
    // but is refused. The 64-bit value lets "100000000" parse and then fail the range test.
    if (ec != std::errc() || ptr != end || value > 0xFFFFFFFFull) {
        throw std::invalid_argument("StringToColor: \"" + std::string(colorStr) +
                                    "\" is not a 32-bit hexadecimal number");
    }
    return IntToColor(static_cast<int>(static_cast<std::uint32_t>(value)));
}

Engine::Color CommonTools::IntToColor(int colorInt) {
    const auto bits = static_cast<std::uint32_t>(colorInt);
    return {static_cast<float>((bits >> 16) & 0xFFu) / 255.0f, static_cast<float>((bits >> 8) & 0xFFu) / 255.0f,
            static_cast<float>(bits & 0xFFu) / 255.0f, 1.0f};
}

int CommonTools::DrawByWeight(const std::vector<int>& weights, std::mt19937& random) {
    long long total = 0;
    for (int w : weights) total += w > 0 ? w : 0;
    if (total <= 0) return -1;  // nothing to draw from: no empty range is asked for
    std::uniform_int_distribution<long long> ticket(0, total - 1);
    return IndexForTicket(weights, ticket(random));
}

// With weights {2, 0, 3} the running sums are 2, 2 and 5: tickets 0 and 1 give index 0, tickets 2
// to 4 give index 2, and ticket 5 gives -1. The zero weight cannot win because it does not raise
// the sum.
int CommonTools::IndexForTicket(const std::vector<int>& weights, long long ticket) {
    if (ticket < 0) return -1;
    long long sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        sum += weights[i] > 0 ? weights[i] : 0;
        if (sum > ticket) return static_cast<int>(i);
    }
    return -1;
}

std::mt19937& CommonTools::Random() { return GameContext::Current().random; }

void CommonTools::SeedRandom(std::uint32_t seed) { Random().seed(seed); }

void CommonTools::PlayButtonSound() {
    if (GetHooks().playButtonSound) GetHooks().playButtonSound();
}

void CommonTools::SetPlayButtonSoundHook(std::function<void()> hook) { GetHooks().playButtonSound = std::move(hook); }

bool CommonTools::IsGetAllItem() {
    CommonTools::Hooks& hooks = GetHooks();
    if (hooks.isGetAllItem) return hooks.isGetAllItem();
    if (!hooks.warnedNoItemHook) {
        hooks.warnedNoItemHook = true;
        Engine::Log::Warning("IsGetAllItem: the item module is not ready, answering false");
    }
    return false;
}

void CommonTools::SetIsGetAllItemHook(std::function<bool()> hook) {
    CommonTools::Hooks& hooks = GetHooks();
    hooks.isGetAllItem = std::move(hook);
    hooks.warnedNoItemHook = false;
}

}  // namespace Game
