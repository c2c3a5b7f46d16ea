// A loose table of analytics parameters: text keys in insertion order, values of any
// type. An empty value stands for null. The publisher bridge decides which value types
// it can send (NimbrookSDKCore).
#pragma once

#include <any>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Game {

class Hashtable {
public:
    using Entry = std::pair<std::string, std::any>;

    Hashtable() = default;
    Hashtable(std::initializer_list<Entry> entries);

    // Sets the key's value; a key already present keeps its place.
    void Set(std::string_view key, std::any value);
    bool ContainsKey(std::string_view key) const;
    // nullptr when the key is absent.
    const std::any* Find(std::string_view key) const;
    std::size_t Count() const { return entries.size(); }

    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }

private:
    std::vector<Entry> entries;
};

}  // namespace Game
