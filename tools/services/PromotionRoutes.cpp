/*
 * Answers promotion requests from a fixed table of sample games. A client posts a placement id and
 * gets a JSON list whose entries link back to this server for the icon, the game's page and the
 * view and click reports. AddPromotionRoutes registers the handlers for all of these, and they
 * look the game up by the id in the path. The table is the only shared data and does not change
 * after it is built.
 */
#include "services/PromotionRoutes.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "services/PublisherServices.h"

namespace Services {
namespace {

// Returns a pointer into the static table, valid for the rest of the program, or nullptr for an
// unknown id, which the routes turn into a 404.
const SampleGame* FindGame(const std::string& id) {
    for (const SampleGame& game : SampleGames()) {
        if (game.id == id) return &game;
    }
    return nullptr;
}

// A placement id is a short run of digits; nothing else is echoed into the answer.
bool IsPlacement(const std::string& text) {
    // Digits are compared directly, so the result does not depend on the locale; 16 digits pass,
    // 17 do not.
    return !text.empty() && text.size() <= 16 && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
}

// Each link is base, a route prefix and the game's id, so the prefixes here must stay the ones
// AddPromotionRoutes registers or the links end in a 404.
nlohmann::json EntryFor(const SampleGame& game, const std::string& base) {
    const std::string package = "com.inkbloom.sample." + game.id;
    return {{"stype", "app"},
            {"cData", ""},
            {"cName", "local"},
            {"clickTrack", {base + kPromotionTrackPrefix + "click/" + game.id}},
            {"viewTrack", {base + kPromotionTrackPrefix + "view/" + game.id}},
            {"eTrack", ""},
            {"downloadUrl", ""},
            {"clickUrl", base + kPromotionGamePrefix + game.id},
            {"pkgname", package},
            {"adId", "local-" + game.id},
            {"contentType", 1},
            {"res",
             {{{"id", 1},
               {"label", game.title},
               {"desc", game.blurb},
               {"icon", base + kPromotionIconPrefix + game.id + ".png"},
               {"cta", "Play"},
               {"adchoice", ""},
               {"items", nlohmann::json::array()}}}},
            {"expireTime", 0},
            {"bucketId", ""},
            {"deepLink", ""}};
}

void AnswerList(const PublisherServices& services, const httplib::Request& request, httplib::Response& response) {
    // With false as the last argument a malformed body gives a discarded value instead of an
    // exception; it is not an object, so it gets the 400 below.
    const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    // body is const, and operator[] on a const object must not be given a missing key, so contains
    // comes first.
    const nlohmann::json* adpid = body.is_object() && body.contains("adpid") ? &body["adpid"] : nullptr;
    // The id must be a JSON string: "12" is accepted, the number 12 is refused.
    if (!adpid || !adpid->is_string() || !IsPlacement(adpid->get<std::string>())) {
        response.status = 400;
        response.set_content(R"({"code":1,"msg":"not a promotion request"})", "application/json");
        return;
    }
    std::size_t wanted = kPromotionMaxEntries;
    if (body.contains("adnum") && body["adnum"].is_number_integer()) {
        // Clamped while still signed: -3 becomes 0, where a direct conversion to size_t would
        // become a huge count. A missing or fractional adnum keeps the maximum.
        wanted = static_cast<std::size_t>(std::clamp<long long>(body["adnum"].get<long long>(), 0,
                                                                static_cast<long long>(kPromotionMaxEntries)));
    }
    nlohmann::json list = nlohmann::json::array();
    for (const SampleGame& game : SampleGames()) {
        // Tested before adding, so wanted 0 gives an empty list, still with code 0.
        if (list.size() >= wanted) break;
        list.push_back(EntryFor(game, services.BaseUrl()));
    }
    // The answer is keyed by the placement asked for: for "12" the list is found under data, "12",
    // "adorder".
    const nlohmann::json answer = {{"code", 0}, {"data", {{adpid->get<std::string>(), {{"adorder", {list}}}}}}};
    response.set_content(answer.dump(), "application/json");
}

}  // namespace

// Built once, on the first call; C++ makes that initialization thread-safe, so handlers on several
// threads may call this. Ids must be lowercase letters only, since the routes match [a-z]+: an id
// such as "kites2" would be listed but its links would not resolve.
const std::vector<SampleGame>& SampleGames() {
    static const std::vector<SampleGame> games = {
        {"marblemeadow", "Marble Meadow", "Roll marbles down a hill of flowers."},
        {"paperkites", "Paper Kites", "Fold a kite, catch the wind, mind the trees."},
        {"lanternbay", "Lantern Bay", "Light the harbour one lantern at a time."},
        {"snailrally", "Snail Rally", "The slowest race in the garden, and the tightest."},
        {"bubbleorchard", "Bubble Orchard", "Pop the bubbles, pick the fruit."},
        {"tinylighthouse", "Tiny Lighthouse", "Guide little boats home through the fog."},
        {"cloudknit", "Cloud Knit", "Knit soft clouds into rainbow scarves."},
    };
    return games;
}

// True only when every registration succeeded. The list handler keeps a reference to services,
// which must outlive it; iconFolder is copied into its handler.
bool AddPromotionRoutes(PublisherServices& services, const std::filesystem::path& iconFolder) {
    bool added = services.AddPost(kPromotionPath, [&services](const httplib::Request& req, httplib::Response& res) {
        AnswerList(services, req, res);
    });
    // The call stands left of &&, so this route is registered even when an earlier one failed; the
    // same holds for the two below.
    added = services.AddGet(std::string(kPromotionIconPrefix) + R"(([a-z]+)\.png)",
                            [iconFolder](const httplib::Request& req, httplib::Response& res) {
                                const SampleGame* game = FindGame(req.matches[1]);
                                // The file name comes from the table entry. An unknown game tries
                                // "-.png", and the !game test below answers 404 whatever that open
                                // gave.
                                std::ifstream in(iconFolder / ((game ? game->id : std::string("-")) + ".png"),
                                                 std::ios::binary);
                                if (!game || !in) {
                                    res.status = 404;
                                    return;
                                }
                                res.set_content(std::string(std::istreambuf_iterator<char>(in), {}), "image/png");
                            }) &&
            added;
    added = services.AddGet(std::string(kPromotionGamePrefix) + "([a-z]+)",
                            [](const httplib::Request& req, httplib::Response& res) {
                                const SampleGame* game = FindGame(req.matches[1]);
                                if (!game) {
                                    res.status = 404;
                                    return;
                                }
                                res.set_content("<!doctype html><meta charset=\"utf-8\"><title>" + game->title +
                                                    "</title><h1>" + game->title + "</h1><p>" + game->blurb +
                                                    "</p><p>A sample game of the local promotion service.</p>",
                                                "text/html; charset=utf-8");
                            }) &&
            added;
    // Group 1 is the kind of report and group 2 the game, hence matches[2] in the handler.
    added = services.AddGet(std::string(kPromotionTrackPrefix) + "(view|click)/([a-z]+)",
                            [](const httplib::Request& req, httplib::Response& res) {
                                // The request record already holds the report; the answer is not read.
                                res.status = FindGame(req.matches[2]) ? 200 : 404;
                                res.set_content("ok", "text/plain");
                            }) &&
            added;
    return added;
}

}  // namespace Services
