// The app's version code, as sent with feedback.
#pragma once

#include <string_view>

namespace Game {

struct CurrentBundleVersion {
    static constexpr std::string_view version = "100059";
};

}  // namespace Game
