#include "engine/platform/SegmentDigits.h"

#include <string>

#include "engine/render/Painter.h"

namespace Engine {
namespace {

// Segments a (top), b, c (right, top to bottom), d (bottom), e, f (left, bottom to top), g (middle).
constexpr unsigned char kDigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void DrawDigit(Painter& painter, int digit, Rect cell, Color color) {
    const unsigned bits = kDigitSegments[digit];
    const float t = cell.width * 0.2f;
    const float x = cell.x, y = cell.y, w = cell.width, h = cell.height;
    const Rect segments[7] = {
        {x, y + h - t, w, t},              // a
        {x + w - t, y + h / 2, t, h / 2},  // b
        {x + w - t, y, t, h / 2},          // c
        {x, y, w, t},                      // d
        {x, y, t, h / 2},                  // e
        {x, y + h / 2, t, h / 2},          // f
        {x, y + h / 2 - t / 2, w, t},      // g
    };
    for (int s = 0; s < 7; ++s) {
        if (bits & (1u << s)) painter.FillRect(segments[s], color);
    }
}

}  // namespace

void DrawSegmentNumber(Painter& painter, int value, Rect box, Color color) {
    const std::string digits = std::to_string(value < 0 ? 0 : value);
    const float height = box.height;
    const float width = height * 0.55f;
    const float gap = width * 0.35f;
    const float total = static_cast<float>(digits.size()) * width + static_cast<float>(digits.size() - 1) * gap;
    float x = box.x + (box.width - total) / 2;
    for (char c : digits) {
        DrawDigit(painter, c - '0', {x, box.y, width, height}, color);
        x += width + gap;
    }
}

}  // namespace Engine
