/*
 * Turns a table file into row objects. ReadTableFile loads the bytes and passes them to ReadBeans,
 * which takes the row count and then has the builder make one empty row at a time, fills it and
 * gives it to the sink. The loop is chained by position: each row reports where it ended and the
 * next one starts there.
 */
#include "game/data/LocalModels/LocalModel.h"

#include <exception>

#include "engine/Resources.h"

namespace Game::LocalModels {

int LocalModelBase::GetElementCount(std::span<const std::uint8_t> raws) {
    if (raws.size() < 4) {
        throw TableReadError("read past the end of the table data: the row count needs 4 bytes, the file has " +
                             std::to_string(raws.size()));
    }
    // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not
    // shift into a sign bit. Bytes 00 00 01 02 give 258.
    const std::uint32_t count = (std::uint32_t{raws[0]} << 24) | (std::uint32_t{raws[1]} << 16) |
                                (std::uint32_t{raws[2]} << 8) | std::uint32_t{raws[3]};
    // FF FF FF FF becomes -1 here, which ReadBeans refuses as a negative count.
    return static_cast<int>(count);
}

std::string LocalModelBase::GetDbFileName(std::string_view filename) {
    std::string path(folder);
    path += filename;
    return path;
}

bool LocalModelBase::ReadBeans(std::span<const std::uint8_t> raws, const BeanBuilder& builder,
                               std::string_view path, const BeanSink& sink) {
    try {
        const int count = GetElementCount(raws);
        if (count < 0) throw TableReadError("negative row count " + std::to_string(count));
        int pos = 4;
        // The count alone decides when to stop: bytes after the last counted row are ignored,
        // while a count that is too high ends in a TableReadError at the end of the data.
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<LocalBean> bean = builder.createBean();
            pos = bean->readFromBytes(raws, pos);
            if (pos < 0) {
                Engine::Log::Error("read resource file failed :: " + std::string(path));
                return false;
            }
            // Reached only by a completely read row. Ownership passes to the sink, and an
            // exception thrown by the sink also ends the load.
            sink(std::move(bean));
        }
        return true;
    } catch (const std::exception& e) {
        // The row being read is dropped; the rows before it are kept.
        Engine::Log::Info(std::string(e.what()) + " in " + std::string(path));
        return false;
    }
}

bool LocalModelBase::ReadTableFile(const BeanBuilder& builder, const BeanSink& sink) {
    const std::string path = GetDbFileName(builder.GetFilename());
    const auto bytes = Engine::Resources::LoadBytes(path);
    // A missing file and an empty one are treated alike, and the sink is not called.
    if (!bytes || bytes->empty()) {
        Engine::Log::Error("Config file:" + path + " not Find");
        return false;
    }
    return ReadBeans(*bytes, builder, path, sink);
}

}  // namespace Game::LocalModels
