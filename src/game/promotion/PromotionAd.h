// What the promotion service is asked and what it answers: the request body (members in
// the order the service expects) and the entries of the placement's first list. The
// answer comes from outside, so it is read with care: nesting is capped, a member of the
// wrong type reads as missing, non-finite numbers are refused, entries and texts are
// capped, and nothing of it is ever written to the log.
//
//     const std::string body = UploadMessage::Make(package, adpid).ToJson();
//     ... POST body to Host + PromotionAd::RequestPath ...
//     std::vector<ResultItem> list = PromotionAd::ParseList(responseText, adpid);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Game {

// One picture-and-title block of an entry; the first one gives the tile.
struct Res {
    long long id = 0;
    std::string label;  // the tile title
    std::string desc;
    std::string icon;  // address of the icon picture
    std::string cta;
    std::string adchoice;
    // The icon file's MD5 when the service sends one: then the cached copy is named by it
    // and kept while it matches. Anything but 32 hexadecimal digits keeps the tile hidden.
    std::string md5;
    bool hasMd5 = false;
};

// One promoted game. Members the game does not read are not kept.
struct ResultItem {
    std::vector<std::string> clickTrack;  // the first is requested on a tap
    std::vector<std::string> viewTrack;   // the first is requested when the tile is first shown
    std::string clickUrl;                 // opened on a tap
    std::string pkgname;                  // reported with the click
    std::vector<Res> res;
};

// The request body.
struct UploadMessage {
    std::string osType = "1";
    std::string packageName;
    std::string adpid;
    std::string requestId;  // a fresh GUID per request
    int adnum = 10;

    // With a new random requestId.
    static UploadMessage Make(std::string packageName, std::string adpid);
    // {"osType":..,"packageName":..,"adpid":..,"requestId":..,"adnum":10}, in this order.
    std::string ToJson() const;
};

class PromotionAd {
public:
    static constexpr const char* RequestPath = "/mirel/api/ostra/getAd";
    // Deeper than any real answer (data / placement / adorder / list / entry / res / items).
    static constexpr int MaxNesting = 12;
    // adnum asks for 10; a longer list is cut here.
    static constexpr std::size_t MaxEntries = 30;
    // A longer title is cut to this many characters; other texts longer than
    // MaxLabelBytes (names) or MaxUrlBytes (addresses) are dropped.
    static constexpr std::size_t MaxTitleCharacters = 30;
    static constexpr std::size_t MaxLabelBytes = 120;
    static constexpr std::size_t MaxUrlBytes = 2048;

    // A random GUID in its 36-character hyphenated lower-case form (version 4).
    static std::string NewGuid();

    // The list of the answer: only when "code" is the number 0 or missing, "data" holds
    // a member named `adpid` that holds "adorder", whose first element is an array. Every
    // element that is an object with at least one "res" element becomes an entry; other
    // elements are skipped. Empty for anything else (and for text that is not JSON).
    static std::vector<ResultItem> ParseList(std::string_view text, std::string_view adpid);
};

}  // namespace Game
