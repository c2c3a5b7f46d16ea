/*
 * Stores pairs in a vector and finds keys by linear search, which keeps insertion order.
 */
#include "game/ads/Hashtable.h"

#include <algorithm>

namespace Game {

Hashtable::Hashtable(std::initializer_list<Entry> list) {
    // Going through Set means a repeated key keeps its first place and takes the last value.
    for (const auto& [key, value] : list) Set(key, value);
}

void Hashtable::Set(std::string_view key, std::any value) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.first == key; });
    if (it != entries.end()) {
        it->second = std::move(value);
    } else {
        entries.emplace_back(std::string(key), std::move(value));
    }
}

bool Hashtable::ContainsKey(std::string_view key) const { return Find(key) != nullptr; }

const std::any* Hashtable::Find(std::string_view key) const {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.first == key; });
    // Points into the vector, so adding a key can invalidate it.
    return it == entries.end() ? nullptr : &it->second;
}

}  // namespace Game
