/*
 * Checks the stateless colour and weight helpers with tables of inputs and results, and the
 * shuffle and hook helpers through the state they keep. Colour parsing has two different failure
 * rules: one parser returns white and logs a warning, the other throws. The shuffle draws from a
 * shared generator, so tests seed it first to get repeatable orders. Weighted drawing is split
 * into a ticket lookup, tested exactly, and a random draw, tested by which entries can come out.
 * Hooks are tried before and after one is installed.
 */
#include "game/data/CommonTools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace Game {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

// Collects warnings while it lives.
class WarningCatcher {
public:
    // The listener captures this, so the catcher has to stay where it was built until its
    // destructor removes the listener. Only lines at warning level are kept.
    WarningCatcher() {
        id = Engine::Log::AddListener([this](Engine::LogLevel level, const std::string& line) {
            if (level == Engine::LogLevel::Warning) lines.push_back(line);
        });
    }
    ~WarningCatcher() { Engine::Log::RemoveListener(id); }
    std::vector<std::string> lines;

private:
    int id = 0;
};

// Compares channel by channel with float tolerance, since the expected values are quotients such
// as 128/255. The label names the table row that failed.
void ExpectColor(const Engine::Color& actual, const Engine::Color& expected, const std::string& label) {
    EXPECT_FLOAT_EQ(actual.r, expected.r) << label;
    EXPECT_FLOAT_EQ(actual.g, expected.g) << label;
    EXPECT_FLOAT_EQ(actual.b, expected.b) << label;
    EXPECT_FLOAT_EQ(actual.a, expected.a) << label;
}

TEST(CommonToolsHexToColor, ReadsRedGreenBlueAlphaBytesInEitherCase) {
    struct Case {
        const char* hex;
        Engine::Color expected;
    };
    // Two hex digits make one channel, divided by 255: in 12abCDef red is 0x12 = 18, giving
    // 18/255, and the last pair is alpha. Valid text must not log a warning, even with trailing
    // characters.
    const std::vector<Case> cases = {
        {"FF000080", {1.0f, 0.0f, 0.0f, 128.0f / 255.0f}},
        {"ff000080", {1.0f, 0.0f, 0.0f, 128.0f / 255.0f}},
        {"00000000", {0.0f, 0.0f, 0.0f, 0.0f}},
        {"FFFFFFFF", {1.0f, 1.0f, 1.0f, 1.0f}},
        {"12abCDef", {0x12 / 255.0f, 0xAB / 255.0f, 0xCD / 255.0f, 0xEF / 255.0f}},
        {"3A7FD2FFextra", {0x3A / 255.0f, 0x7F / 255.0f, 0xD2 / 255.0f, 1.0f}},  // past the eighth: ignored
    };
    WarningCatcher warnings;
    for (const Case& c : cases) ExpectColor(CommonTools::HexToColor(c.hex), c.expected, c.hex);
    EXPECT_THAT(warnings.lines, IsEmpty());
}

TEST(CommonToolsHexToColor, ShortOrNonHexTextGivesWhiteAndAWarning) {
    // Covers empty text, six and seven digits, a non-hex letter, a space inside, and a leading #
    // that fills one of the eight places. A fresh catcher per input shows that each one warns
    // exactly once.
    for (const char* bad : {"", "FF0000", "FF00008", "GG000080", "FF 00080", "#FF00008"}) {
        WarningCatcher warnings;
        ExpectColor(CommonTools::HexToColor(bad), Engine::Color::White(), bad);
        ASSERT_EQ(warnings.lines.size(), 1u) << bad;
        EXPECT_THAT(warnings.lines[0], HasSubstr("HexToColor")) << bad;
    }
}

