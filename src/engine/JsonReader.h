// The one way a document from outside becomes JSON: remote settings, promotion and
// feedback answers, cloud files, hint and level files, input scripts, templates,
// settings. Every reader goes through here so that all of them share the same limits:
//
//     nlohmann::json document = JsonReader::Parse(text, "promotion list");
//
// - containers nested deeper than a cap are refused while parsing (the parser stops at
//   once, nothing deep is ever built, copied, printed or destroyed);
// - the library's whole exception family (malformed text, a number that overflows such
//   as 1e999, ...) comes out as one JsonReadError;
// - a message never quotes the text: it names the reader, the byte and the kind.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine {

class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonReader {
public:
    // Deep enough for every document the game ships (the deepest, a view template,
    // nests 13 levels); far below what would strain a stack where a value is walked.
    static constexpr int DefaultMaxDepth = 64;

    // Parses the text. The root container is depth 0; a container deeper than maxDepth,
    // text that is not JSON and a number out of range throw JsonReadError, its message
    // starting with `where`.
    static nlohmann::json Parse(std::string_view text, std::string_view where, int maxDepth = DefaultMaxDepth);
    // The same without throwing: nullopt, and error holds the message.
    static std::optional<nlohmann::json> TryParse(std::string_view text, std::string_view where, std::string& error,
                                                  int maxDepth = DefaultMaxDepth);

    // What a value is, for messages that must not print it: "an object", "a string", ...
    static const char* KindOf(const nlohmann::json& value);

    // A number read into a float that is finite and inside float range; nullopt for
    // anything else (1e300 would become infinity, and converting it is undefined).
    static std::optional<float> FiniteFloat(const nlohmann::json& value);
};

}  // namespace Engine
