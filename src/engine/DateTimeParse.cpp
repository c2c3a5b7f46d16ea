/*
 * Reads a date in one of three families of text and returns it only if the whole text fits.
 * ParseDateTime trims the text, picks one reader from the leading digits and the character after
 * them, and lets it move a Cursor while filling a Fields record. The readers mostly check syntax;
 * whether the date and time exist and the weekday agrees is left to Build, which runs last. No
 * second reader is tried, so a failed read ends the parse.
 */
#include "engine/DateTimeParse.h"

#include <array>
#include <cstdint>

namespace Engine {
namespace {

constexpr std::array<std::string_view, 12> monthNames = {"january", "february", "march",     "april",
                                                         "may",     "june",     "july",      "august",
                                                         "september", "october", "november", "december"};
// Monday first: 0001-01-01 was a Monday.
constexpr std::array<std::string_view, 7> weekdayNames = {"monday", "tuesday",  "wednesday", "thursday",
                                                          "friday", "saturday", "sunday"};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsEdgeSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A position in the text; every read either moves past what it read or leaves it alone.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text(text) {}

    bool AtEnd() const { return pos == text.size(); }
    char Peek() const { return AtEnd() ? '\0' : text[pos]; }
    bool PeekDigit() const { return !AtEnd() && IsDigit(text[pos]); }
    bool PeekLetter() const { return !AtEnd() && IsLetter(text[pos]); }

    bool Take(char c) {
        if (AtEnd() || text[pos] != c) return false;
        ++pos;
        return true;
    }
    bool TakeAny(std::string_view choices) {
        if (AtEnd() || choices.find(text[pos]) == std::string_view::npos) return false;
        ++pos;
        return true;
    }
    // Blanks between the fields; returns how many were skipped.
    int Blanks() {
        int count = 0;
        while (!AtEnd() && (text[pos] == ' ' || text[pos] == '\t')) {
            ++pos;
            ++count;
        }
        return count;
    }
    // minDigits..maxDigits digits; a further digit means a number too long for its field.
    std::optional<int> Number(int minDigits, int maxDigits, int* digits = nullptr) {
        int value = 0;
        int count = 0;
        while (count < maxDigits && PeekDigit()) {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++count;
        }
        // The digits already read stay consumed on failure, so a caller must give up rather than
        // try another read from here. With Number(2, 2), "8:" fails as too short and "083" as too
        // long.
        if (count < minDigits || PeekDigit()) return std::nullopt;
        if (digits) *digits = count;
        return value;
    }
    // Exactly `count` digits, whatever follows ("+0100" is two fields of two).
    std::optional<int> Fixed(int count) {
        if (text.size() - pos < static_cast<std::size_t>(count)) return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (!IsDigit(text[pos + static_cast<std::size_t>(i)])) return std::nullopt;
            value = value * 10 + (text[pos + static_cast<std::size_t>(i)] - '0');
        }
        pos += static_cast<std::size_t>(count);
        return value;
    }
    // A run of letters, lower-cased; nullopt for none or a run longer than any name.
    std::optional<std::string_view> Word() {
        const std::size_t start = pos;
        while (PeekLetter() && pos - start < maxWord) ++pos;
        if (pos == start || PeekLetter()) return std::nullopt;
        for (std::size_t i = start; i < pos; ++i) word[i - start] = Lower(text[i]);
        // The returned view points into this cursor's own buffer, so the next Word() overwrites
        // it; compare or convert it first.
        return std::string_view(word.data(), pos - start);
    }

private:
    static constexpr std::size_t maxWord = 9;  // "wednesday", "september"
    std::string_view text;
    std::size_t pos = 0;
    std::array<char, maxWord> word{};
};

// The three-letter form or the whole name; 1-based, 0 for none.
int NameIndex(std::string_view word, const auto& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string_view name = names[i];
        // "sep" and "september" both give 9, while "sept" gives 0. The word must already be lower
        // case, as Word() returns it.
        if (word == name || (word.size() == 3 && name.substr(0, 3) == word)) return static_cast<int>(i) + 1;
    }
    return 0;
}

// What a reader found, not yet checked as a date. Time parts left at 0 make a date alone midnight,
// while a year, month or day still at 0 is refused by Build.
struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t fraction = 0;
    int weekday = 0;  // 1 = Monday .. 7 = Sunday; 0 when the text names none
};

