// The table packer: sources packed and read back by the game's reader, the checks on
// every column type with their file:row:column reports, and the JSON dump.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Resources.h"
#include "game/data/LocalModels/Model.h"
#include "support/TempDir.h"
#include "tablepack/DateText.h"
#include "tablepack/TableDump.h"
#include "tablepack/TablePacker.h"
#include "tablepack/TableSource.h"
#include "tablepack/Tablepack.h"

namespace {

using namespace Tablepack;
using Game::LocalModels::LocalBean;

// Besides plain rows this holds a comment and a blank line between rows, one Windows line ending,
// a negative number and, through two tabs in a row, an empty Crown. Crown's own commas and
// semicolons must come through untouched, since tabs alone separate fields.
constexpr std::string_view kLevelSource =
    "# two levels\n"
    "ID\tLevel\tMap\tUnlockPreposition\tRewardGold\tCrown\tguide\n"
    "int\tint\tint\tint\tint\tstring\tint\n"
    "1\t1\t7\t0\t10\t1,200;2,100;3,60\t1\n"
    "\n"
    "# a comment between rows\n"
    "2\t2\t8\t1\t-15\t1,220;2,110;3,72.5\t0\r\n"
    "3\t3\t9\t2\t0\t\t0\n";

// The first row holds the lowest integers and the earliest date, and the second the highest values
// of the numeric types and the latest date. The others cover both spellings of bool, negative
// zero, an exponent, a trailing space and a text starting with '#', which is no comment because
// the line does not start with it.
constexpr std::string_view kAllTypesSource =
    "i\ts\tb\tl\tf\td\tt\ttext\n"
    "int\tshort\tbool\tlong\tfloat\tdouble\tdate\tstring\n"
    "-2147483648\t-32768\t0\t-9223372036854775808\t-0.25\t1e-300\t0001-01-01\t\n"
    "2147483647\t32767\t1\t9223372036854775807\t3.4028235e38\t1.7976931348623157e308\t9999-12-31T23:59:59.999\t"
    "\xC3\xA9t\xC3\xA9 \xE2\x9C\xBF\n"
    "0\t0\ttrue\t0\t0.1\t72.5\t1970-01-01T00:00:01\tplain text with spaces \n"
    "42\t-1\tfalse\t1\t2e3\t-0\t1969-12-31T23:59:59.500\t#not a comment\n";

// Parse issues are added as non-fatal failures, so the test reports them all and goes on with the
// rows that were accepted. The table name matters: a name the game knows also brings in the check
// against the game's columns.
std::vector<std::uint8_t> PackOrFail(std::string_view text, std::string_view file, std::string_view table) {
    const ParseResult parsed = ParseTableSource(text, file, table);
    for (const auto& issue : parsed.issues) ADD_FAILURE() << issue.ToString();
    return PackTable(parsed.table);
}

void WriteFile(const std::filesystem::path& path, std::string_view text) {
    // Creates the parent folders, so tests can name nested targets such as Pack/ExcelData
    // directly. Binary mode keeps tabs, line endings and packed bytes exactly as given.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // Views the bytes as characters without copying them. The length goes along with the pointer,
    // so zero bytes inside a table do not end the text early.
    WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A file that cannot be opened reads as an empty string, so callers have to check the size or the
// content.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the command inside the test process, with args holding what follows the program name. Both
// texts are replaced on each call, so output from an earlier run cannot satisfy a later check.
int RunTool(std::vector<std::string> args, std::string& out, std::string& err) {
    std::ostringstream o, e;
    const int code = RunTablepack(args, o, e);
    out = o.str();
    err = e.str();
    return code;
}

// ---------------------------------------------------------------- pack and read back

TEST(TablepackRoundTrip, PackedLevelTableReadsBackInTheGame) {
    TempDir dir("inkbloom-tablepack");
    WriteFile(dir.path() / "Pack/ExcelData/Level_Item.bytes", PackOrFail(kLevelSource, "Level_Item.tsv", "Level_Item"));
    // The resource root is shared by the whole process, so it is put back as soon as the model is
    // built. The checks below run after that, which works because the model loads its table while
    // it is being constructed.
    const auto previousRoot = Engine::Resources::Root();
    Engine::Resources::SetRoot(dir.path());
    Game::LocalModels::Model::Level_ItemModel model;
    Engine::Resources::SetRoot(previousRoot);

    // Fatal, since without the rows the indexing below would go out of range.
    ASSERT_TRUE(model.ReadSucceeded());
    const auto& rows = model.GetAllElements();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->ID(), 1);
    EXPECT_EQ(rows[0]->Level(), 1);
    EXPECT_EQ(rows[0]->Map(), 7);
    EXPECT_EQ(rows[0]->UnlockPreposition(), 0);
    EXPECT_EQ(rows[0]->RewardGold(), 10);
    EXPECT_EQ(rows[0]->Crown(), "1,200;2,100;3,60");
    EXPECT_EQ(rows[0]->guide(), 1);
    EXPECT_EQ(rows[1]->Map(), 8);
    EXPECT_EQ(rows[1]->UnlockPreposition(), 1);
    EXPECT_EQ(rows[1]->RewardGold(), -15);
    EXPECT_EQ(rows[1]->Crown(), "1,220;2,110;3,72.5");
    EXPECT_EQ(rows[1]->guide(), 0) << "the Windows line ending is not part of the value";
    EXPECT_EQ(rows[2]->Crown(), "");
}

TEST(TablepackRoundTrip, EveryColumnTypeReadsBackAsPacked) {
    const ParseResult parsed = ParseTableSource(kAllTypesSource, "AllTypes.tsv", "AllTypes");
    for (const auto& issue : parsed.issues) ADD_FAILURE() << issue.ToString();
    ASSERT_EQ(parsed.table.rows.size(), 4u);
    const auto bytes = PackTable(parsed.table);

    bool complete = false;
    // The packed bytes hold neither column names nor types, so the reader must be given the same
    // columns the packer used. With other columns the same bytes would be cut up differently.
    const auto rows = ReadRows(bytes, parsed.table.columns, "AllTypes", complete);
    EXPECT_TRUE(complete);
    ASSERT_EQ(rows.size(), parsed.table.rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Compares the type held in each cell as well as its value, so a short that comes back as
        // an int fails.
        EXPECT_EQ(rows[r], parsed.table.rows[r].values) << "row " << r;
    }
    // A few values spelled out, so the parser is checked too and not only the round trip.
    EXPECT_EQ(std::get<std::int32_t>(rows[0][0]), INT32_MIN);
    EXPECT_EQ(std::get<std::int64_t>(rows[1][3]), INT64_MAX);
    EXPECT_EQ(std::get<float>(rows[2][4]), 0.1f);
    EXPECT_EQ(std::get<double>(rows[2][5]), 72.5);
    // Ticks count from the start of year 1, so the earliest date is exactly 0.
    EXPECT_EQ(std::get<Game::LocalModels::DateTime>(rows[0][6]).ticks, 0);
    // One second is 10,000,000 ticks. The next row lies half a second before 1970 and so 5,000,000
    // ticks below the same base.
    EXPECT_EQ(std::get<Game::LocalModels::DateTime>(rows[2][6]).ticks, LocalBean::t19700101 + 10'000'000);
    EXPECT_EQ(std::get<Game::LocalModels::DateTime>(rows[3][6]).ticks, LocalBean::t19700101 - 5'000'000);
    EXPECT_EQ(std::get<std::string>(rows[1][7]), "\xC3\xA9t\xC3\xA9 \xE2\x9C\xBF");
    EXPECT_EQ(std::get<std::string>(rows[2][7]), "plain text with spaces ");
    EXPECT_EQ(std::get<std::string>(rows[3][7]), "#not a comment");
    // Negative zero compares equal to zero, so the row comparison above cannot notice a lost sign;
    // it has to be tested by itself.
    EXPECT_TRUE(std::signbit(std::get<double>(rows[3][5])));
}

TEST(TablepackRoundTrip, BinaryLayoutIsTheGamesFormat) {
    const auto bytes = PackOrFail("ID\tName\tOn\nint\tstring\tbool\n258\tAB\t1\n", "T.tsv", "T");
    // Numbers are stored with the high byte first: 258 is 0x0102. The row length is 2 + 4 + 4 + 2
    // = 12, or 0x0C: its own two bytes, the int, the string with its length, and the bool, which
    // takes two bytes.
    const std::vector<std::uint8_t> expected = {
        0x00, 0x00, 0x00, 0x01,  // one row
        0x00, 0x0C,              // row length, counting its own two bytes
        0x00, 0x00, 0x01, 0x02,  // 258
        0x00, 0x04, 'A', 'B',    // string length counts its own two bytes
        0x00, 0x01,              // bool
    };
    EXPECT_EQ(bytes, expected);
}

TEST(TablepackRoundTrip, DatesRoundTripThroughText) {
    for (std::string_view text : {"0001-01-01T00:00:00.000", "1969-12-31T23:59:59.999", "1970-01-01T00:00:00.000",
                                  "2000-02-29T12:34:56.789", "9999-12-31T23:59:59.999"}) {
        std::string error;
        const auto millis = ParseDateMillis(text, error);
        // Fatal, so the value is not read when parsing failed; the parser's own error text
        // explains why.
        ASSERT_TRUE(millis) << error;
        // Parsing gives milliseconds from 1970, negative before it, while formatting takes ticks
        // from year 1. The factor changes the unit and the constant moves the base.
        // 1969-12-31T23:59:59.999 is -1 ms and tests the side below zero.
        EXPECT_EQ(FormatDateTicks(*millis * LocalBean::time_factor + LocalBean::t19700101), text);
    }
    std::string error;
    // Fixed values show up an error that parsing and formatting share and that a round trip would
    // hide. The two lie 66,600,000 ms apart, which is 18 h 30 min. The second is a whole number of
    // days from 1970, so no local time zone is applied.
    EXPECT_EQ(ParseDateMillis("2024-03-01T18:30:00", error), 1709317800000);
    EXPECT_EQ(ParseDateMillis("2024-03-01", error), 1709251200000);
}

// ---------------------------------------------------------------- bad sources

TEST(TablepackChecks, BadValuesReportFileRowAndColumn) {
    const std::string header = "ID\tName\tOn\tScale\tWhen\tSmall\tBig\tExact\nint\tstring\tbool\tfloat\tdate\tshort\tlong\tdouble\n";
    // One valid value for each column type. Each bad row changes a single field of it, so the
    // reported column can be traced to that change.
    const std::string good = "1\tx\t1\t1.5\t2024-01-01\t1\t1\t1.5";
    // Replaces field `column` (1-based) of the good row.
    auto rowWith = [&](int column, std::string value) {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream in(good);
        while (std::getline(in, field, '\t')) fields.push_back(field);
        // Columns count from 1, as they do in the reports, while the vector counts from 0.
        fields[column - 1] = std::move(value);
        std::string row;
        // Puts a tab before each field except the first, so an empty value still keeps its place
        // in the row.
        for (std::size_t i = 0; i < fields.size(); ++i) row += (i ? "\t" : "") + fields[i];
        return row;
    };
    // Numbers are tried one step past their limits, and a value too big even for 64 bits must
    // still be called out of range, not malformed. Positions inside a string count bytes from 1,
    // so the bad byte in "caf\xE9" is byte 4. The string limit of 32765 is 32767 less the two
    // length bytes.
    const struct {
        std::string row;
        int column;
        std::string message;
    } cases[] = {
        {rowWith(1, "2147483648"), 1, "out of range for int"},
        {rowWith(1, "-2147483649"), 1, "out of range for int"},
        {rowWith(1, "99999999999999999999"), 1, "out of range for int"},
        {rowWith(1, "12a"), 1, "'12a' is not a whole number"},
        {rowWith(1, ""), 1, "'' is not a whole number"},
        {rowWith(1, "+5"), 1, "is not a whole number"},
        {rowWith(1, " 5"), 1, "is not a whole number"},
        {rowWith(1, "1.0"), 1, "is not a whole number"},
        {rowWith(6, "32768"), 6, "out of range for short"},
        {rowWith(7, "9223372036854775808"), 7, "out of range for long"},
        {rowWith(3, "2"), 3, "is not a bool"},
        {rowWith(3, "yes"), 3, "is not a bool"},
        {rowWith(3, "True"), 3, "is not a bool"},
        {rowWith(4, "1,5"), 4, "decimal numbers use a full stop"},
        {rowWith(4, "abc"), 4, "is not a decimal number"},
        {rowWith(4, "nan"), 4, "is not a finite number"},
        {rowWith(4, "inf"), 4, "is not a finite number"},
        {rowWith(4, "1e39"), 4, "out of range for float"},
        {rowWith(8, "1e309"), 8, "out of range for double"},
        {rowWith(4, "0x10"), 4, "is not a decimal number"},
        {rowWith(5, "2024-02-30"), 5, "is not a calendar date"},
        {rowWith(5, "2023-02-29"), 5, "is not a calendar date"},
        {rowWith(5, "2024-13-01"), 5, "is not a calendar date"},
        {rowWith(5, "0000-01-01"), 5, "is not a calendar date"},
        {rowWith(5, "2024-01-01 10:00:00"), 5, "is not a date"},
        {rowWith(5, "2024-01-01T24:00:00"), 5, "is not a time of day"},
        {rowWith(5, "2024-01-01T10:00:00Z"), 5, "is not a date"},
        {rowWith(5, "01/02/2024"), 5, "is not a date"},
        {rowWith(2, "caf\xE9"), 2, "not valid UTF-8 (byte 4)"},
        {rowWith(2, "\xC0\xAF"), 2, "not valid UTF-8 (byte 1)"},
        {rowWith(2, std::string(32766, 'a')), 2, "a string holds at most 32765"},
        {"1\tx\t1", 4, "missing value for column 'Scale'"},
        {good + "\textra", 9, "the row has 9 fields for 8 columns"},
    };
    for (const auto& c : cases) {
        const std::string source = header + good + "\n" + c.row + "\n";
        const ParseResult parsed = ParseTableSource(source, "tables/T.tsv", "T");
        ASSERT_FALSE(parsed.issues.empty()) << c.message;
        const std::string report = parsed.issues.front().ToString();
        // rfind with start 0 can match at the beginning alone, so the report has to start with
        // file, row and column.
        EXPECT_EQ(report.rfind("tables/T.tsv:4:" + std::to_string(c.column) + ": ", 0), 0u) << report;
        EXPECT_NE(report.find(c.message), std::string::npos) << report;
        // A bad row is dropped whole, and the good row before it is kept.
        EXPECT_EQ(parsed.table.rows.size(), 1u) << "the good row is kept, the bad one not";
    }
}

TEST(TablepackChecks, BadHeadersReportWhereTheyAre) {
    const struct {
        std::string source;
        std::string table;
        // Line and column, both counted from 1. Comment lines count too: a comment and a name row
        // put the missing type row at 3:1. Something missing is reported at the place where it
        // should have stood, such as 1:4 for an absent fourth column.
        std::string location;
        std::string message;
    } cases[] = {
        {"", "T", "1:1", "missing the column-name row"},
        {"# only a comment\nID\tName\n", "T", "3:1", "missing the column-type row"},
        {"ID\tName\nint\ttext\n", "T", "2:2", "unknown column type 'text'"},
        {"ID\tName\nint\n", "T", "2:2", "the type row has 1 fields for 2 columns"},
        {"ID\tID\nint\tint\n", "T", "1:2", "appears twice"},
        {"ID\t\nint\tint\n", "T", "1:2", "is not a name"},
        {"ID\t2nd\nint\tint\n", "T", "1:2", "is not a name"},
        // A game table must have the game's columns.
        {"ID\tItemId\tType\nint\tint\tint\n", "Shop_Shop", "1:4", "missing column 'Price' (int)"},
        {"ID\tItemId\tType\tPrice\tMore\nint\tint\tint\tint\tint\n", "Shop_Shop", "1:5",
         "'More' is not read by the game"},
        {"ID\tItem\tType\tPrice\nint\tint\tint\tint\n", "Shop_Shop", "1:2", "is 'ItemId', not 'Item'"},
        {"ID\tItemId\tType\tPrice\nint\tint\tint\tfloat\n", "Shop_Shop", "2:4",
         "'Price' is read by the game as int, not float"},
    };
    for (const auto& c : cases) {
        // "T" is no table of the game, so those cases meet the general rules only. Shop_Shop is
        // also compared with the game's own column names, types and order.
        const ParseResult parsed = ParseTableSource(c.source, "x.tsv", c.table);
        ASSERT_FALSE(parsed.issues.empty()) << c.message;
        const std::string report = parsed.issues.front().ToString();
        EXPECT_EQ(report.rfind("x.tsv:" + c.location + ": ", 0), 0u) << report;
        EXPECT_NE(report.find(c.message), std::string::npos) << report;
    }
}

TEST(TablepackChecks, RowTooLongForItsLengthFieldIsRefused) {
    // Each string fits by itself, but the row needs 2 + 20002 + 20002 = 40006 bytes. The limit is
    // passed in the second field, so the report points to column 2.
    const std::string big(20000, 'a');
    const std::string source = "A\tB\nstring\tstring\n" + big + "\t" + big + "\n";
    const ParseResult parsed = ParseTableSource(source, "x.tsv", "Wide");
    ASSERT_EQ(parsed.issues.size(), 1u);
    EXPECT_EQ(parsed.issues[0].ToString().rfind("x.tsv:3:2: the row grows past 32767 bytes", 0), 0u)
        << parsed.issues[0].ToString();
    // Just fitting is fine: 2 (row length) + 2 + 32763 = 32767.
    const std::string fits = "A\nstring\n" + std::string(32763, 'b') + "\n";
    // One byte more would be refused: the longest string in a row of its own is two bytes shorter
    // than the 32765 a string may hold, because the row length takes two as well.
    EXPECT_TRUE(ParseTableSource(fits, "x.tsv", "Wide").ok());
}

TEST(TablepackChecks, EveryBadCellIsReportedNotOnlyTheFirst) {
    const ParseResult parsed =
        ParseTableSource("A\tB\nint\tbool\nx\t1\n1\tmaybe\n2\t0\n", "many.tsv", "Many");
    ASSERT_EQ(parsed.issues.size(), 2u);
    EXPECT_EQ(parsed.issues[0].line, 3);
    EXPECT_EQ(parsed.issues[0].column, 1);
    EXPECT_EQ(parsed.issues[1].line, 4);
    EXPECT_EQ(parsed.issues[1].column, 2);
}

// ---------------------------------------------------------------- the command line

TEST(TablepackCommand, PackWritesTheTableAndBadDataFailsWithoutOutput) {
    TempDir dir("inkbloom-tablepack");
    const auto source = dir.path() / "Shop_Shop.tsv";
    // None of the folders below the temporary one exist yet, so the command has to create them.
    const auto target = dir.path() / "out/Pack/ExcelData/Shop_Shop.bytes";
    WriteFile(source, "ID\tItemId\tType\tPrice\nint\tint\tint\tint\n1\t202\t1\t200\n2\t203\t1\t400\n");
    std::string out, err;
    ASSERT_EQ(RunTool({"pack", source.string(), target.string()}, out, err), 0) << err;
    const auto bytes = ReadFile(target);
    // Four bytes for the row count, then two rows of 2 + 4 x 4 = 18 bytes: 40 in all.
    ASSERT_EQ(bytes.size(), 4u + 2 * 18);
    // The length is passed explicitly because the literal begins with a zero byte, which would
    // otherwise end the string at once.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\0\0\0\2", 4));
    // A finished run must not leave its intermediate file beside the target.
    EXPECT_FALSE(std::filesystem::exists(target.string() + ".partial"));

    // A new target name, so its absence at the end shows that the failed run wrote nothing there.
    const auto badTarget = dir.path() / "bad.bytes";
    WriteFile(source, "ID\tItemId\tType\tPrice\nint\tint\tint\tint\n1\t202\t1\t200\n2\t203\t1\t4OO\n");
    EXPECT_EQ(RunTool({"pack", source.string(), badTarget.string()}, out, err), 1);
    EXPECT_NE(err.find(source.string() + ":4:4: column 'Price': '4OO' is not a whole number"), std::string::npos)
        << err;
    EXPECT_FALSE(std::filesystem::exists(badTarget));
}

TEST(TablepackCommand, PackChecksGameTablesByFileNameOrTableOption) {
    TempDir dir("inkbloom-tablepack");
    const auto source = dir.path() / "Shop_Shop.tsv";
    WriteFile(source, "ID\tPrice\nint\tint\n1\t2\n");
    std::string out, err;
    // Without the option the table name comes from the file name, so this source is held to the
    // columns of Shop_Shop and refused.
    EXPECT_EQ(RunTool({"pack", source.string(), (dir.path() / "a.bytes").string()}, out, err), 1);
    EXPECT_NE(err.find(":1:2: column 2 of Shop_Shop is 'ItemId', not 'Price'"), std::string::npos) << err;
    // The option takes the place of the file name. No game table is called Prices, so the same two
    // columns now pack.
    EXPECT_EQ(RunTool({"pack", source.string(), (dir.path() / "b.bytes").string(), "--table", "Prices"}, out, err), 0)
        << err;
}

TEST(TablepackCommand, DumpPrintsTheRowsAsOneJsonArray) {
    TempDir dir("inkbloom-tablepack");
    const auto file = dir.path() / "Level_Item.bytes";
    WriteFile(file, PackOrFail(kLevelSource, "Level_Item.tsv", "Level_Item"));
    std::string out, err;
    ASSERT_EQ(RunTool({"dump", file.string()}, out, err), 0) << err;
    // The ordered variant keeps the keys as they were printed. The plain json type sorts them, and
    // the column order checked below would be lost.
    const auto json = nlohmann::ordered_json::parse(out);
    ASSERT_TRUE(json.is_array());
    ASSERT_EQ(json.size(), 3u);
    const auto expected = nlohmann::ordered_json::parse(
        R"({"ID":2,"Level":2,"Map":8,"UnlockPreposition":1,"RewardGold":-15,"Crown":"1,220;2,110;3,72.5","guide":0})");
    // The second row has a negative number and a Crown full of separators, and it must come out
    // without the Windows line ending of its source.
    EXPECT_EQ(json[1], expected);
    std::vector<std::string> keys;
    for (const auto& item : json[0].items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"ID", "Level", "Map", "UnlockPreposition", "RewardGold", "Crown", "guide"}));

    // The same bytes under another name, with the table named explicitly.
    const auto renamed = dir.path() / "levels.bytes";
    std::filesystem::copy_file(file, renamed);
    ASSERT_EQ(RunTool({"dump", renamed.string(), "--table", "Level_Item"}, out, err), 0) << err;
    EXPECT_EQ(nlohmann::ordered_json::parse(out), json);
    // With neither option the columns are looked up by file name, and "levels" is not a known
    // table. This counts as wrong usage, code 2, and not as bad data, code 1.
    EXPECT_EQ(RunTool({"dump", renamed.string()}, out, err), 2) << "no table of that name";
}

