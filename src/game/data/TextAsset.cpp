/*
 * Finds a document by its extensionless path and reads it whole, keeping that path, not the
 * file's, as its name. A missing file and an unreadable one both give nullptr, with different log
 * lines.
 */
#include "game/data/TextAsset.h"

#include "engine/Log.h"
#include "engine/Resources.h"

namespace Game {

std::shared_ptr<TextAsset> TextAsset::Load(std::string_view path) {
    const auto file = Engine::Resources::Find(path, {".json", ".txt", ".bytes"});
    if (!file) {
        Engine::Log::Info("TextAsset: no text asset at " + std::string(path));
        return nullptr;
    }
    auto text = Engine::Resources::ReadFile(*file);
    if (!text) {
        Engine::Log::Info("TextAsset: cannot read " + file->string());
        return nullptr;
    }
    return std::make_shared<TextAsset>(std::string(path), std::move(*text));
}

}  // namespace Game
