/*
 * Gathers the sounds and pictures to load ahead and hands them to the background loader. QueueAll
 * locates the template files on the calling thread, a queued job reads them through PicturesIn and
 * CollectPictures, and the job's hand-over queues one texture per distinct path. The two steps
 * share one list, filled by the first and read by the second.
 */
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

// Walks arrays and objects depth first, so a path counts however deeply it is nested. Object keys
// are not examined, and numbers, booleans and nulls are passed over.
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
    const auto file = Engine::Resources::Find(templatePath, {".json"});
    return file ? PicturesIn(*file) : std::vector<std::string>{};
}

std::vector<std::string> BackgroundPreload::PicturesIn(const std::filesystem::path& file) {
    std::vector<std::string> pictures;
    const auto text = Engine::Resources::ReadFile(file);
    if (!text) return pictures;
    std::string error;
    if (const auto document = Engine::JsonReader::TryParse(*text, "template", error)) CollectPictures(*document, pictures);
    return pictures;
}

void BackgroundPreload::QueueAll(Engine::BackgroundLoader& loader) {
    for (std::string_view sound : Sounds) {
        Engine::AudioClip::Queue(loader, std::string(AssetsMgr::MusicPath) + std::string(sound));
    }
    // Reading the templates is work for the worker too; their pictures queue behind it.
    // The files are found here: the worker never reads the resource root's setting.
    std::vector<std::filesystem::path> files;
    for (std::string_view view : Templates) {
        if (auto file = Engine::Resources::Find(view, {".json"})) files.push_back(std::move(*file));
    }
    // Shared ownership keeps the list alive between the job and its hand-over, both of which may
    // run after this function has returned.
    auto pictures = std::make_shared<std::vector<std::string>>();
    loader.Queue(
        [pictures, files = std::move(files)] {
            for (const auto& file : files) {
                for (auto& picture : PicturesIn(file)) {
                    // PicturesIn drops repeats within one template only; this check drops them
                    // across templates, so a picture named by two views is queued once.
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