TEST(TablepackCommand, DumpWithASchemaFromASource) {
    TempDir dir("inkbloom-tablepack");
    const auto source = dir.path() / "AllTypes.tsv";
    WriteFile(source, kAllTypesSource);
    const auto file = dir.path() / "AllTypes.bytes";
    std::string out, err;
    ASSERT_EQ(RunTool({"pack", source.string(), file.string()}, out, err), 0) << err;
    // AllTypes is not one of the game's tables, so the column types are taken from the source's
    // own header rows.
    ASSERT_EQ(RunTool({"dump", file.string(), "--schema", source.string()}, out, err), 0) << err;
    const auto json = nlohmann::ordered_json::parse(out);
    ASSERT_EQ(json.size(), 4u);
    EXPECT_EQ(json[0]["i"], INT32_MIN);
    EXPECT_EQ(json[0]["b"], false);
    EXPECT_EQ(json[0]["t"], "0001-01-01T00:00:00.000");
    EXPECT_EQ(json[0]["text"], "");
    EXPECT_EQ(json[1]["l"], INT64_MAX);
    EXPECT_EQ(json[1]["text"], "\xC3\xA9t\xC3\xA9 \xE2\x9C\xBF");
    EXPECT_EQ(json[2]["b"], true);
    EXPECT_EQ(json[2]["t"], "1970-01-01T00:00:01.000");
    // Looks at the printed text, because parsing would hide how a number was written. Widened to
    // double, this float would print as 0.10000000149.
    EXPECT_NE(out.find("\"f\": 0.1,"), std::string::npos) << "floats print in their shortest form";
    EXPECT_EQ(json[3]["d"], -0.0);
}

