/*
 * Builds sprites from textures, shares those loaded by path through a cache, and converts their
 * pixel rectangles to texture coordinates.
 */
#include "engine/render/Sprite.h"

#include <map>

namespace Engine {
namespace {
// std::less<> lets find() take a string_view without building a string.
std::map<std::string, std::shared_ptr<Sprite>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<Sprite>, std::less<>> cache;
    return cache;
}
}  // namespace

// A zero, negative or NaN pixelsPerUnit becomes the default, so Size() does not divide by zero.
Sprite::Sprite(std::shared_ptr<Texture> texture_, Rect rect_, Vector2 pivot_, float pixelsPerUnit_)
    : texture(std::move(texture_)), rect(rect_), pivot(pivot_), pixelsPerUnit(pixelsPerUnit_ > 0 ? pixelsPerUnit_ : DefaultPixelsPerUnit) {}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect pixelRect, Vector2 pivot, float pixelsPerUnit) {
    if (!texture) return nullptr;
    return std::make_shared<Sprite>(std::move(texture), pixelRect, pivot, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture) {
    if (!texture) return nullptr;
    // Measured before the texture is moved away in the next statement.
    const Rect whole{0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    return Create(std::move(texture), whole);
}

std::shared_ptr<Sprite> Sprite::Load(std::string_view path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto sprite = Create(Texture::Load(path));
    cache.emplace(std::string(path), sprite);
    return sprite;
}

// Sprites still held elsewhere stay alive, and a later Load of the same path makes a new one. The
// texture cache is separate and is not emptied here.
void Sprite::ClearCache() { Cache().clear(); }

Rect Sprite::UVRect() const {
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return {0, 0, 1, 1};
    // A placeholder stands in for a picture of another size: show all of it.
    if (texture->IsPlaceholder()) return {0, 0, 1, 1};
    // On a 256x128 texture, the rectangle (64, 32, 64, 64) becomes (0.25, 0.25, 0.25, 0.5).
    const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

}  // namespace Engine
