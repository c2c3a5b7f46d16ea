// Shared by the data-layer tests: config tables written into a temporary resource root
// in the packed form the game reads, a fresh preference store, and WAV files of a given
// length.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "game/data/LocalModels/TableSchemas.h"
#include "support/TempDir.h"

namespace DataFixtures {

using Cells = std::vector<std::string>;

inline void Put(std::vector<std::uint8_t>& bytes, std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Writes <root>/Pack/ExcelData/<table>.bytes from text cells in the table's column
// order (int and string columns, which are all the game's tables use).
inline void WriteTable(const std::filesystem::path& root, std::string_view table, const std::vector<Cells>& rows) {
    const auto* schema = Game::LocalModels::FindTableSchema(table);
    ASSERT_NE(schema, nullptr) << table;
    std::vector<std::uint8_t> bytes;
    Put(bytes, rows.size(), 4);
    for (const Cells& row : rows) {
        ASSERT_EQ(row.size(), schema->columns.size()) << table;
        std::vector<std::uint8_t> cells;
        for (std::size_t i = 0; i < row.size(); ++i) {
            switch (schema->columns[i].type) {
                case Game::LocalModels::ColumnType::Int:
                    Put(cells, static_cast<std::uint32_t>(std::stoi(row[i])), 4);
                    break;
                case Game::LocalModels::ColumnType::String:
                    Put(cells, row[i].size() + 2, 2);
                    cells.insert(cells.end(), row[i].begin(), row[i].end());
                    break;
                default:
                    FAIL() << "column type not used by the game's tables";
            }
        }
        Put(bytes, cells.size() + 2, 2);
        bytes.insert(bytes.end(), cells.begin(), cells.end());
    }
    const auto file = root / "Pack" / "ExcelData" / (std::string(table) + ".bytes");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::filesystem::path& file, std::string_view text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A silent mono 16-bit PCM WAV of `seconds`.
inline void WriteWav(const std::filesystem::path& file, double seconds, int rate = 8000) {
    const auto samples = static_cast<std::uint32_t>(seconds * rate + 0.5);
    const std::uint32_t dataBytes = samples * 2;
    std::string out;
    auto le = [&out](std::uint32_t v, int width) {
        for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
    };
    out += "RIFF";
    le(36 + dataBytes, 4);
    out += "WAVEfmt ";
    le(16, 4);
    le(1, 2);  // PCM
    le(1, 2);  // mono
    le(static_cast<std::uint32_t>(rate), 4);
    le(static_cast<std::uint32_t>(rate) * 2, 4);
    le(2, 2);
    le(16, 2);
    out += "data";
    le(dataBytes, 4);
    out.append(dataBytes, '\0');
    WriteText(file, out);
}

// A temporary resource root and preference store for one test; both restored after.
class DataRoot {
public:
    DataRoot() : previousRoot(Engine::Resources::Root()) {
        std::filesystem::create_directories(root());
        Engine::Resources::SetRoot(root());
        EXPECT_TRUE(Engine::PlayerPrefs::Open(dir.path() / "prefs.sqlite"));
    }
    ~DataRoot() {
        Engine::PlayerPrefs::Close();
        Engine::Resources::SetRoot(previousRoot);
    }
    DataRoot(const DataRoot&) = delete;
    DataRoot& operator=(const DataRoot&) = delete;

    std::filesystem::path root() const { return dir.path() / "assets"; }
    // Closes and reopens the store, as a restart of the game does.
    void ReopenPrefs() {
        Engine::PlayerPrefs::Close();
        EXPECT_TRUE(Engine::PlayerPrefs::Open(dir.path() / "prefs.sqlite"));
    }

private:
    TempDir dir{"inkbloom-data"};
    std::filesystem::path previousRoot;
};

}  // namespace DataFixtures