TEST(TablepackCommand, DumpOfATruncatedFilePrintsTheCompleteRowsAndFails) {
    TempDir dir("inkbloom-tablepack");
    auto bytes = PackOrFail(kLevelSource, "Level_Item.tsv", "Level_Item");
    // The last row ends with a four-byte int, so cutting three bytes leaves that value incomplete.
    // The count at the front still promises three rows.
    bytes.resize(bytes.size() - 3);
    const auto file = dir.path() / "Level_Item.bytes";
    WriteFile(file, bytes);
    std::string out, err;
    // Exit code 1 marks a problem with the data. The output must stay valid JSON holding the two
    // whole rows, while the error text goes to the other stream.
    EXPECT_EQ(RunTool({"dump", file.string()}, out, err), 1);
    EXPECT_EQ(nlohmann::ordered_json::parse(out).size(), 2u);
    EXPECT_NE(err.find("read past the end"), std::string::npos) << err;
    EXPECT_NE(err.find("only 2 complete rows could be read"), std::string::npos) << err;
}

TEST(TablepackCommand, BadUsageExitsWithTwo) {
    std::string out, err;
    // In turn: no command, an unknown one, too few and too many paths, no path, an option without
    // its value, two sources for the columns at once, and an unknown option.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"unpack", "a", "b"},
        {"pack", "only-one"},
        {"pack", "a", "b", "c"},
        {"dump"},
        {"dump", "a.bytes", "--table"},
        {"dump", "a.bytes", "--table", "Level_Item", "--schema", "x.tsv"},
        {"pack", "a", "b", "--verbose"},
    };
    for (const auto& args : cases) {
        // The first case has no arguments, so the failure message must not read args[0] there.
        EXPECT_EQ(RunTool(args, out, err), 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(err.find("usage"), std::string::npos);
    }
    // The arguments are well formed here and only the source is missing, so the code is 1, as for
    // bad data, and not 2.
    EXPECT_EQ(RunTool({"pack", "/nonexistent/x.tsv", "/tmp/x.bytes"}, out, err), 1);
    EXPECT_NE(err.find("cannot read"), std::string::npos);
}

}  // namespace