std::optional<DateTime> Build(const Fields& f) {
    const auto value = DateTime::FromParts(f.year, f.month, f.day, f.hour, f.minute, f.second, f.fraction);
    if (!value) return std::nullopt;
    // Day 0 is a Monday, so the day number modulo 7, plus 1, matches the weekday index. 2026-12-25
    // is day 739974, remainder 4, giving 5 for Friday; "Thu" with that date is refused.
    if (f.weekday != 0 && value->Ticks() / DateTime::TicksPerDay % 7 + 1 != f.weekday) return std::nullopt;
    return value;
}

// "hh:mm:ss", hours of one or two digits.
bool ReadClock(Cursor& c, Fields& f) {
    const auto hour = c.Number(1, 2);
    if (!hour || !c.Take(':')) return false;
    const auto minute = c.Number(2, 2);
    if (!minute || !c.Take(':')) return false;
    const auto second = c.Number(2, 2);
    if (!second) return false;
    // Only the digit counts were checked; 25:61:00 gets this far and is turned down later by
    // Build.
    f.hour = *hour;
    f.minute = *minute;
    f.second = *second;
    return true;
}

// The zone of an HTTP date: a name or a numeric offset, read and ignored. It may be absent.
bool SkipHttpZone(Cursor& c) {
    // Without a blank this returns true even if text follows; the AtEnd test in ParseDateTime then
    // refuses "08:30:00GMT".
    if (c.Blanks() == 0 || c.AtEnd()) return true;
    if (c.TakeAny("+-")) {
        const auto hours = c.Fixed(2);
        if (!hours || *hours > 23) return false;
        // The colon is optional, so "+0100" and "+01:00" both pass. The minutes are not: "+01" is
        // refused here, though ReadIso takes it.
        c.Take(':');
        const auto minutes = c.Number(2, 2);
        return minutes && *minutes < 60;
    }
    const auto zone = c.Word();
    return zone && (*zone == "gmt" || *zone == "ut" || *zone == "utc" || *zone == "z");
}

int MonthFromWord(Cursor& c) {
    const auto word = c.Word();
    return word ? NameIndex(*word, monthNames) : 0;
}

// RFC 1123, RFC 850 and asctime, told apart by what follows the weekday.
bool ReadHttpDate(Cursor& c, Fields& f) {
    bool named = false;
    if (c.PeekLetter()) {
        const auto word = c.Word();
        if (!word || !(f.weekday = NameIndex(*word, weekdayNames))) return false;
        named = true;
        if (!c.Take(',')) {
            // asctime: "Fri Dec 25 08:30:00 2026"
            if (c.Blanks() == 0 || !(f.month = MonthFromWord(c)) || c.Blanks() == 0) return false;
            const auto day = c.Number(1, 2);
            if (!day || c.Blanks() == 0 || !ReadClock(c, f) || c.Blanks() == 0) return false;
            // The year comes last in this form and no zone is read after it, so a trailing "GMT"
            // is left over and the text is refused.
            const auto year = c.Number(4, 4);
            if (!year) return false;
            f.day = *day;
            f.year = *year;
            return true;
        }
    }
    // Blanks are skipped either way but required only after a weekday's comma; a text without a
    // weekday starts directly with its day.
    if (c.Blanks() == 0 && named) return false;
    const auto day = c.Number(1, 2);
    if (!day) return false;
    f.day = *day;
    if (c.Take('-')) {
        // RFC 850: "Friday, 25-Dec-26 08:30:00 GMT"
        if (!(f.month = MonthFromWord(c)) || !c.Take('-')) return false;
        int digits = 0;
        const auto year = c.Number(2, 4, &digits);
        if (!year || digits == 3) return false;
        // The digit count decides, not the value: 26 becomes 2026 and 50 becomes 1950, but 0026
        // stays year 26.
        f.year = digits == 2 ? (*year < 50 ? 2000 + *year : 1900 + *year) : *year;
    } else {
        // RFC 1123: "Fri, 25 Dec 2026 08:30:00 GMT"
        if (c.Blanks() == 0 || !(f.month = MonthFromWord(c)) || c.Blanks() == 0) return false;
        const auto year = c.Number(4, 4);
        if (!year) return false;
        f.year = *year;
    }
    if (c.Blanks() == 0 || !ReadClock(c, f)) return false;
    return SkipHttpZone(c);
}

