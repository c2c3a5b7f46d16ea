/*
 * Builds the JSON request for a promotion list and turns the answer into plain entries. The small
 * readers at the top never fail on a missing member or a wrong type: they hand back an empty text
 * or null, so ParseList can walk down the document without a check for each member. ParseList
 * parses once, goes down to the placement's first list and copies what it needs into ResultItem
 * and Res values, which do not depend on the parsed document afterwards. The request side is
 * separate: Make fills a message with a new GUID and ToJson writes it out.
 */
#include "game/promotion/PromotionAd.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/ui/Utf8.h"
#include "game/data/JsonTools.h"

namespace Game {
namespace {

using nlohmann::json;

// The pointer leads into `object`, so it is good only while the document lives. A null result for
// a non-object lets callers ask any element for a member without testing its type first.
const json* Member(const json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// A text member; anything else (missing, a number, an object) reads as empty.
std::string Text(const json& object, const char* name, std::size_t maxBytes) {
    const json* value = Member(object, name);
    if (!value || !value->is_string()) return "";
    const auto& text = value->get_ref<const std::string&>();
    return text.size() <= maxBytes ? text : std::string();
}

// Counts characters where Text counts bytes, so a title in a multi-byte script gets the same
// length as a Latin one.
std::string Title(const json& object) {
    const json* value = Member(object, "label");
    if (!value || !value->is_string()) return "";
    // A long title is cut on a character boundary, not refused: the tile still shows.
    const std::string_view text = value->get_ref<const std::string&>();
    return std::string(Engine::Utf8::Prefix(text, PromotionAd::MaxTitleCharacters));
}

// An element that is no text or is too long becomes an empty string instead of being left out, so
// the second address never moves up into the first place.
std::vector<std::string> Texts(const json& object, const char* name) {
    std::vector<std::string> out;
    const json* value = Member(object, name);
    if (!value || !value->is_array()) return out;
    for (const json& element : *value) {
        if (out.size() >= 4) break;  // only the first is ever used
        out.push_back(element.is_string() && element.get_ref<const std::string&>().size() <= PromotionAd::MaxUrlBytes
                          ? element.get<std::string>()
                          : std::string());
    }
    return out;
}

long long WholeNumber(const json& object, const char* name) {
    const json* value = Member(object, name);
    if (!value) return 0;
    if (value->is_number_integer()) return value->is_number_unsigned() ? 0 : value->get<long long>();
    return 0;
}

// "code" counts as 0 when missing; only the number 0 (also written 0.0) is 0.
bool CodeIsZero(const json& document) {
    const json* code = Member(document, "code");
    if (!code) return true;
    if (code->is_number_integer()) return code->get<long long>() == 0;
    if (code->is_number_float()) {
        const double value = code->get<double>();
        return std::isfinite(value) && value == 0.0;
    }
    // A text such as "0", a null or a boolean ends here and refuses the whole answer.
    return false;
}

Res ReadRes(const json& object) {
    Res res;
    res.id = WholeNumber(object, "id");
    res.label = Title(object);
    res.desc = Text(object, "desc", PromotionAd::MaxUrlBytes);
    res.icon = Text(object, "icon", PromotionAd::MaxUrlBytes);
    res.cta = Text(object, "cta", PromotionAd::MaxLabelBytes);
    res.adchoice = Text(object, "adchoice", PromotionAd::MaxUrlBytes);
    if (const json* md5 = Member(object, "md5")) {
        // Set by the member being there, whatever its value. With a number or an overlong text,
        // md5 stays empty while hasMd5 is true, and PromotionIcons::FileFor then gives no file
        // instead of falling back to the icon address.
        res.hasMd5 = true;
        // Kept short: it can only ever be 32 digits to be used.
        if (md5->is_string() && md5->get_ref<const std::string&>().size() <= 64) res.md5 = md5->get<std::string>();
    }
    return res;
}

}  // namespace

UploadMessage UploadMessage::Make(std::string packageName, std::string adpid) {
    UploadMessage message;
    message.packageName = std::move(packageName);
    message.adpid = std::move(adpid);
    message.requestId = PromotionAd::NewGuid();
    return message;
}

std::string UploadMessage::ToJson() const {
    // ordered_json keeps the members in the order they are set.
    nlohmann::ordered_json body;
    body["osType"] = osType;
    body["packageName"] = packageName;
    body["adpid"] = adpid;
    body["requestId"] = requestId;
    body["adnum"] = adnum;
    // Compact output on one line. With `replace`, bytes that are not valid UTF-8 become the
    // replacement character; the default handler would throw here.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Draws 32 hexadecimal digits and puts a hyphen before digits 8, 12, 16 and 20, which gives groups
// of 8-4-4-4-12 and 36 characters in all. Digits 12 and 16 are overwritten in part or whole; for
// example a drawn 13 at digit 16 becomes 8 | (13 & 3) = 9.
std::string PromotionAd::NewGuid() {
    std::random_device device;
    std::uniform_int_distribution<int> nibble(0, 15);
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string guid;
    guid.reserve(36);
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) guid += '-';
        int digit = nibble(device);
        if (i == 12) digit = 4;                     // version 4: random
        if (i == 16) digit = 8 | (digit & 3);       // the RFC 4122 variant
        guid += hexDigits[digit];
    }
    return guid;
}

std::vector<ResultItem> PromotionAd::ParseList(std::string_view text, std::string_view adpid) {
    std::vector<ResultItem> list;
    if (text.empty()) return list;
    json document;
    try {
        document = JsonTools::ParseDocument(text, MaxNesting, "promotion list");
    } catch (const std::exception&) {
        // JsonFormatError and anything else the parser may raise: no list. The text is
        // the service's, so it is not repeated anywhere.
        return list;
    }
    // An empty or unparsable text has already returned, so from here on an empty list means that
    // the answer had another shape, a non-zero code or no usable entry.
    if (!document.is_object() || !CodeIsZero(document)) return list;
    const json* data = Member(document, "data");
    // The temporary string lasts until the end of the whole expression, so its c_str() is still
    // valid inside Member.
    const json* placement = data && data->is_object() ? Member(*data, std::string(adpid).c_str()) : nullptr;
    const json* order = placement ? Member(*placement, "adorder") : nullptr;
    if (!order || !order->is_array() || order->empty() || !order->front().is_array()) return list;
    for (const json& entry : order->front()) {
        // Counts accepted entries only: skipped elements do not use up the limit.
        if (list.size() >= MaxEntries) break;
        const json* resList = Member(entry, "res");
        // Only the first block has to be an object, because it gives the tile.
        if (!resList || !resList->is_array() || resList->empty() || !resList->front().is_object()) continue;
        ResultItem item;
        item.clickTrack = Texts(entry, "clickTrack");
        item.viewTrack = Texts(entry, "viewTrack");
        item.clickUrl = Text(entry, "clickUrl", MaxUrlBytes);
        item.pkgname = Text(entry, "pkgname", MaxLabelBytes);
        for (const json& res : *resList) {
            if (item.res.size() >= 4) break;
            // A later block that is not an object is kept as a default Res, so the blocks keep
            // their positions.
            item.res.push_back(res.is_object() ? ReadRes(res) : Res{});
        }
        list.push_back(std::move(item));
    }
    return list;
}

}  // namespace Game
