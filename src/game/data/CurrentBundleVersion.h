// The app's version code and version name, as sent with feedback.
#pragma once

#include <string_view>

namespace Game {

struct CurrentBundleVersion {
    static constexpr std::string_view version = "100059";
    static constexpr std::string_view versionName = "1.0.59";
};

}  // namespace Game
