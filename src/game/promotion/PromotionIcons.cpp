/*
 * Turns an entry's icon address into a sprite and shares that sprite among the tiles that ask for
 * it. Request works out the cache file and then takes the first way that fits: a result already
 * known, a download already under way, a matching copy on disk, or a new download. The
 * downloader's callbacks end in State::Finish, which records the result and answers the waiting
 * tiles. Both maps are keyed by cache file, so two entries that lead to the same file share one
 * result.
 */
#include "game/promotion/PromotionIcons.h"

#include <SDL.h>
#include <SDL_image.h>
#include <nettle/md5.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

#include "engine/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "game/promotion/DownLoad.h"
#include "game/promotion/PromotionAd.h"
#include "game/promotion/PromotionCache.h"
#include "game/promotion/Utils.h"
#include "game/ui/UrlOpener.h"

namespace Game {

struct PromotionIcons::State {
    // Files being fetched, with the tiles waiting for each.
    std::map<std::filesystem::path, std::vector<Ready>> waiting;
    // Files read so far (nullptr: could not be had), so copies and repeats share them.
    std::map<std::filesystem::path, std::shared_ptr<Engine::Sprite>> known;

    void Finish(const std::filesystem::path& file, std::shared_ptr<Engine::Sprite> sprite) {
        // Recorded before any callback runs, so a callback that asks for the same file again is
        // answered at once. A nullptr is recorded too, which means that a failed icon is not
        // fetched again during this object's life.
        known[file] = sprite;
        const auto it = waiting.find(file);
        if (it == waiting.end()) return;
        // The callbacks are moved out and the map entry is erased first, so a callback may call
        // Request and change the map without disturbing the loop below.
        std::vector<Ready> callbacks = std::move(it->second);
        waiting.erase(it);
        for (const Ready& ready : callbacks) {
            if (ready) ready(sprite);
        }
    }
};

PromotionIcons::PromotionIcons() : state(std::make_shared<State>()) {}
PromotionIcons::~PromotionIcons() = default;

std::string PromotionIcons::Md5OfText(const std::string& text) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
    std::array<std::uint8_t, MD5_DIGEST_SIZE> digest{};
    md5_digest(&context, digest.size(), digest.data());
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t byte : digest) {
        // High half first: the byte 0xA7 gives "a7", and 0x0F keeps its leading zero as "0f".
        // Sixteen bytes make 32 digits.
        out += hexDigits[byte >> 4];
        out += hexDigits[byte & 0x0F];
    }
    return out;
}

std::optional<std::filesystem::path> PromotionIcons::FileFor(const Res& res) {
    const std::filesystem::path folder = PromotionCache::Folder();
    // An md5 that cannot name a file ends the matter here; the name made from the address is used
    // only when no md5 was sent.
    if (res.hasMd5) return PromotionCache::FileForMd5(folder, res.md5, ".png");
    return folder / (Md5OfText(res.icon) + ".png");
}

// Checks in order of cost: the file size, then the size in a PNG header, then the decoded picture.
// Whatever fails gives nullptr and one warning.
std::shared_ptr<Engine::Sprite> PromotionIcons::ReadPicture(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size == 0 || size > MaxFileBytes) {
        Engine::Log::Warning("PromotionIcons: an icon file is missing, empty or too big; its tile stays hidden");
        return nullptr;
    }
    // A PNG says its size up front: a small file that would unpack into a huge picture
    // is refused before any pixel is decoded.
    {
        std::ifstream in(file, std::ios::binary);
        // Twenty-four bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of
        // chunk type, 4 of width and 4 of height, the numbers with their highest byte first. So
        // width starts at 16 and height at 20, and the bytes 0, 0, 4, 0 read as 4 * 256 = 1024,
        // which still passes.
        std::array<unsigned char, 24> head{};
        in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
        static constexpr std::array<unsigned char, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // A shorter file or another picture format skips this check and goes on to the decoder;
        // its size is tested after decoding.
        if (in.gcount() == static_cast<std::streamsize>(head.size()) &&
            std::equal(signature.begin(), signature.end(), head.begin())) {
            auto word = [&head](std::size_t at) {
                return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
                       (std::uint32_t{head[at + 2]} << 8) | std::uint32_t{head[at + 3]};
            };
            if (word(16) > MaxPictureSide || word(20) > MaxPictureSide) {
                Engine::Log::Warning("PromotionIcons: an icon picture is larger than an icon; its tile stays hidden");
                return nullptr;
            }
        }
    }
    SDL_Surface* surface = IMG_Load(file.string().c_str());
    if (!surface) {
        Engine::Log::Warning("PromotionIcons: an icon file is not a picture; its tile stays hidden");
        return nullptr;
    }
    std::shared_ptr<Engine::Sprite> sprite;
    if (surface->w > 0 && surface->h > 0 && surface->w <= MaxPictureSide && surface->h <= MaxPictureSide) {
        sprite = Engine::Sprite::Create(Engine::Texture::FromSurface(surface, "promotion icon"));
    } else {
        Engine::Log::Warning("PromotionIcons: an icon picture is larger than an icon; its tile stays hidden");
    }
    // IMG_Load hands the surface to the caller, so it is freed here whether or not a sprite was
    // made.
    SDL_FreeSurface(surface);
    return sprite;
}

void PromotionIcons::Request(const Res& res, Ready ready) {
    if (!UrlOpener::IsWebAddress(res.icon)) {
        Engine::Log::Warning("PromotionIcons: an icon address that is not http or https was refused");
        if (ready) ready(nullptr);
        return;
    }
    const auto file = FileFor(res);
    if (!file) {
        if (ready) ready(nullptr);
        return;
    }
    // The stored sprite may be nullptr: an earlier failure is passed on as it was.
    if (const auto it = state->known.find(*file); it != state->known.end()) {
        if (ready) ready(it->second);
        return;
    }
    // Only the first request for a file starts a download; later ones join its list.
    if (const auto it = state->waiting.find(*file); it != state->waiting.end()) {
        it->second.push_back(std::move(ready));
        return;
    }
    // The downloader keeps a copy with the right MD5 without a callback: read it here.
    std::error_code ec;
    // Has to come before the task is queued: with no callback for such a copy, a tile put on the
    // waiting list would never be answered.
    if (res.hasMd5 && std::filesystem::is_regular_file(*file, ec) && Utils::CalculateMd5Hash(*file) == res.md5) {
        auto sprite = ReadPicture(*file);
        state->known[*file] = sprite;
        if (ready) ready(sprite);
        return;
    }
    // Entered before the task is handed over, so that Finish finds the tile even if the downloader
    // were to call back straight away.
    state->waiting[*file].push_back(std::move(ready));
    const std::weak_ptr<State> weak = state;
    auto done = [weak](const DownloadTask& task) {
        // The locked pointer keeps the state alive until Finish returns, even if one of the
        // callbacks destroys the PromotionIcons object. When the state is already gone, the file
        // is not read at all.
        if (auto s = weak.lock()) s->Finish(task.FilePath, ReadPicture(task.FilePath));
    };
    auto failed = [weak](const DownloadTask& task) {
        if (auto s = weak.lock()) s->Finish(task.FilePath, nullptr);
    };
    DownLoad::Instance()->AddDownLoadTask(DownloadTask(*file, res.icon, res.hasMd5 ? res.md5 : std::string(), done, failed));
}

}  // namespace Game
