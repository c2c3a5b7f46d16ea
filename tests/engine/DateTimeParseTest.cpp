// The date-time reader: every accepted form, texts it must refuse (hostile ones among
// them), the length cap, and round trips of many dates through each written form.
#include "engine/DateTimeParse.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>

namespace {

using Engine::DateTime;
using Engine::ParseDateTime;

// One text and the fields it must give. The text is a std::string so that length and content reach
// the parser unchanged.
struct Accepted {
    const char* name;
    std::string text;
    int year, month, day, hour, minute, second;
    // Counted in ticks of 100 nanoseconds, ten million to the second: ".5" is 5'000'000 and ".123"
    // is 1'230'000.
    std::int64_t fraction = 0;
    // GoogleTest finds this by argument-dependent lookup and shows the case name in place of a
    // dump of the struct's bytes.
    friend void PrintTo(const Accepted& c, std::ostream* out) { *out << c.name; }
};

class DateTimeParseAccepts : public ::testing::TestWithParam<Accepted> {};

TEST_P(DateTimeParseAccepts, ReadsTheWallClockFieldsAsWritten) {
    const auto& c = GetParam();
    const auto parsed = ParseDateTime(c.text);
    ASSERT_TRUE(parsed) << "refused: \"" << c.text << "\"";
    // Built from numbers, not from text, so a mistake in the parser cannot also slip into the
    // expected value.
    const auto expected = DateTime::FromParts(c.year, c.month, c.day, c.hour, c.minute, c.second, c.fraction);
    ASSERT_TRUE(expected);
    EXPECT_EQ(parsed->ToIsoText(), expected->ToIsoText()) << c.text;
    // Compares the exact moment, fraction included, where the text above mainly makes a failure
    // readable.
    EXPECT_EQ(parsed->Ticks(), expected->Ticks()) << "fraction of " << c.text;
}

// Offsets are accepted but not applied: 08:30:00 +0100 stays 08:30. Two-digit years occur only in
// the dashed form, where 49 means 2049 and 75 means 1975. Fraction digits past the seventh are
// cut, not rounded: .123456789012 gives 1'234'567, though its eighth digit is 8. With a marker, 12
// AM is hour 0, 12 PM is hour 12 and 8 PM is hour 20. The case name becomes part of the test name,
// so it must be unique here and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Forms, DateTimeParseAccepts,
    ::testing::Values(
        // HTTP dates
        Accepted{"Rfc1123", "Fri, 25 Dec 2026 08:30:00 GMT", 2026, 12, 25, 8, 30, 0},
        Accepted{"Rfc1123ServerNewline", "Fri, 25 Dec 2026 08:30:00 GMT\r\n", 2026, 12, 25, 8, 30, 0},
        Accepted{"Rfc1123WithoutWeekday", "25 Dec 2026 08:30:00 GMT", 2026, 12, 25, 8, 30, 0},
        Accepted{"Rfc1123OneDigitDay", "Sat, 5 Dec 2026 08:30:07 GMT", 2026, 12, 5, 8, 30, 7},
        Accepted{"Rfc1123AnyCase", "fRI, 25 dEC 2026 08:30:00 gmt", 2026, 12, 25, 8, 30, 0},
        Accepted{"Rfc1123FullNames", "Friday, 25 December 2026 08:30:00 UTC", 2026, 12, 25, 8, 30, 0},
        Accepted{"Rfc1123OffsetIgnored", "Fri, 25 Dec 2026 08:30:00 +0100", 2026, 12, 25, 8, 30, 0},
        Accepted{"Rfc1123NegativeOffsetIgnored", "Fri, 25 Dec 2026 23:59:59 -0800", 2026, 12, 25, 23, 59, 59},
        Accepted{"Rfc1123WithoutZone", "Fri, 25 Dec 2026 08:30:00", 2026, 12, 25, 8, 30, 0},
        Accepted{"Rfc850", "Friday, 25-Dec-26 08:30:00 GMT", 2026, 12, 25, 8, 30, 0},
        Accepted{"Rfc850LastCentury", "Thursday, 25-Dec-75 08:30:00 GMT", 1975, 12, 25, 8, 30, 0},
        Accepted{"Rfc850Pivot49", "Friday, 01-Jan-49 00:00:00 GMT", 2049, 1, 1, 0, 0, 0},
        Accepted{"Rfc850FourDigitYear", "Sat, 01-Jan-2050 00:00:00 GMT", 2050, 1, 1, 0, 0, 0},
        Accepted{"Asctime", "Fri Dec 25 08:30:00 2026", 2026, 12, 25, 8, 30, 0},
        Accepted{"AsctimePaddedDay", "Sat Dec  5 08:30:00 2026", 2026, 12, 5, 8, 30, 0},
        // ISO 8601
        Accepted{"IsoT", "2026-12-25T08:30:00", 2026, 12, 25, 8, 30, 0},
        Accepted{"IsoSpace", "2026-12-25 08:30:00", 2026, 12, 25, 8, 30, 0},
        Accepted{"IsoFractionUtc", "2026-12-25T08:30:00.123Z", 2026, 12, 25, 8, 30, 0, 1'230'000},
        Accepted{"IsoOffsetIgnored", "2026-12-25T08:30:00+01:00", 2026, 12, 25, 8, 30, 0},
        Accepted{"IsoCompactNegativeOffset", "2026-12-25T08:30:00-0530", 2026, 12, 25, 8, 30, 0},
        Accepted{"IsoHourOffset", "2026-12-25T08:30:00+01", 2026, 12, 25, 8, 30, 0},
        Accepted{"IsoFractionAndOffset", "2026-12-25T08:30:00.5-03:00", 2026, 12, 25, 8, 30, 0, 5'000'000},
        Accepted{"IsoCommaFraction", "2026-12-25T08:30:00,25", 2026, 12, 25, 8, 30, 0, 2'500'000},
        Accepted{"IsoLongFractionCut", "2026-12-25T08:30:00.123456789012Z", 2026, 12, 25, 8, 30, 0, 1'234'567},
        Accepted{"IsoWithoutSeconds", "2026-12-25T08:30", 2026, 12, 25, 8, 30, 0},
        Accepted{"IsoLowerT", "2026-12-25t08:30:00z", 2026, 12, 25, 8, 30, 0},
        Accepted{"IsoDateOnly", "2026-12-25", 2026, 12, 25, 0, 0, 0},
        Accepted{"IsoLeapDay", "2024-02-29T12:00:00", 2024, 2, 29, 12, 0, 0},
        Accepted{"IsoFirstMoment", "0001-01-01T00:00:00", 1, 1, 1, 0, 0, 0},
        Accepted{"IsoLastMoment", "9999-12-31T23:59:59.9999999", 9999, 12, 31, 23, 59, 59, 9'999'999},
        Accepted{"IsoSurroundedByBlanks", " \t 2026-12-25T08:30:00 \n", 2026, 12, 25, 8, 30, 0},
        // Invariant culture
        Accepted{"InvariantAm", "12/25/2026 8:30:00 AM", 2026, 12, 25, 8, 30, 0},
        Accepted{"InvariantPm", "12/25/2026 8:30:00 PM", 2026, 12, 25, 20, 30, 0},
        Accepted{"InvariantMidnight", "12/25/2026 12:00:00 AM", 2026, 12, 25, 0, 0, 0},
        Accepted{"InvariantNoonLowerCase", "12/25/2026 12:00:00 pm", 2026, 12, 25, 12, 0, 0},
        Accepted{"InvariantOneDigitFields", "1/2/2026 1:05:09 AM", 2026, 1, 2, 1, 5, 9},
        Accepted{"InvariantWithoutSeconds", "12/25/2026 8:30 PM", 2026, 12, 25, 20, 30, 0},
        Accepted{"Invariant24Hour", "12/25/2026 20:30:00", 2026, 12, 25, 20, 30, 0},
        Accepted{"InvariantDateOnly", "12/25/2026", 2026, 12, 25, 0, 0, 0},
        Accepted{"InvariantTrailingNewline", "12/25/2026 8:30:00 AM\n", 2026, 12, 25, 8, 30, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct Refused {
    const char* name;
    std::string text;
    // Prints the name alone, which also keeps control bytes and broken UTF-8 in the text out of
    // the parameter's printout.
    friend void PrintTo(const Refused& c, std::ostream* out) { *out << c.name; }
};

class DateTimeParseRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(DateTimeParseRefuses, GivesNothing) {
    const auto& c = GetParam();
    const auto parsed = ParseDateTime(c.text);
    // Reading through parsed in the message is sound because the streamed part is evaluated only
    // when the expectation fails, that is, when there is a value.
    EXPECT_FALSE(parsed) << "accepted \"" << c.text << "\" as " << parsed->ToIsoText();
}

using namespace std::string_literals;

// The s suffix keeps the NUL bytes: as a plain C string, the NulAfter text would end at its Z and
// become a valid date. The Utf8Digits literal is split because a hex escape takes in the digits
// that follow it. Several cases sit next to an accepted form: an offset of +01 is fine in ISO text
// but too short in an HTTP date, and hour 13 is refused with PM although 20:30:00 without a marker
// is read. HugeHour and HugeDay hold small values behind long runs of zeros, so the count of
// digits matters and not just the number.
INSTANTIATE_TEST_SUITE_P(
    Texts, DateTimeParseRefuses,
    ::testing::Values(
        Refused{"Empty", ""}, Refused{"OnlyBlanks", " \t\r\n"}, Refused{"Garbage", "garbage"},
        Refused{"HtmlPage", "<html><body>It works</body></html>"}, Refused{"UnixSeconds", "1798180200"},
        Refused{"February30th", "Mon, 30 Feb 2026 08:30:00 GMT"}, Refused{"IsoFebruary30th", "2026-02-30T00:00:00"},
        Refused{"NotALeapYear", "1900-02-29T00:00:00"}, Refused{"Month13", "2026-13-01T00:00:00"},
        Refused{"Month0", "2026-00-10T00:00:00"}, Refused{"Hour24", "2026-12-25T24:00:00"},
        Refused{"Minute60", "2026-12-25T08:60:00"}, Refused{"LeapSecond", "2026-12-31T23:59:60Z"},
        Refused{"Year0", "0000-01-01T00:00:00"}, Refused{"Year10000", "10000-01-01T00:00:00"},
        Refused{"InvariantYear0", "1/1/0000 1:00:00 AM"},
        Refused{"HugeYear", "99999999999999999999-01-01T00:00:00"},
        Refused{"HugeHour", "2026-12-25T000000000000000000008:30:00"},
        Refused{"HugeDay", "Fri, 00000000000000000000025 Dec 2026 08:30:00 GMT"},
        Refused{"SignedYear", "-2026-12-25T08:30:00"}, Refused{"PlusYear", "+2026-12-25T08:30:00"},
        Refused{"IsoOneDigitMonth", "2026-1-25T08:30:00"}, Refused{"IsoDanglingT", "2026-12-25T"},
        Refused{"IsoDanglingDot", "2026-12-25T08:30:00."}, Refused{"IsoOffsetHour25", "2026-12-25T08:30:00+25:00"},
        Refused{"IsoOffsetMinute60", "2026-12-25T08:30:00+01:60"},
        Refused{"IsoOffsetWithSeconds", "2026-12-25T08:30:00+01:00:00"},
        Refused{"IsoTrailingWords", "2026-12-25T08:30:00 tomorrow"},
        Refused{"WrongWeekday", "Thu, 25 Dec 2026 08:30:00 GMT"}, Refused{"UnknownWeekday", "Fry, 25 Dec 2026 08:30:00 GMT"},
        Refused{"UnknownMonth", "Fri, 25 Foo 2026 08:30:00 GMT"}, Refused{"UnknownZone", "Fri, 25 Dec 2026 08:30:00 EST"},
        Refused{"HttpOffsetHour25", "Fri, 25 Dec 2026 08:30:00 +2500"},
        Refused{"HttpShortOffset", "Fri, 25 Dec 2026 08:30:00 +01"},
        Refused{"HttpWithoutSeconds", "Fri, 25 Dec 2026 08:30 GMT"}, Refused{"HttpWithoutTime", "Fri, 25 Dec 2026"},
        Refused{"HttpTwoDigitYear", "Fri, 25 Dec 26 08:30:00 GMT"},
        Refused{"Rfc850ThreeDigitYear", "Friday, 25-Dec-026 08:30:00 GMT"},
        Refused{"AsctimeWithoutYear", "Fri Dec 25 08:30:00"}, Refused{"LongWord", "Fridayyyyyyyyyy, 25 Dec 2026 08:30:00 GMT"},
        Refused{"InvariantTwoDigitYear", "12/25/26 8:30:00 AM"}, Refused{"InvariantHour13Pm", "12/25/2026 13:00:00 PM"},
        Refused{"InvariantHour0Am", "12/25/2026 0:30:00 AM"}, Refused{"InvariantBadMarker", "12/25/2026 8:30:00 XM"},
        Refused{"InvariantDayFirst", "25/12/2026 8:30:00 AM"},
        Refused{"NulOnly", "\0"s}, Refused{"NulAfter", "2026-12-25T08:30:00Z\0"s},
        Refused{"NulInside", "2026-12\0-25T08:30:00"s}, Refused{"NulBeforeNewline", "Fri, 25 Dec 2026 08:30:00 GMT\0\n"s},
        Refused{"HighBytes", "2026-12-25T08:30:00\xff\xfe"}, Refused{"Utf8Digits", "\xef\xbc\x92\xef\xbc\x90" "26-12-25"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateTimeParseLength, TextsOverTheCapAreRefusedWhateverTheyHold) {
    const std::string date = "2026-12-25T08:30:00";
    // Trailing blanks are otherwise accepted, so the two texts differ only in length and the
    // second refusal can come only from the cap. The 19 characters of the date are part of the
    // count.
    std::string padded = date + std::string(Engine::maxDateTimeTextLength - date.size(), ' ');
    EXPECT_TRUE(ParseDateTime(padded)) << "exactly at the cap";
    padded += ' ';
    EXPECT_FALSE(ParseDateTime(padded)) << "one over the cap";

    const std::string tenMegabytes(10u * 1024u * 1024u, '9');
    EXPECT_FALSE(ParseDateTime(tenMegabytes));
    // Blanks before a date are normally skipped, so without the cap this text would be read as a
    // valid date after a scan of ten megabytes.
    EXPECT_FALSE(ParseDateTime(std::string(10u * 1024u * 1024u, ' ') + date));
    EXPECT_FALSE(ParseDateTime(date + std::string(10u * 1024u * 1024u, '\0')));
}

// Many dates across the calendar, written in each form, read back to the same second.
TEST(DateTimeParseRoundTrip, EveryFormReadsBackWhatWasWritten) {
    // Starts with Monday because tick zero is 1 January of year 1, a Monday in the Gregorian
    // calendar carried backwards. Day 8 gives 8 % 7 = 1, which is Tue. A shifted table would make
    // the parser refuse the texts, as it checks the weekday.
    static constexpr std::array<const char*, 7> days = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static constexpr std::array<const char*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A fixed seed makes a failure repeatable with the same standard library; another library may
    // map the same random bits to other dates.
    std::mt19937_64 random(20261225);
    // Both ends are included. The division drops the last partial second, so multiplying back
    // cannot exceed MaxTicks and FromTicks below has a value to give. Whole seconds are used
    // because the HTTP and asctime forms written here carry no fraction.
    std::uniform_int_distribution<std::int64_t> seconds(0, DateTime::MaxTicks / DateTime::TicksPerSecond);
    for (int i = 0; i < 2000; ++i) {
        const auto value = *DateTime::FromTicks(seconds(random) * DateTime::TicksPerSecond);
        const int y = value.Year(), mo = value.Month(), d = value.Day();
        const int h = value.Hour(), mi = value.Minute(), s = value.Second();
        const char* weekday = days[static_cast<std::size_t>(value.Ticks() / DateTime::TicksPerDay % 7)];
        const char* month = months[static_cast<std::size_t>(mo - 1)];
        // Ample room: the longest of the three texts, the HTTP date, has 29 characters and a
        // terminator.
        char rfc1123[64], asctime[64], invariant[64];
        std::snprintf(rfc1123, sizeof rfc1123, "%s, %02d %s %04d %02d:%02d:%02d GMT", weekday, d, month, y, h, mi, s);
        // The day is padded with a blank, not a zero, as asctime does: the fifth of December is
        // written "Dec  5".
        std::snprintf(asctime, sizeof asctime, "%s %s %2d %02d:%02d:%02d %04d", weekday, month, d, h, mi, s, y);
        // Hours 0 and 12 both leave 0 after h % 12 and are written as 12, with the marker telling
        // them apart: 0 becomes 12 AM, 12 becomes 12 PM and 13 becomes 1 PM. The year keeps four
        // digits, since this form is refused with two.
        std::snprintf(invariant, sizeof invariant, "%d/%d/%04d %d:%02d:%02d %s", mo, d, y, h % 12 == 0 ? 12 : h % 12,
                      mi, s, h < 12 ? "AM" : "PM");
        // The last text adds an offset that must leave the result unchanged; if it were applied,
        // the ticks would be off by five and a half hours.
        for (const std::string& text : {std::string(rfc1123), std::string(asctime), std::string(invariant),
                                       value.ToIsoText(), value.ToIsoText() + "+05:30"}) {
            const auto parsed = ParseDateTime(text);
            // Stops the test at the first bad text instead of reporting up to 10,000 of them, and
            // guards the dereference on the next line.
            ASSERT_TRUE(parsed) << text;
            ASSERT_EQ(parsed->Ticks(), value.Ticks()) << text;
        }
    }
}

// Every character of the date and time counts: changing any one of them to any other
// byte is refused or reads as another moment, never silently as the same one.
TEST(DateTimeParseRoundTrip, NoCharacterOfTheDateAndTimeIsIgnored) {
    const std::string good = "2026-12-25T08:30:00";
    const auto original = *ParseDateTime(good);
    for (std::size_t at = 0; at < good.size(); ++at) {
        // Counted in an int because an eight-bit type could never reach 256 and the loop would not
        // end.
        for (int byte = 0; byte < 256; ++byte) {
            const char replacement = static_cast<char>(byte);
            if (replacement == good[at]) continue;
            // Position 10 holds the T between date and time, and a blank or a lower-case t there
            // is an accepted spelling of the same moment.
            if (at == 10 && (replacement == ' ' || replacement == 't')) continue;  // the other separators
            // "08:30+00" is minutes and an offset of zero hours: the same moment, rightly.
            if (at == 16 && (replacement == '+' || replacement == '-')) continue;
            std::string text = good;
            text[at] = replacement;
            const auto parsed = ParseDateTime(text);
            // A changed digit may still form a valid date: a 1 at position 18 gives 08:30:01,
            // which passes because it is another moment. The check for no value comes first, so
            // the comparison does not read an empty result.
            EXPECT_TRUE(!parsed || *parsed != original) << "position " << at << ", byte " << byte;
        }
    }
}

}  // namespace
