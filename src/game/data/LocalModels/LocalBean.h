// Reading one row of a binary config table. A table file is a big-endian signed 32-bit
// row count followed by the rows back to back; each row starts with a 16-bit row length
// (kept in messageLength, never used to move the cursor) and then holds its columns in
// the table's fixed order. Every read is bounds-checked: running past the end of the
// data, or a string length below two, raises TableReadError, which the table loader
// catches so the rows complete before the fault stay loaded.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "game/data/LocalModels/TableSchemas.h"

namespace Game::LocalModels {

// A date-time as 100-nanosecond ticks counted from 0001-01-01 00:00:00, no time zone.
struct DateTime {
    std::int64_t ticks = 0;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// A corrupt or truncated table: the message says what and where.
class TableReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LocalBean;

class BeanBuilder {
public:
    virtual ~BeanBuilder() = default;
    virtual std::unique_ptr<LocalBean> createBean() const = 0;
    virtual std::string_view GetFilename() const = 0;
};

class LocalBean : public BeanBuilder {
public:
    static constexpr std::int64_t t19700101 = 621355968000000000;  // ticks of 1970-01-01
    static constexpr std::int32_t time_factor = 10000;             // ticks per millisecond
    static constexpr std::string_view encoding = "UTF-8";
    // Last tick of 9999-12-31, the end of the date-time range.
    static constexpr std::int64_t maxTicks = 3155378975999999999;
    // The longest string a column can hold: its length field counts its own two bytes.
    static constexpr std::size_t maxStringBytes = 32767 - 2;

    // Reads one row starting at startPos; the position just after it, or -1 when
    // readImpl reports failure. raws is only borrowed while the row is read.
    int readFromBytes(std::span<const std::uint8_t> raws, int startPos);
    int getLength() const { return messageLength; }

    // Copies the next buffLength bytes into datas (which must be large enough).
    void readBytes(std::span<std::uint8_t> datas, int buffLength);

    std::int32_t readInt() { return static_cast<std::int32_t>(ReadBigEndian<std::uint32_t>()); }
    std::int16_t readShort() { return static_cast<std::int16_t>(ReadBigEndian<std::uint16_t>()); }
    // Two bytes; true exactly when they hold 1.
    bool readBool() { return ReadBigEndian<std::uint16_t>() == 1; }
    std::int64_t readLong() { return static_cast<std::int64_t>(ReadBigEndian<std::uint64_t>()); }
    float readFloat() { return std::bit_cast<float>(ReadBigEndian<std::uint32_t>()); }
    double readDouble() { return std::bit_cast<double>(ReadBigEndian<std::uint64_t>()); }
    // Milliseconds since 1970-01-01 as ticks.
    DateTime readDate();
    // A 16-bit length that counts its own two bytes, then that many bytes less two of UTF-8.
    std::string readLocalString();
    std::string readCommonString() { return readLocalString(); }
    std::string toCommonString(std::string key) const { return key; }

protected:
    // Reads this row's columns in order; false when the row is unusable.
    virtual bool readImpl() = 0;

private:
    // The next width bytes, or TableReadError when they are not all there.
    const std::uint8_t* Take(std::size_t width);
    [[noreturn]] void ThrowPastEnd(std::size_t width) const;

    template <class U>
    U ReadBigEndian() {
        const std::uint8_t* p = Take(sizeof(U));
        U value = 0;
        for (std::size_t i = 0; i < sizeof(U); ++i) value = static_cast<U>((value << 8) | p[i]);
        return value;
    }

    std::int16_t messageLength = 0;
    std::int32_t position = 0;
    std::span<const std::uint8_t> raws;
};

inline const std::uint8_t* LocalBean::Take(std::size_t width) {
    // position stays within [0, raws.size()] and raws.size() fits an int (readFromBytes).
    const auto at = static_cast<std::size_t>(position);
    if (position < 0 || at > raws.size() || width > raws.size() - at) ThrowPastEnd(width);
    position += static_cast<std::int32_t>(width);
    return raws.data() + at;
}

// The C++ value type and reader of each column encoding, for the generated row classes.
template <ColumnType type>
struct ColumnTraits;
template <>
struct ColumnTraits<ColumnType::Int> {
    using Value = std::int32_t;
    static Value Read(LocalBean& bean) { return bean.readInt(); }
};
template <>
struct ColumnTraits<ColumnType::Short> {
    using Value = std::int16_t;
    static Value Read(LocalBean& bean) { return bean.readShort(); }
};
template <>
struct ColumnTraits<ColumnType::Bool> {
    using Value = bool;
    static Value Read(LocalBean& bean) { return bean.readBool(); }
};
template <>
struct ColumnTraits<ColumnType::Long> {
    using Value = std::int64_t;
    static Value Read(LocalBean& bean) { return bean.readLong(); }
};
template <>
struct ColumnTraits<ColumnType::Float> {
    using Value = float;
    static Value Read(LocalBean& bean) { return bean.readFloat(); }
};
template <>
struct ColumnTraits<ColumnType::Double> {
    using Value = double;
    static Value Read(LocalBean& bean) { return bean.readDouble(); }
};
template <>
struct ColumnTraits<ColumnType::Date> {
    using Value = DateTime;
    static Value Read(LocalBean& bean) { return bean.readDate(); }
};
template <>
struct ColumnTraits<ColumnType::String> {
    using Value = std::string;
    static Value Read(LocalBean& bean) { return bean.readLocalString(); }
};

}  // namespace Game::LocalModels
