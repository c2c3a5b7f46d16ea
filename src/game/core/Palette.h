// The game's colours, as the art uses them (assets/README.md, "Palette"). Code that
// tints something picks from here, so the UI and the world stay one family.
#pragma once

#include "engine/Math.h"

namespace Game::Palette {

constexpr Engine::Color FromHex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
}

constexpr Engine::Color Cream = FromHex(0xFFF8EC);
constexpr Engine::Color Shade = FromHex(0xDCE0EC);
constexpr Engine::Color Ink = FromHex(0x4A4668);
constexpr Engine::Color Gold = FromHex(0xFFC83D);
constexpr Engine::Color GoldDeep = FromHex(0xE89B17);
constexpr Engine::Color Coral = FromHex(0xFF7B7B);
constexpr Engine::Color CoralDeep = FromHex(0xD95B66);
constexpr Engine::Color Mint = FromHex(0x5ED1A8);
constexpr Engine::Color MintDeep = FromHex(0x3FB48C);
constexpr Engine::Color Sky = FromHex(0x6EC6F5);
constexpr Engine::Color Steel = FromHex(0x8D95AD);

}  // namespace Game::Palette
