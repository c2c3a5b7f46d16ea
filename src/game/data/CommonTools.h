// Small helpers used all over the game: colour parsing, the prize shuffle, the shared
// button sound and the "player owns everything" test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Math.h"

namespace Game {

class CommonTools {
public:
    // Eight hexadecimal digits (either case) RRGGBBAA, each byte / 255; characters after
    // the eighth are ignored. Text shorter than eight characters, or with a non-hex
    // character among the first eight, gives opaque white and logs a warning: a wrong
    // colour on screen is easier to spot than a crash, and every shipped value is valid.
    static Engine::Color HexToColor(std::string_view hex);

    // Empty text gives (0, 0, 0, 0); otherwise the text is a hexadecimal integer (digits
    // only, no prefix or sign) passed to IntToColor. Text that is not such a number, or
    // does not fit in 32 bits, throws std::invalid_argument.
    static Engine::Color StringToColor(std::string_view colorStr);

    // 0x??RRGGBB, each byte / 255, alpha 1; the top byte is ignored.
    static Engine::Color IntToColor(int colorInt);

    // A new list holding the input's elements in random order: n times, pick a uniform
    // index into what is left of the input, move that element out and erase it. The
    // input is empty afterwards.
    template <class T>
    static std::vector<T> RandomList(std::vector<T>& list) {
        std::vector<T> result;
        const std::size_t count = list.size();
        result.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::uniform_int_distribution<std::size_t> pick(0, list.size() - 1);
            const std::size_t index = pick(Random());
            result.push_back(std::move(list[index]));
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        }
        return result;
    }
    template <class T>
    static std::vector<T> RandomList(std::vector<T>&& list) {
        return RandomList(list);
    }

    // The weighted draw of the prize tables (the wheel, the score view's offer): a
    // uniform ticket from 0 to the weights' sum - 1, won by the first entry whose running
    // sum passes it. Weights below 1 count as none. The sum is kept in 64 bits and no
    // entry is repeated per ticket, so any int weight in a table is drawn in constant
    // memory. -1 when no weight is positive.
    static int DrawByWeight(const std::vector<int>& weights, std::mt19937& random);
    // The entry that wins a ticket from 0 to the weights' sum - 1; -1 for any other ticket.
    static int IndexForTicket(const std::vector<int>& weights, long long ticket);

    // The game's random engine, one per game context (seeded from the device when the
    // context is made); tests seed it.
    static std::mt19937& Random();
    static void SeedRandom(std::uint32_t seed);

    // Plays the shared "Click" sound through the hook the sound player installs; does
    // nothing while no hook is set.
    static void PlayButtonSound();
    static void SetPlayButtonSoundHook(std::function<void()> hook);

    // Whether the player owns every item of every kind, answered by the hook the item
    // module installs. Without a hook it answers false (so nothing is taken to be
    // complete) and logs a warning, once per hook change.
    static bool IsGetAllItem();
    static void SetIsGetAllItemHook(std::function<bool()> hook);

    // The two hooks, held by the game context.
    struct Hooks {
        std::function<void()> playButtonSound;
        std::function<bool()> isGetAllItem;
        bool warnedNoItemHook = false;
    };
};

}  // namespace Game