// "2026-12-25[(T| )08:30[:00[.123]]][Z|+01:00|-0530|+01]"
bool ReadIso(Cursor& c, Fields& f) {
    const auto year = c.Number(4, 4);
    if (!year || !c.Take('-')) return false;
    const auto month = c.Number(2, 2);
    if (!month || !c.Take('-')) return false;
    const auto day = c.Number(2, 2);
    if (!day) return false;
    f.year = *year;
    f.month = *month;
    f.day = *day;
    if (!c.TakeAny("Tt ")) return true;
    const auto hour = c.Number(2, 2);
    if (!hour || !c.Take(':')) return false;
    const auto minute = c.Number(2, 2);
    if (!minute) return false;
    f.hour = *hour;
    f.minute = *minute;
    if (c.Take(':')) {
        const auto second = c.Number(2, 2);
        if (!second) return false;
        f.second = *second;
        if (c.TakeAny(".,")) {
            if (!c.PeekDigit()) return false;
            // The first digit is worth a tenth of a second, 1,000,000 ticks, and each further one
            // a tenth of the last: ".123" gives 1,000,000 + 200,000 + 30,000 = 1,230,000. The
            // scale is 0 after seven digits, so a longer run cannot overflow the sum.
            std::int64_t scale = DateTime::TicksPerSecond / 10;
            while (c.PeekDigit()) {
                f.fraction += (c.Peek() - '0') * scale;  // digits past the seventh add nothing
                scale /= 10;
                c.Take(c.Peek());
            }
        }
    }
    if (c.TakeAny("Zz")) return true;
    if (c.TakeAny("+-")) {
        // Fixed rather than Number, because in "+0100" the hours are directly followed by more
        // digits, which Number would refuse.
        const auto hours = c.Fixed(2);
        if (!hours || *hours > 23) return false;
        if (c.AtEnd()) return true;  // "+01"
        c.Take(':');
        const auto minutes = c.Number(2, 2);
        return minutes && *minutes < 60;
    }
    return true;
}

// "12/25/2026[ 8:30[:00][ AM|PM]]"
bool ReadInvariant(Cursor& c, Fields& f) {
    // The month comes first: 12/25/2026 is 25 December, and 25/12/2026 is refused by Build for its
    // month of 25.
    const auto month = c.Number(1, 2);
    if (!month || !c.Take('/')) return false;
    const auto day = c.Number(1, 2);
    if (!day || !c.Take('/')) return false;
    const auto year = c.Number(4, 4);
    if (!year) return false;
    f.year = *year;
    f.month = *month;
    f.day = *day;
    if (c.Blanks() == 0 || c.AtEnd()) return true;
    const auto hour = c.Number(1, 2);
    if (!hour || !c.Take(':')) return false;
    const auto minute = c.Number(2, 2);
    if (!minute) return false;
    f.hour = *hour;
    f.minute = *minute;
    if (c.Take(':')) {
        const auto second = c.Number(2, 2);
        if (!second) return false;
        f.second = *second;
    }
    // The marker needs a blank before it: "8:30AM" returns true here with "AM" unread, and
    // ParseDateTime refuses the rest.
    if (c.Blanks() == 0 || c.AtEnd()) return true;
    const auto marker = c.Word();
    if (!marker || (*marker != "am" && *marker != "pm")) return false;
    if (f.hour < 1 || f.hour > 12) return false;
    // 12 AM becomes 0 and 12 PM stays 12, since 12 % 12 is 0 before the 12 is added; 8 PM becomes
    // 20.
    f.hour = f.hour % 12 + (*marker == "pm" ? 12 : 0);
    return true;
}

}  // namespace

std::optional<DateTime> ParseDateTime(std::string_view text) noexcept {
    if (text.size() > maxDateTimeTextLength) return std::nullopt;
    while (!text.empty() && IsEdgeSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsEdgeSpace(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;

    // The form is told by the first separator after the leading digits.
    std::size_t lead = 0;
    while (lead < text.size() && IsDigit(text[lead])) ++lead;
    const char separator = lead < text.size() ? text[lead] : '\0';

    Cursor cursor(text);
    Fields fields;
    bool read = false;
    // ISO needs exactly four digits and a dash; "25-Dec-26" has two and falls through to the HTTP
    // reader, as does a text starting with a letter.
    if (lead == 4 && separator == '-') {
        read = ReadIso(cursor, fields);
    } else if (lead >= 1 && lead <= 2 && separator == '/') {
        read = ReadInvariant(cursor, fields);
    } else {
        read = ReadHttpDate(cursor, fields);
    }
    // A reader may stop early and still return true, so this test is what refuses trailing
    // characters.
    if (!read || !cursor.AtEnd()) return std::nullopt;
    return Build(fields);
}

}  // namespace Engine
