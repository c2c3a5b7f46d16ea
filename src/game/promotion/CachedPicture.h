// Reads a picture the promotion downloads left in the cache folder (treasure box,
// invite bubble). Only files inside the cache folder are read (PromotionCache), so a
// remote name can never make the game show a file from elsewhere.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/render/Sprite.h"

namespace Game {

class CachedPicture {
public:
    // The picture, or nullptr when the file is missing, outside the cache folder or not
    // a picture (one warning; the damaged file is removed so the next start fetches it).
    static std::shared_ptr<Engine::Sprite> Load(const std::filesystem::path& file);
};

}  // namespace Game
