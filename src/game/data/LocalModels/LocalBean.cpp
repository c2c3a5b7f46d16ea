/*
 * Decodes one table row from a borrowed byte buffer. readFromBytes sets the buffer and the cursor,
 * reads the row length and lets the row class pull its columns through the typed readers, which
 * all advance the same cursor. The position it returns is where the next row starts. Faults in the
 * data leave as TableReadError, except text that cannot be decoded, which becomes an empty string.
 */
#include "game/data/LocalModels/LocalBean.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "engine/Log.h"
#include "game/data/LocalModels/Utf8.h"

namespace Game::LocalModels {

int LocalBean::readFromBytes(std::span<const std::uint8_t> data, int startPos) {
    // The cursor is an int; a larger buffer is cut so that no position can overflow.
    if (data.size() > static_cast<std::size_t>(INT_MAX)) data = data.first(static_cast<std::size_t>(INT_MAX));
    raws = data;
    position = startPos;
    // The file bytes belong to the loader and are freed after loading: never keep them.
    struct Release {
        // Held by reference so that the destructor clears the member itself, on a normal return
        // and also when a column read throws.
        std::span<const std::uint8_t>& raws;
        ~Release() { raws = {}; }
    } release{raws};

    // Must come before readImpl: the first column starts right after these two bytes.
    messageLength = readShort();
    return readImpl() ? position : -1;
}

// Both checks run before Take, so a refused count leaves the cursor where it was.
void LocalBean::readBytes(std::span<std::uint8_t> datas, int buffLength) {
    if (buffLength < 0) {
        throw TableReadError("negative byte count " + std::to_string(buffLength) + " at position " +
                             std::to_string(position));
    }
    const auto count = static_cast<std::size_t>(buffLength);
    if (count > datas.size()) {
        throw TableReadError("byte count " + std::to_string(buffLength) + " exceeds the buffer of " +
                             std::to_string(datas.size()));
    }
    const std::uint8_t* source = Take(count);
    std::copy_n(source, count, datas.data());
}

void LocalBean::ThrowPastEnd(std::size_t width) const {
    throw TableReadError("read past the end of the table data: " + std::to_string(width) +
                         " bytes wanted at position " + std::to_string(position) + " of " +
                         std::to_string(raws.size()));
}

DateTime LocalBean::readDate() {
    // readLong moves the cursor by eight, so the start is kept for the error message.
    const int at = position;
    const std::int64_t millis = readLong();
    // Outside 0001-01-01 .. 9999-12-31 the tick count would overflow or mean nothing.
    constexpr std::int64_t minMillis = -t19700101 / time_factor;
    // The division drops the remainder, giving 253402300799999 ms as the last accepted value; its
    // tick count is still at or below maxTicks.
    constexpr std::int64_t maxMillis = (maxTicks - t19700101) / time_factor;
    if (millis < minMillis || millis > maxMillis) {
        throw TableReadError("date out of range: " + std::to_string(millis) + " ms at position " +
                             std::to_string(at));
    }
    // Cannot overflow after the range check. For example, 1000 ms adds 10,000,000 ticks to
    // t19700101.
    return DateTime{millis * time_factor + t19700101};
}

std::string LocalBean::readLocalString() {
    const int at = position;
    const int length = readShort();
    const int count = length - 2;  // the length counts its own two bytes
    // A length of 2 is a valid empty string; 0, 1 and negative lengths are refused. A length of 7
    // means five bytes of text.
    if (count < 0) {
        throw TableReadError("bad string length " + std::to_string(length) + " at position " + std::to_string(at));
    }
    // Kept outside the try block: inside it, a truncated file would be caught as a decoding error
    // and pass as an empty string. The cursor is also past the text before decoding starts, so the
    // columns after a bad string still line up.
    const std::uint8_t* bytes = Take(static_cast<std::size_t>(count));
    try {
        return DecodeUtf8Lossy(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count)));
    } catch (const std::exception& e) {
        Engine::Log::Info(std::string("get string ecode error ") + e.what());
        return {};
    }
}

}  // namespace Game::LocalModels
