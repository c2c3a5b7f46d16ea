/*
 * Finds hint-line files under the resource root, reads their text and leaves the checking to
 * JsonLinesPrompt::Parse. One lookup goes by map number, the other scans the whole folder and
 * sorts what it finds. In both, a file whose text cannot be read yields no document, while a
 * malformed one throws out of the call, so a single bad file ends GetAllLinePrompt without a list.
 */
#include "game/level/JsonControl.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string>

#include "engine/Resources.h"
#include "game/data/JsonTools.h"

namespace Game {

std::shared_ptr<JsonLinesPrompt> JsonControl::GetLinePrompt(int mapID) const {
    // A temporary document supplies the resource path, so the naming rule stays in JsonLinesPrompt
    // alone: map 12 gives Json/LinePrompt/Line12.
    JsonLinesPrompt wanted;
    wanted.name = std::to_string(mapID);
    const std::string path = wanted.GetJsonResourcePath();
    // Many maps have no hint: ask for the file first so that is not logged as missing.
    const auto file = Engine::Resources::Find(path, {".json", ".txt"});
    if (!file) return nullptr;
    const auto text = Engine::Resources::ReadFile(*file);
    if (!text) return nullptr;
    return std::make_shared<JsonLinesPrompt>(JsonLinesPrompt::Parse(*text, path + file->extension().string()));
}

std::vector<std::shared_ptr<JsonLinesPrompt>> JsonControl::GetAllLinePrompt() const {
    struct Found {
        int number;
        std::string stem;
        std::filesystem::path file;
    };
    std::vector<Found> found;
    std::error_code ec;
    const std::filesystem::path folder = Engine::Resources::Root() / linePromptPath;
    // With the error code passed in, a folder that cannot be opened gives an empty range instead
    // of an exception, and the result is an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const auto& file = entry.path();
        if (!entry.is_regular_file(ec) || (file.extension() != ".json" && file.extension() != ".txt")) continue;
        const std::string stem = file.stem().string();
        int number = -1;
        if (stem.rfind("Line", 0) == 0) {
            const char* first = stem.data() + 4;
            const char* last = stem.data() + stem.size();
            const auto [end, err] = std::from_chars(first, last, number);
            // The digits must reach the end of the stem: Line12 gives 12, while Line12b and a bare
            // Line fall back to -1 and come before map 0.
            if (err != std::errc() || end != last) number = -1;
        }
        found.push_back({number, stem, file});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        // Files without a number all carry -1, so they are ordered by name and not by how the
        // folder was listed.
        return a.number != b.number ? a.number < b.number : a.stem < b.stem;
    });
    std::vector<std::shared_ptr<JsonLinesPrompt>> documents;
    for (const Found& f : found) {
        const auto text = Engine::Resources::ReadFile(f.file);
        if (!text) continue;
        documents.push_back(std::make_shared<JsonLinesPrompt>(
            JsonLinesPrompt::Parse(*text, std::string(linePromptPath) + "/" + f.file.filename().string())));
    }
    return documents;
}

void JsonControl::SaveAllLinePrompt(const std::vector<std::shared_ptr<JsonLinesPrompt>>& list) const {
    for (const auto& document : list) {
        if (document) JsonTools::SaveJsonData(*document);
    }
}

}  // namespace Game
