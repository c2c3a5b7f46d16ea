// A text or binary document from the resource root (hint files, JSON data, .bytes
// tables), as one asset the resource cache can hold.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Game {

class TextAsset {
public:
    TextAsset(std::string name, std::string text) : assetName(std::move(name)), content(std::move(text)) {}

    // The first of <path>.json, <path>.txt, <path>.bytes that exists; empty (logged at
    // info level) when none does or it cannot be read. Not cached here.
    static std::shared_ptr<TextAsset> Load(std::string_view path);

    // The resource path it was loaded from.
    const std::string& name() const { return assetName; }
    // The whole file; for .bytes the raw bytes.
    const std::string& text() const { return content; }

private:
    std::string assetName;
    std::string content;
};

}  // namespace Game
