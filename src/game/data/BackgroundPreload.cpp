#include "game/data/BackgroundPreload.h"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/BackgroundLoader.h"
#include "engine/JsonReader.h"
#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Texture.h"

namespace Game {
namespace {

void CollectPictures(const nlohmann::json& value, std::vector<std::string>& out) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // A path leaving the root is refused (and reported) when its view loads it.
        if (text.starts_with(AssetsMgr::TexturePath) && text.find("..") == std::string::npos &&
            std::find(out.begin(), out.end(), text) == out.end()) {
            out.push_back(text);
        }
    } else if (value.is_structured()) {
        for (const auto& item : value) CollectPictures(item, out);
    }
}

}  // namespace

std::vector<std::string> BackgroundPreload::PicturesOf(std::string_view templatePath) {
    std::vector<std::string> pictures;
    const auto file = Engine::Resources::Find(templatePath, {".json"});
    if (!file) return pictures;
    const auto text = Engine::Resources::ReadFile(*file);
    std::string error;
    if (!text) return pictures;
    if (const auto document = Engine::JsonReader::TryParse(*text, templatePath, error)) CollectPictures(*document, pictures);
    return pictures;
}

void BackgroundPreload::QueueAll(Engine::BackgroundLoader& loader) {
    for (std::string_view sound : Sounds) {
        Engine::AudioClip::Queue(loader, std::string(AssetsMgr::MusicPath) + std::string(sound));
    }
    // Reading the templates is work for the worker too; their pictures queue behind it.
    auto pictures = std::make_shared<std::vector<std::string>>();
    loader.Queue(
        [pictures] {
            for (std::string_view view : Templates) {
                for (auto& picture : PicturesOf(view)) {
                    if (std::find(pictures->begin(), pictures->end(), picture) == pictures->end()) {
                        pictures->push_back(std::move(picture));
                    }
                }
            }
        },
        [pictures, &loader] {
            for (const auto& picture : *pictures) Engine::Texture::Queue(loader, picture);
        });
}

}  // namespace Game
