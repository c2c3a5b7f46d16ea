// Which feedback endpoint a debug build posts to (a release build always posts to the
// production one, see FeedbackUrl).
#pragma once

namespace RateSystem {

enum class UrlType { Test = 0, PreRelease = 1, Release = 2 };

}  // namespace RateSystem