TEST(CommonToolsStringToColor, ReadsAHexIntegerAsRgbWithFullAlpha) {
    struct Case {
        const char* text;
        Engine::Color expected;
    };
    // The text is one number, not pairs of digits, so "ff" sets only the lowest byte and gives
    // blue. Empty text gives transparent black, while "0" gives opaque black.
    const std::vector<Case> cases = {
        {"7E7E7E", {126.0f / 255.0f, 126.0f / 255.0f, 126.0f / 255.0f, 1.0f}},
        {"", {0.0f, 0.0f, 0.0f, 0.0f}},
        {"ff", {0.0f, 0.0f, 1.0f, 1.0f}},
        {"0", {0.0f, 0.0f, 0.0f, 1.0f}},
        {"FF0000", {1.0f, 0.0f, 0.0f, 1.0f}},
        {"80FF8000", {1.0f, 0.5019608f, 0.0f, 1.0f}},  // top byte ignored
        {"FFFFFFFF", {1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) ExpectColor(CommonTools::StringToColor(c.text), c.expected, c.text);
}

TEST(CommonToolsStringToColor, TextThatIsNotAHexNumberIsAnError) {
    // Prefixes, signs and leading spaces, which common library parsers accept, are refused here.
    // 1FFFFFFFF has nine digits and does not fit in 32 bits.
    for (const char* bad : {"0x7E7E7E", "#7E7E7E", "7E7E7G", " 7E", "-1", "1FFFFFFFF", "+7E"}) {
        EXPECT_THROW(CommonTools::StringToColor(bad), std::invalid_argument) << bad;
    }
}

TEST(CommonToolsIntToColor, TakesBits16To23And8To15And0To7) {
    ExpectColor(CommonTools::IntToColor(0x00336699), {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f}, "0x336699");
    // -1 has every bit set, so the three colour bytes read 255. Alpha does not come from the
    // number: the next case has a zero colour and is still opaque.
    ExpectColor(CommonTools::IntToColor(-1), {1.0f, 1.0f, 1.0f, 1.0f}, "-1");
    ExpectColor(CommonTools::IntToColor(0x7F000000), {0.0f, 0.0f, 0.0f, 1.0f}, "top byte only");
}

TEST(CommonToolsRandomList, KeepsEveryElementOnceAndEmptiesTheInput) {
    CommonTools::SeedRandom(1234);
    std::vector<int> input;
    // The multiples of seven from 0 to 49 become 7, so that value occurs eight times and a shuffle
    // that drops duplicates would fail.
    for (int i = 0; i < 50; ++i) input.push_back(i % 7 == 0 ? 7 : i);  // some duplicates
    const std::vector<int> original = input;

    // The input is emptied by the call, which is why a copy was kept for the comparison.
    const std::vector<int> result = CommonTools::RandomList(input);
    EXPECT_THAT(input, IsEmpty());
    EXPECT_THAT(result, UnorderedElementsAreArray(original));
    EXPECT_NE(result, original) << "50 elements came back in their order";
}

TEST(CommonToolsRandomList, SameSeedSameOrderAndMoveOnlyElements) {
    CommonTools::SeedRandom(99);
    const std::vector<int> first = CommonTools::RandomList(std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8});
    CommonTools::SeedRandom(99);
    const std::vector<int> second = CommonTools::RandomList(std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(first, second);

    std::vector<std::unique_ptr<int>> owned;
    // A unique_ptr cannot be copied, so this compiles and passes only if the elements are moved
    // from the input to the result.
    for (int i = 0; i < 4; ++i) owned.push_back(std::make_unique<int>(i));
    std::vector<std::unique_ptr<int>> shuffled = CommonTools::RandomList(owned);
    EXPECT_THAT(owned, IsEmpty());
    std::vector<int> values;
    for (const auto& p : shuffled) values.push_back(*p);
    EXPECT_THAT(values, UnorderedElementsAreArray({0, 1, 2, 3}));

    std::vector<int> none;
    EXPECT_THAT(CommonTools::RandomList(none), IsEmpty());
}

TEST(CommonToolsDrawByWeight, TicketsGoToTheFirstEntryWhoseRunningWeightPassesThemBeyond32Bits) {
    constexpr int Most = std::numeric_limits<int>::max();
    // Zero and negative weights get no tickets. The running sums are Most, Most, Most, 2*Most and
    // 2*Most + 1, so ticket Most is the first that index 3 wins, and the sum needs more than an
    // int.
    const std::vector<int> weights = {Most, 0, -3, Most, 1};
    struct Case {
        long long ticket;
        int index;
    };
    const Case cases[] = {
        {0, 0}, {Most - 1LL, 0}, {Most, 3}, {2LL * Most - 1, 3}, {2LL * Most, 4},  // the last ticket
        {2LL * Most + 1, -1}, {-1, -1},                                          // no such ticket
    };
    for (const Case& c : cases) EXPECT_EQ(CommonTools::IndexForTicket(weights, c.ticket), c.index) << "ticket " << c.ticket;
    std::mt19937 random(5u);
    for (int i = 0; i < 200; ++i) {
        const int drawn = CommonTools::DrawByWeight(weights, random);
        // Indices 1 and 2 hold no tickets and must not be drawn. Index 4 has a single ticket among
        // more than four billion, so it is allowed but not required.
        ASSERT_TRUE(drawn == 0 || drawn == 3 || drawn == 4) << drawn;
    }
    // With no positive weight there is no ticket to draw, and the answer is -1, not an index.
    for (const std::vector<int>& none : {std::vector<int>{}, std::vector<int>{0, -1}}) {
        EXPECT_EQ(CommonTools::DrawByWeight(none, random), -1);
    }
}

TEST(CommonToolsRandomList, EveryPositionIsReachable) {
    // Each element must be able to land first; a picker that ignores the last index
    // (an off-by-one in the range) would never put 3 first.
    CommonTools::SeedRandom(7);
    std::vector<int> firsts(4, 0);
    for (int round = 0; round < 400; ++round) {
        ++firsts[static_cast<std::size_t>(CommonTools::RandomList(std::vector<int>{0, 1, 2, 3}).front())];
    }
    // 400 rounds over four elements give about 100 firsts each. The limit of 50 leaves room for
    // chance, and the seed makes the outcome repeatable.
    for (int count : firsts) EXPECT_GT(count, 50);
}

// Each test's game context starts without hooks.
TEST(CommonToolsHooks, ButtonSoundGoesThroughItsHook) {
    CommonTools::PlayButtonSound();  // no hook: nothing happens

    int clicks = 0;
    CommonTools::SetPlayButtonSoundHook([&] { ++clicks; });
    CommonTools::PlayButtonSound();
    CommonTools::PlayButtonSound();
    EXPECT_EQ(clicks, 2);
}

TEST(CommonToolsHooks, AllItemsAnswerComesFromItsHookElseFalseWithOneWarning) {
    {
        WarningCatcher warnings;
        EXPECT_FALSE(CommonTools::IsGetAllItem());
        EXPECT_FALSE(CommonTools::IsGetAllItem());
        // The second call gives the same answer silently, so a caller that asks often does not
        // fill the log.
        ASSERT_EQ(warnings.lines.size(), 1u);
        EXPECT_THAT(warnings.lines[0], HasSubstr("IsGetAllItem"));
    }

    bool owned = true;
    // The hook reads the variable by reference, so changing it shows that the answer is asked for
    // anew on each call and not remembered.
    CommonTools::SetIsGetAllItemHook([&] { return owned; });
    EXPECT_TRUE(CommonTools::IsGetAllItem());
    owned = false;
    EXPECT_FALSE(CommonTools::IsGetAllItem());
}

}  // namespace
}  // namespace Game
