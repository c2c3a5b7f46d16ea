// The binary config tables: column readers, table loading and its failure handling,
// the row classes of every table and the manager. Fixtures are built byte by byte here.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/data/LocalModels/LocalModelManager.h"
#include "game/data/LocalModels/TableSchemas.h"
#include "support/ErrorLines.h"
#include "support/TempDir.h"

namespace {

using namespace Game::LocalModels;
using Bytes = std::vector<std::uint8_t>;

// Big-endian byte fixtures.
class ByteWriter {
public:
    // Takes a 32-bit value and keeps only its low 16 bits, so a test can pass a negative or an
    // unsigned pattern: -5 is written as FF FB, and 0xFFFF gives the same bytes as -1.
    ByteWriter& I16(std::int32_t v) { return Put(static_cast<std::uint16_t>(v), 2); }
    // The wide parameter lets callers pass counts such as -1 or 0x7FFFFFFF without a cast; the low
    // 32 bits are written, so -1 becomes FF FF FF FF.
    ByteWriter& I32(std::int64_t v) { return Put(static_cast<std::uint32_t>(v), 4); }
    ByteWriter& I64(std::int64_t v) { return Put(static_cast<std::uint64_t>(v), 8); }
    ByteWriter& Raw(std::initializer_list<std::uint8_t> raw) {
        bytes.insert(bytes.end(), raw.begin(), raw.end());
        return *this;
    }
    // The length field counts its own two bytes as well as the text, which is what the string
    // readers expect: "ABC" is written as 00 05 41 42 43, and an empty string as 00 02.
    ByteWriter& Str(std::string_view text) {
        I16(static_cast<std::int32_t>(text.size()) + 2);
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    ByteWriter& Append(const Bytes& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    Bytes bytes;

private:
    // Emits the highest byte first by shifting down from width - 1. For v = 0x1234 and width 2, i
    // = 1 pushes 0x12 and i = 0 pushes 0x34.
    ByteWriter& Put(std::uint64_t v, int width) {
        for (int i = width - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
};

// One Level_Item row; rowLength is what the row-length field claims.
Bytes LevelRow(int id, std::string_view crown, int guide = 0, int rowLength = -1) {
    ByteWriter columns;
    // The order here has to follow the Level_Item columns, because the file carries no column
    // names. Most values derive from the id so that tests can predict them: id 2 gives Level 2,
    // Map 102, UnlockPreposition 1 and RewardGold 20.
    columns.I32(id).I32(id).I32(100 + id).I32(id - 1).I32(10 * id).Str(crown).I32(guide);
    ByteWriter row;
    // A negative rowLength means "use the real length", which is the column bytes plus the two
    // bytes of the field itself. To store a negative length a caller passes its unsigned pattern
    // instead: 0xFFFF ends up in the file as -1.
    row.I16(rowLength >= 0 ? rowLength : static_cast<int>(columns.bytes.size()) + 2).Append(columns.bytes);
    return row.bytes;
}

// The count is written as given and is not checked against the number of rows, so tests can
// announce too many rows or a negative number of them.
Bytes Table(std::int64_t count, std::initializer_list<Bytes> rows) {
    ByteWriter table;
    table.I32(count);
    for (const auto& row : rows) table.Append(row);
    return table.bytes;
}

struct LogLine {
    Engine::LogLevel level;
    std::string text;
};

// Collects log lines with their level while it lives.
class LevelLogCatcher {
public:
    // The listener captures this, so the object must stay at one address while registered. That is
    // why copying is deleted below and why the destructor has to unregister.
    LevelLogCatcher() {
        id = Engine::Log::AddListener(
            [this](Engine::LogLevel level, const std::string& text) { lines.push_back({level, text}); });
    }
    ~LevelLogCatcher() { Engine::Log::RemoveListener(id); }
    LevelLogCatcher(const LevelLogCatcher&) = delete;
    LevelLogCatcher& operator=(const LevelLogCatcher&) = delete;

    // Both the level and the whole text must match, so a right message at the wrong level does not
    // count. Use HasContaining where the text has parts that vary.
    bool Has(Engine::LogLevel level, const std::string& exact) const {
        for (const auto& line : lines) {
            if (line.level == level && line.text == exact) return true;
        }
        return false;
    }
    bool HasContaining(Engine::LogLevel level, const std::string& part) const {
        for (const auto& line : lines) {
            if (line.level == level && line.text.find(part) != std::string::npos) return true;
        }
        return false;
    }
    int CountAt(Engine::LogLevel level) const {
        int count = 0;
        for (const auto& line : lines) count += line.level == level ? 1 : 0;
        return count;
    }
    std::vector<LogLine> lines;

private:
    // Handle returned by AddListener; the destructor needs it to remove exactly this listener.
    int id = 0;
};

// A row that runs the given reads, for testing the column readers one by one.
class ProbeBean final : public LocalBean {
public:
    // The callback receives the bean itself, because the column readers are methods of the row and
    // work on its cursor.
    explicit ProbeBean(std::function<void(LocalBean&)> reads) : reads(std::move(reads)) {}
    std::string_view GetFilename() const override { return "Probe"; }
    std::unique_ptr<LocalBean> createBean() const override { return std::make_unique<ProbeBean>(reads); }

protected:
    // Reports success whatever was read, so in these tests a bad column can show itself only as a
    // TableReadError thrown by a reader.
    bool readImpl() override {
        reads(*this);
        return true;
    }

private:
    std::function<void(LocalBean&)> reads;
};

// Reads one probe row (two bytes of row length come first) and returns the end position.
int ReadProbe(const Bytes& columns, const std::function<void(LocalBean&)>& reads) {
    // The row length 0x1234 matches none of the fixtures; it only fills the two bytes that
    // readFromBytes consumes before the columns. Returned end positions therefore include them: a
    // four-byte int column ends at 6.
    ByteWriter row;
    row.I16(0x1234).Append(columns);
    ProbeBean bean(reads);
    return bean.readFromBytes(row.bytes, 0);
}

// ---------------------------------------------------------------- column readers

TEST(LocalBeanReaders, BoolIsTrueOnlyWhenTheTwoBytesHoldOne) {
    const struct {
        Bytes raw;
        bool expected;
    } cases[] = {
        {{0x00, 0x01}, true},  {{0x00, 0x02}, false}, {{0x01, 0x00}, false},
        {{0x00, 0x00}, false}, {{0xFF, 0xFF}, false}, {{0x01, 0x01}, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected result, so the check cannot pass unless the
        // reader really delivered a value.
        bool value = !c.expected;
        const int end = ReadProbe(c.raw, [&](LocalBean& b) { value = b.readBool(); });
        EXPECT_EQ(value, c.expected) << int(c.raw[0]) << " " << int(c.raw[1]);
        EXPECT_EQ(end, 4) << "a bool takes two bytes";
    }
}

// Each end is 2 for the row length, 2 for the string length and n for the text. With 00 05 'A' 'B'
// 'C', n is 5 - 2 = 3 and the end is 7; with 00 03 before the same letters n is 1, so only "A" is
// taken and the end is 5.
TEST(LocalBeanReaders, StringLengthCountsItsOwnTwoBytes) {
    const struct {
        Bytes raw;
        std::string expected;
        int end;
    } cases[] = {
        {{0x00, 0x02}, "", 4},
        {{0x00, 0x05, 'A', 'B', 'C'}, "ABC", 7},
        {{0x00, 0x03, 'A', 'B', 'C'}, "A", 5},  // the rest belongs to the next column
        {{0x00, 0x04, 0xC3, 0xA9}, "\xC3\xA9", 6},
        // Ill-formed UTF-8 becomes U+FFFD; the cursor still moves past all n bytes.
        {{0x00, 0x04, 0xC3, 0x28}, "\xEF\xBF\xBD(", 6},
        {{0x00, 0x03, 0xFF}, "\xEF\xBF\xBD", 5},
        {{0x00, 0x05, 0xED, 0xA0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 7},  // a surrogate
        {{0x00, 0x05, 0xE2, 0x82, 'x'}, "\xEF\xBF\xBDx", 7},  // a cut sequence is one U+FFFD
    };
    // Both string readers run over the same bytes and must agree, including on the replacement of
    // ill-formed UTF-8. In C3 28 the lead byte has no continuation byte after it, so C3 is
    // replaced and 28 survives as "(".
    for (const auto& c : cases) {
        std::string value = "unset";
        std::string common = "unset";
        const int end = ReadProbe(c.raw, [&](LocalBean& b) { value = b.readLocalString(); });
        ReadProbe(c.raw, [&](LocalBean& b) { common = b.readCommonString(); });
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(common, c.expected);
        EXPECT_EQ(end, c.end);
    }
}

// The length is a signed 16-bit number, so 80 00 is -32768 and n becomes -32770, which no longer
// fits 16 bits; the subtraction has to be done in a wider type. Lengths that are valid but exceed
// the remaining bytes must fail too, instead of returning a shortened text.
TEST(LocalBeanReaders, StringLengthBelowTwoOrPastTheEndFailsTheRow) {
    const Bytes cases[] = {
        {0x00, 0x01}, {0x00, 0x00}, {0xFF, 0xFF}, {0x80, 0x00},  // n = L - 2 is negative
        {0x00, 0x06, 'A', 'B'},                                   // four bytes announced, two present
        {0x00},                                                   // not even the length
    };
    for (const auto& raw : cases) {
        EXPECT_THROW(ReadProbe(raw, [](LocalBean& b) { b.readLocalString(); }), TableReadError);
    }
}

TEST(LocalBeanReaders, NumbersAreBigEndianTwosComplement) {
    std::int32_t i1 = 0, i2 = 0, i3 = 0;
    std::int16_t s1 = 0, s2 = 0;
    std::int64_t l1 = 0, l2 = 0;
    float f1 = 0, f2 = 0;
    double d1 = 0, d2 = 0;
    ByteWriter raw;
    // These bytes are laid out in the exact order of the reads below: three ints, two shorts, two
    // longs, two floats and two doubles, 56 bytes in all. No padding or type marks separate them,
    // so adding or moving a value here needs the same change in the lambda.
    raw.Raw({0xFF, 0xFF, 0xFF, 0xFE, 0x12, 0x34, 0x56, 0x78, 0x80, 0x00, 0x00, 0x00})
        .Raw({0xFF, 0x85, 0x7F, 0xFF})
        .Raw({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00})
        .Raw({0x3F, 0x80, 0x00, 0x00, 0xC0, 0x49, 0x0F, 0xDB})
        .Raw({0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18});
    const int end = ReadProbe(raw.bytes, [&](LocalBean& b) {
        i1 = b.readInt();
        i2 = b.readInt();
        i3 = b.readInt();
        s1 = b.readShort();
        s2 = b.readShort();
        l1 = b.readLong();
        l2 = b.readLong();
        f1 = b.readFloat();
        f2 = b.readFloat();
        d1 = b.readDouble();
        d2 = b.readDouble();
    });
    EXPECT_EQ(i1, -2);
    EXPECT_EQ(i2, 0x12345678);
    EXPECT_EQ(i3, INT32_MIN);
    EXPECT_EQ(s1, -123);
    EXPECT_EQ(s2, 32767);
    EXPECT_EQ(l1, -1);
    EXPECT_EQ(l2, std::int64_t{1} << 40);
    EXPECT_EQ(f1, 1.0f);
    EXPECT_EQ(f2, -3.14159274f);
    EXPECT_EQ(d1, 1.0);
    EXPECT_EQ(d2, 3.141592653589793);
    // The final position proves that each reader moved by its own width; with the row length in
    // front, 56 column bytes end at 58.
    EXPECT_EQ(end, 2 + static_cast<int>(raw.bytes.size()));
}

// A tick is 100 nanoseconds, so one millisecond is 10,000 ticks, and t1970 is the tick count from
// 0001-01-01 to 1970-01-01. For -1000 ms the result is t1970 - 10,000,000; for -62135596800000 ms
// the two parts cancel to 0, the lowest value allowed.
TEST(LocalBeanReaders, DatesAreMillisecondsSince1970AsTicks) {
    constexpr std::int64_t t1970 = 621355968000000000;
    const struct {
        std::int64_t millis;
        std::int64_t ticks;
    } cases[] = {
        {1000, t1970 + 10'000'000},  // 1970-01-01 00:00:01
        {0, t1970},
        {-1000, t1970 - 10'000'000},
        {-62135596800000, 0},                                 // 0001-01-01 00:00:00
        {253402300799999, 3155378975999990000},                // 9999-12-31 23:59:59.999
        {1709317800000, t1970 + 1709317800000 * 10'000},     // 2024-03-01T18:30:00
    };
    for (const auto& c : cases) {
        DateTime value;
        ReadProbe(ByteWriter().I64(c.millis).bytes, [&](LocalBean& b) { value = b.readDate(); });
        EXPECT_EQ(value.ticks, c.ticks) << c.millis;
    }
    // Outside the date-time range the ticks would overflow: the row fails instead.
    for (std::int64_t millis : {std::int64_t{-62135596800001}, std::int64_t{253402300800000}, INT64_MIN, INT64_MAX}) {
        // The first two values lie one millisecond outside the lower and upper limits accepted
        // above, which pins the range check exactly. The two extremes would overflow 64 bits if
        // multiplied by 10,000 before being checked.
        EXPECT_THROW(ReadProbe(ByteWriter().I64(millis).bytes, [](LocalBean& b) { b.readDate(); }), TableReadError)
            << millis;
    }
}

// One bean reads two rows in turn. The first takes 2 + 4 bytes and ends at 6 although it claims
// 999, and the second starts there and ends at 12 although it claims -5. The next row's start must
// therefore come from the returned position, not from getLength.
TEST(LocalBeanReaders, RowLengthIsKeptButNeverMovesTheCursor) {
    ProbeBean bean([](LocalBean& b) { b.readInt(); });
    const Bytes raw = ByteWriter().I16(999).I32(7).I16(-5).I32(8).bytes;
    EXPECT_EQ(bean.readFromBytes(raw, 0), 6);
    EXPECT_EQ(bean.getLength(), 999);
    EXPECT_EQ(bean.readFromBytes(raw, 6), 12);
    EXPECT_EQ(bean.getLength(), -5);
}

// The short after the copied block shows where the cursor stands: three bytes are copied, 00 2A
// follows, and the end is 2 + 3 + 2 = 7. The fourth buffer byte must stay 0, which shows that
// nothing is written beyond the requested count.
TEST(LocalBeanReaders, ReadBytesCopiesAndAdvances) {
    std::uint8_t buffer[4] = {};
    std::int16_t after = 0;
    const int end = ReadProbe({0xDE, 0xAD, 0xBE, 0x00, 0x2A}, [&](LocalBean& b) {
        b.readBytes(buffer, 3);
        after = b.readShort();
    });
    EXPECT_EQ(buffer[0], 0xDE);
    EXPECT_EQ(buffer[1], 0xAD);
    EXPECT_EQ(buffer[2], 0xBE);
    EXPECT_EQ(buffer[3], 0x00);
    EXPECT_EQ(after, 0x002A);
    EXPECT_EQ(end, 7);
    EXPECT_THROW(ReadProbe({0x01, 0x02}, [&](LocalBean& b) { b.readBytes(buffer, 3); }), TableReadError);
    EXPECT_THROW(ReadProbe({0x01, 0x02}, [&](LocalBean& b) { b.readBytes(buffer, -1); }), TableReadError);
    // Six source bytes are present, so a request for five cannot fail for lack of input; the
    // four-byte destination is the only reason left for the error.
    EXPECT_THROW(ReadProbe({1, 2, 3, 4, 5, 6}, [&](LocalBean& b) { b.readBytes(buffer, 5); }), TableReadError)
        << "more than the buffer holds";
}

TEST(LocalBeanReaders, EveryReaderRefusesToReadPastTheEnd) {
    const std::function<void(LocalBean&)> readers[] = {
        [](LocalBean& b) { b.readInt(); },    [](LocalBean& b) { b.readShort(); },
        [](LocalBean& b) { b.readBool(); },   [](LocalBean& b) { b.readLong(); },
        [](LocalBean& b) { b.readFloat(); },  [](LocalBean& b) { b.readDouble(); },
        [](LocalBean& b) { b.readDate(); },   [](LocalBean& b) { b.readLocalString(); },
    };
    // A single column byte is less than the narrowest of these readers needs, which is two, so
    // each of them must throw rather than return a value built from part of its bytes.
    for (const auto& read : readers) {
        EXPECT_THROW(ReadProbe({0x00}, read), TableReadError);
    }
    ProbeBean bean([](LocalBean& b) { b.readInt(); });
    // The row is six bytes long, so 7 is already past its end. An offset below zero, an offset
    // past the end and an empty buffer must each raise TableReadError before anything is read.
    const Bytes raw = ByteWriter().I16(0).I32(1).bytes;
    EXPECT_THROW(bean.readFromBytes(raw, -1), TableReadError);
    EXPECT_THROW(bean.readFromBytes(raw, 7), TableReadError);
    EXPECT_THROW(bean.readFromBytes({}, 0), TableReadError);
}

TEST(LocalBeanReaders, ToCommonStringReturnsItsArgument) {
    ProbeBean bean([](LocalBean&) {});
    EXPECT_EQ(bean.toCommonString("Shop_Title"), "Shop_Title");
}

// ---------------------------------------------------------------- table files

class TableFilesTest : public ::testing::Test {
protected:
    // The resource root is shared by the whole process, so the old value is saved before it is
    // replaced and put back by the destructor; otherwise later tests would look for their files in
    // this test's folder.
    TableFilesTest() : previousRoot(Engine::Resources::Root()) { Engine::Resources::SetRoot(dir.path()); }
    ~TableFilesTest() override { Engine::Resources::SetRoot(previousRoot); }

    // The file on disk has the extension .bytes, while the loader's messages name the path without
    // it. Truncating lets a test replace a table by writing it again, and the stream closes on
    // return, so the bytes are flushed before a model opens the file.
    void Write(std::string_view table, const Bytes& bytes) {
        const auto folder = dir.path() / "Pack" / "ExcelData";
        std::filesystem::create_directories(folder);
        std::ofstream out(folder / (std::string(table) + ".bytes"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Declared first so that the folder exists when the constructor body points the root at it,
    // and is destroyed last, after the destructor body has restored the old root.
    TempDir dir{"inkbloom-tables"};
    std::filesystem::path previousRoot;
    LevelLogCatcher log;
};

// Four zero bytes are a valid table with no rows. This differs from a file of zero bytes, which is
// reported as not found, so the check is on a silent success and not merely on an empty list.
TEST_F(TableFilesTest, ZeroRowCountIsAnEmptyTableReadSuccessfully) {
    Write("Level_Item", {0, 0, 0, 0});
    Model::Level_ItemModel model;
    EXPECT_TRUE(model.ReadSucceeded());
    EXPECT_TRUE(model.GetAllElements().empty());
    EXPECT_EQ(log.CountAt(Engine::LogLevel::Error), 0);
    EXPECT_EQ(log.CountAt(Engine::LogLevel::Info), 0);
}

TEST_F(TableFilesTest, RowsAreReadColumnByColumnWhateverTheRowLengthSays) {
    // The row-length field is ignored: right, zero, too large or negative reads the same.
    for (int rowLength : {-1, 0, 7, 999, 32767, 0xFFFF}) {
        // -1 stands for the true length here, since LevelRow computes it in that case; the
        // negative length is covered by 0xFFFF, which is stored as -1.
        SCOPED_TRACE(rowLength);
        Write("Level_Item", Table(2, {LevelRow(1, "1,200;2,100;3,60", 1, rowLength),
                                      LevelRow(2, "1,220;2,110;3,72.5", 0, rowLength)}));
        Model::Level_ItemModel model;
        ASSERT_TRUE(model.ReadSucceeded());
        const auto& rows = model.GetAllElements();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0]->ID(), 1);
        EXPECT_EQ(rows[0]->Level(), 1);
        EXPECT_EQ(rows[0]->Map(), 101);
        EXPECT_EQ(rows[0]->UnlockPreposition(), 0);
        EXPECT_EQ(rows[0]->RewardGold(), 10);
        EXPECT_EQ(rows[0]->Crown(), "1,200;2,100;3,60");
        EXPECT_EQ(rows[0]->guide(), 1);
        EXPECT_EQ(rows[1]->ID(), 2);
        EXPECT_EQ(rows[1]->Map(), 102);
        EXPECT_EQ(rows[1]->UnlockPreposition(), 1);
        EXPECT_EQ(rows[1]->Crown(), "1,220;2,110;3,72.5");
        EXPECT_EQ(rows[1]->guide(), 0);
        // A lookup must hand out the same row object that the list holds, not a second copy of it.
        EXPECT_EQ(model.GetElementById(2), rows[1]);
        EXPECT_EQ(&model.GetAllElements(), &rows) << "the loader's own list, not a copy";
    }
}

TEST_F(TableFilesTest, BytesAfterTheLastRowAreIgnored) {
    ByteWriter file;
    file.Append(Table(1, {LevelRow(1, "1,200")})).Raw({0xDE, 0xAD, 0xBE, 0xEF, 0x00});
    Write("Level_Item", file.bytes);
    Model::Level_ItemModel model;
    EXPECT_TRUE(model.ReadSucceeded());
    EXPECT_EQ(model.GetAllElements().size(), 1u);
}

TEST_F(TableFilesTest, LaterRowWithTheSameIdWinsLookupsAndBothStayListed) {
    // Lookups go through a key index while the list keeps file order. The third row replaces the
    // first under key 4 in the index, but no row leaves the list, so its size can exceed the
    // number of distinct IDs.
    Write("Level_Item", Table(3, {LevelRow(4, "first"), LevelRow(5, "other"), LevelRow(4, "second")}));
    Model::Level_ItemModel model;
    ASSERT_EQ(model.GetAllElements().size(), 3u);
    EXPECT_EQ(model.GetAllElements()[0]->Crown(), "first");
    EXPECT_EQ(model.GetAllElements()[2]->Crown(), "second");
    ASSERT_NE(model.GetElementById(4), nullptr);
    EXPECT_EQ(model.GetElementById(4)->Crown(), "second");
}

// A miss returns null and logs a warning; it does not throw. The text is compared exactly, so both
// the class name reported by the loader and the key format are fixed by this test, including a
// minus sign for negative keys.
TEST_F(TableFilesTest, UnknownKeyWarnsWithTheLoaderClassName) {
    Write("Level_Item", Table(1, {LevelRow(1, "")}));
    Model::Level_ItemModel model;
    EXPECT_EQ(model.GetElementById(99), nullptr);
    EXPECT_TRUE(log.Has(Engine::LogLevel::Warning, "LocalModels.ModelImpl.Level_ItemModelImpl find element Error key = 99"));
    EXPECT_EQ(model.GetElementById(-3), nullptr);
    EXPECT_TRUE(log.Has(Engine::LogLevel::Warning, "LocalModels.ModelImpl.Level_ItemModelImpl find element Error key = -3"));
}

TEST_F(TableFilesTest, MissingOrEmptyFileLogsNotFindAndLeavesTheTableEmpty) {
    // The order of the two passes matters: the empty file written in the second one stays in the
    // folder, so the case without a file has to run first.
    for (const bool writeEmptyFile : {false, true}) {
        SCOPED_TRACE(writeEmptyFile ? "empty file" : "no file");
        if (writeEmptyFile) Write("Shop_Shop", {});
        // Without this, the line logged in the first pass would satisfy the check in the second.
        log.lines.clear();
        // Has to stand before the model, since loading the table is what logs this error.
        TestSupport::ExpectedErrors notFound{"Config file:Pack/ExcelData/Shop_Shop not Find"};
        Model::Shop_ShopModel model;
        EXPECT_FALSE(model.ReadSucceeded());
        EXPECT_TRUE(model.GetAllElements().empty());
        EXPECT_TRUE(log.Has(Engine::LogLevel::Error, "Config file:Pack/ExcelData/Shop_Shop not Find"));
        EXPECT_EQ(model.GetElementById(1), nullptr);
        EXPECT_TRUE(log.Has(Engine::LogLevel::Warning, "LocalModels.ModelImpl.Shop_ShopModelImpl find element Error key = 1"));
    }
}

TEST_F(TableFilesTest, TruncatedFileKeepsTheCompleteRowsWhereverItIsCut) {
    const Bytes rows[] = {LevelRow(1, "1,200;2,100;3,60"), LevelRow(2, ""), LevelRow(3, "\xC3\xA9t\xC3\xA9")};
    const Bytes full = Table(3, {rows[0], rows[1], rows[2]});
    std::vector<std::size_t> rowEnds;
    // Starts at 4 because the row count comes first. The rows take 44, 28 and 33 bytes, so the
    // ends are 48, 76 and 109.
    std::size_t end = 4;
    for (const auto& row : rows) rowEnds.push_back(end += row.size());

    // Cuts the file at each length from one byte up to one short of the whole. Zero is left out
    // because an empty file takes the "not Find" path. A cut at 76 falls exactly on a row boundary
    // and must still fail, with two rows kept, because the count promises three.
    for (std::size_t cut = 1; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        Write("Level_Item", Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
        log.lines.clear();
        Model::Level_ItemModel model;
        std::size_t complete = 0;
        while (complete < rowEnds.size() && rowEnds[complete] <= cut) ++complete;
        EXPECT_FALSE(model.ReadSucceeded());
        ASSERT_EQ(model.GetAllElements().size(), complete);
        // Comparing the IDs shows that the kept rows are the first ones, in file order, and that
        // no half-read row slipped in among them.
        for (std::size_t i = 0; i < complete; ++i) EXPECT_EQ(model.GetAllElements()[i]->ID(), static_cast<int>(i) + 1);
        EXPECT_TRUE(log.HasContaining(Engine::LogLevel::Info, "read past the end"));
        EXPECT_TRUE(log.HasContaining(Engine::LogLevel::Info, "Pack/ExcelData/Level_Item"));
    }
    // The uncut file must load completely, which shows that the failures above come from the cuts
    // and not from the fixture.
    Write("Level_Item", full);
    Model::Level_ItemModel whole;
    EXPECT_TRUE(whole.ReadSucceeded());
    EXPECT_EQ(whole.GetAllElements().size(), 3u);
    EXPECT_EQ(whole.GetAllElements()[2]->Crown(), "\xC3\xA9t\xC3\xA9");
}

// Loading ends at the first row that cannot be read, so even a count of 0x7FFFFFFF costs only one
// failed attempt after the two real rows. Those stay available both in the list and through
// lookups.
TEST_F(TableFilesTest, RowCountLargerThanTheRowsPresentKeepsThemAndFails) {
    for (std::int64_t count : {3, 1000, 0x7FFFFFFF}) {
        SCOPED_TRACE(count);
        Write("Level_Item", Table(count, {LevelRow(1, "a"), LevelRow(2, "b")}));
        log.lines.clear();
        Model::Level_ItemModel model;
        EXPECT_FALSE(model.ReadSucceeded());
        ASSERT_EQ(model.GetAllElements().size(), 2u);
        EXPECT_EQ(model.GetElementById(2)->Crown(), "b");
        EXPECT_TRUE(log.HasContaining(Engine::LogLevel::Info, "read past the end"));
    }
}

TEST_F(TableFilesTest, NegativeStringLengthDropsThatRowAndKeepsTheOnesBefore) {
    ByteWriter bad;
    // The five ints are sound, and then the string length FF F0 reads as -16. The message quotes
    // this stored length, not the text length of -18 that remains after subtracting the two length
    // bytes.
    bad.I16(0).I32(2).I32(2).I32(2).I32(1).I32(20).Raw({0xFF, 0xF0}).Raw({'x', 'y', 'z', 0, 0, 0, 0});
    Write("Level_Item", Table(3, {LevelRow(1, "ok"), bad.bytes, LevelRow(3, "never read")}));
    Model::Level_ItemModel model;
    EXPECT_FALSE(model.ReadSucceeded());
    // The third row is well formed but is not reached. A row's start is known only from where the
    // previous row's columns ended, so after a bad column the loader cannot find its place again.
    ASSERT_EQ(model.GetAllElements().size(), 1u);
    EXPECT_EQ(model.GetAllElements()[0]->Crown(), "ok");
    EXPECT_TRUE(log.HasContaining(Engine::LogLevel::Info, "bad string length -16"));
}

TEST_F(TableFilesTest, NegativeRowCountIsACorruptFile) {
    Write("Level_Item", Table(-1, {LevelRow(1, "a")}));
    Model::Level_ItemModel model;
    EXPECT_FALSE(model.ReadSucceeded());
    EXPECT_TRUE(model.GetAllElements().empty());
    // A negative count is reported as corruption, not treated like zero: the table is equally
    // empty, but ReadSucceeded is false and the log says why. The valid row behind the count is
    // not read.
    EXPECT_TRUE(log.HasContaining(Engine::LogLevel::Info, "negative row count -1"));
}

TEST_F(TableFilesTest, FileShorterThanTheRowCountFails) {
    // Three bytes are present, so the file is neither missing nor empty, yet the count itself
    // cannot be read. That sends it down the corrupt-file path with an Info line instead of the
    // "not Find" error.
    Write("Level_Item", {0x00, 0x00, 0x01});
    Model::Level_ItemModel model;
    EXPECT_FALSE(model.ReadSucceeded());
    EXPECT_TRUE(model.GetAllElements().empty());
    EXPECT_TRUE(log.HasContaining(Engine::LogLevel::Info, "the row count needs 4 bytes"));
}

// A row class that reports failure for ID 0, as a generated row never does.
class FailingRow final : public LocalBean {
public:
    // This name selects the file to load, so it must match the one the test passes to Write.
    std::string_view GetFilename() const override { return "FailingRow"; }
    std::unique_ptr<LocalBean> createBean() const override { return std::make_unique<FailingRow>(); }
    int ID() const { return id; }

protected:
    // Returning false is a second way to fail, separate from a reader throwing TableReadError. The
    // loader reports it differently too: an Error line "read resource file failed" instead of an
    // Info line with the details.
    bool readImpl() override {
        id = readInt();
        return id != 0;
    }

private:
    int id = 0;
};

class FailingRowModel final : public LocalModel<FailingRow, int> {
public:
    // The load is started here and not left to a base constructor, because it depends on the
    // virtual functions below, and during base construction a virtual call would not reach this
    // class.
    FailingRowModel() { initialise(); }

protected:
    // A row object doubles as the builder: its createBean makes a fresh, empty row.
    std::unique_ptr<BeanBuilder> GetBuilder() const override { return std::make_unique<FailingRow>(); }
    int GetBeanKey(const FailingRow& bean) const override { return bean.ID(); }
    std::string GetClassName() const override { return "Test.FailingRowModel"; }
};

TEST_F(TableFilesTest, RowReportingFailureEndsLoadingWithTheReadFailedError) {
    // Three rows of six bytes with the IDs 1, 0 and 2. The second reports failure, so only ID 1 is
    // kept; the row with ID 2 is intact but comes after the stop.
    Write("FailingRow", ByteWriter().I32(3).I16(6).I32(1).I16(6).I32(0).I16(6).I32(2).bytes);
    TestSupport::ExpectErrorLines("read resource file failed :: Pack/ExcelData/FailingRow", 1);
    FailingRowModel model;
    EXPECT_FALSE(model.ReadSucceeded());
    ASSERT_EQ(model.GetAllElement().size(), 1u);
    EXPECT_EQ(model.GetAllElement()[0]->ID(), 1);
    EXPECT_NE(model.GetElementById(1), nullptr);
    EXPECT_TRUE(log.Has(Engine::LogLevel::Error, "read resource file failed :: Pack/ExcelData/FailingRow"));
}

// ---------------------------------------------------------------- the tables

TEST(TableSchemas, EveryTableHasItsColumnsInFileOrder) {
    using T = ColumnType;
    // The column order is the binary layout. Swapping two int columns in a schema would still read
    // without an error and would simply exchange their values, which is why names and types are
    // compared position by position. The spelling, such as Describe against describe, is part of
    // the comparison.
    const struct {
        std::string_view table;
        std::vector<std::pair<std::string_view, ColumnType>> columns;
    } expected[] = {
        {"Level_Item",
         {{"ID", T::Int}, {"Level", T::Int}, {"Map", T::Int}, {"UnlockPreposition", T::Int}, {"RewardGold", T::Int},
          {"Crown", T::String}, {"guide", T::Int}}},
        {"ItemTemp_Award",
         {{"ID", T::Int}, {"Describe", T::String}, {"Type", T::Int}, {"Name", T::String}, {"Icon", T::String},
          {"IsNormar", T::Int}}},
        {"Shop_Shop", {{"ID", T::Int}, {"ItemId", T::Int}, {"Type", T::Int}, {"Price", T::Int}}},
        {"Turntable_Award",
         {{"ID", T::Int}, {"Describe", T::String}, {"Type", T::Int}, {"Name", T::String}, {"Icon", T::String},
          {"power", T::Int}, {"num", T::Int}}},
        {"VideoReward_Gold", {{"ID", T::Int}, {"Gold", T::Int}, {"Probability", T::Int}}},
        {"VideoReward_Item", {{"ID", T::Int}, {"ItemId", T::Int}, {"Probability", T::Int}}},
        {"Item_Award",
         {{"ID", T::Int}, {"describe", T::String}, {"type", T::Int}, {"name", T::String}, {"nameIndex", T::Int},
          {"icon", T::String}}},
        {"Item_Type", {{"ID", T::Int}, {"describe", T::String}, {"AwardType", T::Int}, {"descIndex", T::Int}}},
        {"ItemTemp_Type", {{"ID", T::Int}, {"describe", T::String}, {"AwardType", T::Int}, {"descIndex", T::Int}}},
    };
    // The loop below looks only at tables listed here, so this size check is what notices a schema
    // that was added without an expected entry.
    EXPECT_EQ(AllTableSchemas().size(), std::size(expected));
    for (const auto& table : expected) {
        SCOPED_TRACE(table.table);
        const TableSchema* schema = FindTableSchema(table.table);
        ASSERT_NE(schema, nullptr);
        // Stops the test on a differing column count, because the loop indexes both lists with the
        // same i.
        ASSERT_EQ(schema->columns.size(), table.columns.size());
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            EXPECT_EQ(schema->columns[i].name, table.columns[i].first);
            EXPECT_EQ(schema->columns[i].type, table.columns[i].second) << table.columns[i].first;
        }
    }
    EXPECT_EQ(FindTableSchema("Nope"), nullptr);
}

TEST(TableSchemas, TypeNamesRoundTrip) {
    for (auto type : {ColumnType::Int, ColumnType::Short, ColumnType::Bool, ColumnType::Long, ColumnType::Float,
                      ColumnType::Double, ColumnType::Date, ColumnType::String}) {
        EXPECT_EQ(ParseColumnTypeName(ColumnTypeName(type)), type);
    }
    // Type names are matched exactly: a longer word or a capital letter gives nullopt, not the
    // nearest type.
    EXPECT_EQ(ParseColumnTypeName("integer"), std::nullopt);
    EXPECT_EQ(ParseColumnTypeName("Int"), std::nullopt);
}

TEST(TableRows, FileNameIsTheClassNameAndBuildersMakeEmptyRows) {
    EXPECT_EQ(Bean::Level_Item::data_file, "Level_Item");
    EXPECT_EQ(Bean::Shop_Shop().GetFilename(), "Shop_Shop");
    EXPECT_EQ(Bean::ItemTemp_Type().GetFilename(), "ItemTemp_Type");
    const auto made = Bean::Turntable_Award().createBean();
    // Confirms the dynamic type first; the static_casts on the next lines depend on it.
    ASSERT_NE(dynamic_cast<Bean::Turntable_Award*>(made.get()), nullptr);
    EXPECT_EQ(static_cast<Bean::Turntable_Award&>(*made).ID(), 0);
    EXPECT_EQ(static_cast<Bean::Turntable_Award&>(*made).Icon(), "");
}

TEST_F(TableFilesTest, EachTableReadsItsColumnsInTheirOrder) {
    // Wraps columns into a row whose length field is right, counting its own two bytes.
    auto row = [](const ByteWriter& columns) {
        return ByteWriter().I16(static_cast<int>(columns.bytes.size()) + 2).Append(columns.bytes).bytes;
    };
    Write("ItemTemp_Award",
          Table(1, {row(ByteWriter().I32(201).Str("Clear blue water").I32(1).Str("Sky Blue").Str("3DA5F5FF").I32(1))}));
    Write("Shop_Shop", Table(1, {row(ByteWriter().I32(3).I32(202).I32(1).I32(450))}));
    Write("Turntable_Award",
          Table(1, {row(ByteWriter().I32(6).Str("coins").I32(3).Str("Coin Bag").Str("Wheel_GoldBag").I32(10).I32(100))}));
    // Columns of the same type are given different values within a row, so a mix-up shows: here
    // reading Gold and Probability the wrong way round would give 15 and 150.
    Write("VideoReward_Gold", Table(1, {row(ByteWriter().I32(2).I32(150).I32(15))}));
    Write("VideoReward_Item", Table(1, {row(ByteWriter().I32(9).I32(305).I32(12))}));
    Write("Item_Award", Table(1, {row(ByteWriter().I32(1).Str("d").I32(2).Str("n").I32(3).Str("i"))}));
    Write("Item_Type", Table(1, {row(ByteWriter().I32(4).Str("dt").I32(5).I32(6))}));
    Write("ItemTemp_Type", Table(1, {row(ByteWriter().I32(7).Str("dtt").I32(8).I32(9))}));

    // The model is a temporary that is gone after this statement, yet the row is used below. The
    // lookup result must therefore keep the row alive by itself; a plain pointer into the model
    // would dangle.
    const auto item = Model::ItemTemp_AwardModel().GetElementById(201);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Describe(), "Clear blue water");
    EXPECT_EQ(item->Type(), 1);
    EXPECT_EQ(item->Name(), "Sky Blue");
    EXPECT_EQ(item->Icon(), "3DA5F5FF");
    EXPECT_EQ(item->IsNormar(), 1);

    const auto shop = Model::Shop_ShopModel().GetElementById(3);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->ItemId(), 202);
    EXPECT_EQ(shop->Type(), 1);
    EXPECT_EQ(shop->Price(), 450);

    const auto slot = Model::Turntable_AwardModel().GetElementById(6);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->Describe(), "coins");
    EXPECT_EQ(slot->Type(), 3);
    EXPECT_EQ(slot->Name(), "Coin Bag");
    EXPECT_EQ(slot->Icon(), "Wheel_GoldBag");
    EXPECT_EQ(slot->power(), 10);
    EXPECT_EQ(slot->num(), 100);

    const auto gold = Model::VideoReward_GoldModel().GetElementById(2);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->Gold(), 150);
    EXPECT_EQ(gold->Probability(), 15);

    const auto prize = Model::VideoReward_ItemModel().GetElementById(9);
    ASSERT_NE(prize, nullptr);
    EXPECT_EQ(prize->ItemId(), 305);
    EXPECT_EQ(prize->Probability(), 12);

    const auto award = Model::Item_AwardModel().GetElementById(1);
    ASSERT_NE(award, nullptr);
    EXPECT_EQ(award->describe(), "d");
    EXPECT_EQ(award->type(), 2);
    EXPECT_EQ(award->name(), "n");
    EXPECT_EQ(award->nameIndex(), 3);
    EXPECT_EQ(award->icon(), "i");

    const auto itemType = Model::Item_TypeModel().GetElementById(4);
    ASSERT_NE(itemType, nullptr);
    EXPECT_EQ(itemType->describe(), "dt");
    EXPECT_EQ(itemType->AwardType(), 5);
    EXPECT_EQ(itemType->descIndex(), 6);

    const auto tempType = Model::ItemTemp_TypeModel().GetElementById(7);
    ASSERT_NE(tempType, nullptr);
    EXPECT_EQ(tempType->describe(), "dtt");
    EXPECT_EQ(tempType->AwardType(), 8);
    EXPECT_EQ(tempType->descIndex(), 9);
    // A failed lookup logs a warning, so a count of zero confirms that each key was found.
    EXPECT_EQ(log.CountAt(Engine::LogLevel::Warning), 0);
}

// ---------------------------------------------------------------- the manager

TEST_F(TableFilesTest, ManagerLoadsEachTableOnFirstRequestAndKeepsIt) {
    LocalModelManager manager;
    // Nothing is read before the first request: a file written now is still seen.
    Write("Level_Item", Table(1, {LevelRow(1, "first")}));
    auto& levels = manager.GetLevel_ItemModelInstance();
    ASSERT_EQ(levels.GetAllElements().size(), 1u);

    // Changes the file after the first request. A manager that read it again would now return two
    // rows, with "changed" as the first crown.
    Write("Level_Item", Table(2, {LevelRow(1, "changed"), LevelRow(2, "new")}));
    // Equal addresses show that the manager hands out one lasting object, so a reference such as
    // levels stays valid across later requests.
    EXPECT_EQ(&manager.GetLevel_ItemModelInstance(), &levels);
    ASSERT_EQ(manager.GetLevel_ItemModelInstance().GetAllElements().size(), 1u) << "never reloaded";
    EXPECT_EQ(manager.GetLevel_ItemModelInstance().GetElementById(1)->Crown(), "first");
}

TEST_F(TableFilesTest, ManagerAccessorsReachTheirOwnTables) {
    auto row = [](const ByteWriter& columns) {
        return ByteWriter().I16(static_cast<int>(columns.bytes.size()) + 2).Append(columns.bytes).bytes;
    };
    // Each table gets an ID that no other table has, from 11 to 16, so an accessor wired to the
    // wrong table would miss its key and return null.
    Write("Level_Item", Table(1, {LevelRow(11, "")}));
    Write("ItemTemp_Award", Table(1, {row(ByteWriter().I32(12).Str("").I32(0).Str("").Str("").I32(0))}));
    Write("Shop_Shop", Table(1, {row(ByteWriter().I32(13).I32(0).I32(1).I32(0))}));
    Write("Turntable_Award", Table(1, {row(ByteWriter().I32(14).Str("").I32(3).Str("").Str("").I32(1).I32(1))}));
    Write("VideoReward_Gold", Table(1, {row(ByteWriter().I32(15).I32(1).I32(1))}));
    Write("VideoReward_Item", Table(1, {row(ByteWriter().I32(16).I32(1).I32(1))}));

    LocalModelManager manager;
    EXPECT_NE(manager.GetLevel_ItemModelInstance().GetElementById(11), nullptr);
    EXPECT_NE(manager.GetItemTemp_AwardModelInstance().GetElementById(12), nullptr);
    EXPECT_NE(manager.GetShop_ShopModelInstance().GetElementById(13), nullptr);
    EXPECT_NE(manager.GetTurntable_AwardModelInstance().GetElementById(14), nullptr);
    EXPECT_NE(manager.GetVideoReward_GoldModelInstance().GetElementById(15), nullptr);
    EXPECT_NE(manager.GetVideoReward_ItemModelInstance().GetElementById(16), nullptr);
    EXPECT_EQ(log.CountAt(Engine::LogLevel::Warning), 0);
    // Only six table files exist in this folder. If the manager also loaded a table nobody asked
    // for, such as Item_Type, its missing file would log an error and fail this check.
    EXPECT_EQ(log.CountAt(Engine::LogLevel::Error), 0);
}

TEST_F(TableFilesTest, MissingLevelTableLeavesTheLevelListEmpty) {
    TestSupport::ExpectErrorLines("Config file:Pack/ExcelData/Level_Item not Find", 1);
    LocalModelManager manager;
    // The accessor still returns a usable model when the file is missing, so callers can loop over
    // the list without a null check and simply find no levels.
    EXPECT_TRUE(manager.GetLevel_ItemModelInstance().GetAllElements().empty());
    EXPECT_TRUE(log.Has(Engine::LogLevel::Error, "Config file:Pack/ExcelData/Level_Item not Find"));
}

}  // namespace
