/*
 * Keeps a key list beside the map, so videos can be found by md5 and still walked in the order
 * added.
 */
#include "game/promotion/VideoData.h"

namespace Game {

VideoData* VideoDataMap::Find(const std::string& md5) {
    const auto found = entries.find(md5);
    return found == entries.end() ? nullptr : &found->second;
}

bool VideoDataMap::Add(const VideoData& data) {
    // The key is listed only after a successful insert, so list and map stay the same size.
    if (!entries.emplace(data.md5, data).second) return false;
    keys.push_back(data.md5);
    return true;
}

void VideoDataMap::Clear() {
    keys.clear();
    entries.clear();
}

}  // namespace Game
