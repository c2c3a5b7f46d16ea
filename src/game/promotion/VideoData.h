// One promoted video of the promotion list ("gamevideo.json"): the JSON members are
// named exactly like the fields. video_file_path is ours: the cached file once it is
// there, never read from the list.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Game {

struct VideoData {
    std::string package_name;
    std::string pkg_url;      // store link opened on a tap
    std::string text_title;   // shown with the embedded video
    std::string video_url;    // where the video is downloaded from (http or https)
    std::string md5;          // hash of the video file; also its cache key and file name
    std::string image_url;    // banner picture of the interstitial video
    std::string video_file_path;
};

// The promoted videos by md5, kept in the order the list gave them (the embedded video
// goes through them in that order).
class VideoDataMap {
public:
    bool Empty() const { return keys.empty(); }
    std::size_t Size() const { return keys.size(); }
    bool Contains(const std::string& md5) const { return entries.count(md5) != 0; }
    VideoData* Find(const std::string& md5);
    // False when md5 is already there (the first entry stays).
    bool Add(const VideoData& data);
    const std::string& KeyAt(std::size_t index) const { return keys.at(index); }
    const std::vector<std::string>& Keys() const { return keys; }
    void Clear();

private:
    std::vector<std::string> keys;
    std::map<std::string, VideoData> entries;
};

}  // namespace Game
