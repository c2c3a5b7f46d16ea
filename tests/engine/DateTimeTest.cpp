/*
 * Checks calendar arithmetic in both directions: parts go in through FromParts and come back as
 * ticks and as single parts. Parts or ticks outside years 1 to 9999 must give an empty result, not
 * a rounded date. The last test replaces the local clock, which is state shared by the whole
 * process, and puts it back.
 */
#include "engine/DateTime.h"

#include <gtest/gtest.h>

namespace {

using Engine::DateTime;

TEST(DateTimeTest, PartsAndTicksAgreeAcrossTheCalendar) {
    struct Case {
        int y, m, d, h, mi, s;
        std::int64_t ticks;
    };
    // MaxTicks is the last tick of the year 9999. FromParts gives the first tick of a second, so
    // the last row steps back by TicksPerSecond - 1.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0},
        {1970, 1, 1, 0, 0, 0, DateTime::UnixEpochTicks},
        {2000, 2, 29, 12, 0, 0, 630'874'224'000'000'000},
        {9999, 12, 31, 23, 59, 59, DateTime::MaxTicks - (DateTime::TicksPerSecond - 1)},
    };
    for (const auto& c : cases) {
        const auto value = DateTime::FromParts(c.y, c.m, c.d, c.h, c.mi, c.s);
        ASSERT_TRUE(value) << c.y;
        EXPECT_EQ(value->Ticks(), c.ticks) << c.y;
        EXPECT_EQ(value->Year(), c.y);
        EXPECT_EQ(value->Month(), c.m);
        EXPECT_EQ(value->Day(), c.d);
        EXPECT_EQ(value->Hour(), c.h);
        EXPECT_EQ(value->Second(), c.s);
    }
    EXPECT_EQ(DateTime::FromParts(2026, 12, 25, 9, 30, 5)->ToIsoText(), "2026-12-25T09:30:05");
    EXPECT_EQ(DateTime::FromParts(2026, 12, 25, 9, 30, 5)->Date(), DateTime::FromParts(2026, 12, 25));
}

TEST(DateTimeTest, ImpossibleDatesAndTicksOutsideTheCalendarAreRefused) {
    EXPECT_FALSE(DateTime::FromParts(1900, 2, 29));
    EXPECT_FALSE(DateTime::FromParts(2026, 4, 31));
    EXPECT_FALSE(DateTime::FromParts(0, 1, 1));
    EXPECT_FALSE(DateTime::FromParts(10000, 1, 1));
    EXPECT_FALSE(DateTime::FromParts(2026, 1, 1, 24, 0, 0));
    EXPECT_FALSE(DateTime::FromParts(2026, 1, 1, 0, 60, 0));
    EXPECT_FALSE(DateTime::FromTicks(-1));
    EXPECT_FALSE(DateTime::FromTicks(DateTime::MaxTicks + 1));
    // Subtraction stops at the calendar's start: 0 less five seconds stays 0.
    EXPECT_EQ(DateTime::FromTicks(0)->AddSeconds(-5).Ticks(), 0);
}

TEST(DateTimeTest, LocalNowCanBePinned) {
    const auto pinned = *DateTime::FromParts(2026, 3, 1, 13, 30, 0);
    DateTime::SetLocalNowOverride(pinned);
    EXPECT_EQ(DateTime::LocalNow(), pinned);
    // The override is static and would outlast this test, so it has to be cleared.
    DateTime::SetLocalNowOverride(std::nullopt);
    EXPECT_GT(DateTime::LocalNow().Year(), 2000);
}

}  // namespace
