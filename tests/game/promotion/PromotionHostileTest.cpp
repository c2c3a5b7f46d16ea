// Answers of the promotion service that try to do harm: nesting deep enough to exhaust
// a recursive reader, numbers beyond any range, members of the wrong type, an icon md5
// that climbs out of the cache folder, links in schemes that would run something. None
// of them builds a tile that could do harm, writes outside the cache, opens anything
// but a web page, or repeats the value in the log.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "PromotionBarFixture.h"
#include "game/promotion/GameCenterAndroidUtil.h"
#include "engine/ui/Utf8.h"
#include "game/promotion/PromotionAd.h"
#include "support/SceneFixture.h"

namespace {

using namespace PromotionTest;
using Game::PromotionAd;
using Game::PromotionPanelManager;
namespace fs = std::filesystem;

// The placement id is left to Answer's default, which the tests here look up as 75011255.
std::string Wrap(const nlohmann::json& entries) { return Answer(entries); }

TEST(PromotionAnswerTest, HostileDocumentsGiveNoListAndNoThrow) {
    // The brackets balance, so this is well-formed JSON and its depth alone is under test, not its
    // syntax.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The path from code down to the first res entry is right and the deep value sits where a
    // label belongs, so a check of the outer members alone would let it through.
    const std::string deepInside = R"({"code":0,"data":{"75011255":{"adorder":[[{"res":[{"label":)" +
                                   std::string(5000, '[') + std::string(5000, ']') + "}]}]]}}}";
    // Rows mostly bend one member of an otherwise good answer. The code -0.0001 would become 0 if
    // it were cut to an integer before the comparison. A code that is null must be refused
    // although a missing code is accepted. The number -1e999 lies beyond a double (about 1.8e308)
    // and costs the whole document, not just the title.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"deep arrays", deep},
        {"deep inside an entry", deepInside},
        {"code beyond any number", R"({"code":1e999,"data":{"75011255":{"adorder":[[{"res":[{"label":"x"}]}]]}}})"},
        {"code -0.0001", R"({"code":-0.0001,"data":{"75011255":{"adorder":[[{"res":[{"label":"x"}]}]]}}})"},
        {"a title beyond any number", R"({"code":0,"data":{"75011255":{"adorder":[[{"res":[{"label":-1e999}]}]]}}})"},
        {"code true", R"({"code":true,"data":{"75011255":{"adorder":[[{"res":[{"label":"x"}]}]]}}})"},
        {"code null", R"({"code":null,"data":{"75011255":{"adorder":[[{"res":[{"label":"x"}]}]]}}})"},
        {"data an array", R"({"code":0,"data":[1,2]})"},
        {"placement a string", R"({"code":0,"data":{"75011255":"adorder"}})"},
        {"adorder an object", R"({"code":0,"data":{"75011255":{"adorder":{"0":[]}}}})"},
        {"adorder empty", R"({"code":0,"data":{"75011255":{"adorder":[]}}})"},
        {"first order not a list", R"({"code":0,"data":{"75011255":{"adorder":[{"res":[]}]}}})"},
        {"top level an array", R"([{"code":0}])"},
        {"broken UTF-8", "{\"code\":0,\"data\":{\"75011255\":{\"adorder\":[[{\"res\":[{\"label\":\"\xff\xfe\"}]}]]}}}"},
        {"truncated", R"({"code":0,"data":{"75011255":{"adorder":[[{"res":[{"label":"x"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Game::ResultItem> list;
        // Both checks are needed: if ParseList threw, list would still be empty and the next line
        // would pass.
        EXPECT_NO_THROW(list = PromotionAd::ParseList(c.text, "75011255"));
        EXPECT_TRUE(list.empty());
    }
}

TEST(PromotionAnswerTest, WrongTypesReadAsMissingAndEntriesWithoutAPictureAreSkipped) {
    // Here code is 0.0, which has to count as zero although it is written as a fraction. The first
    // four entries hold no picture object under res and drop out; the last two stay, so list[0] is
    // the one full of wrong types.
    const std::string text = R"({"code":0.0,"data":{"75011255":{"adorder":[[
        {"res":"not a list"},
        {"res":[]},
        {"res":[7]},
        "an entry that is a text",
        {"clickTrack":{"0":"http://a"},"viewTrack":[5,"http://v"],"clickUrl":12,"pkgname":["p"],
         "res":[{"label":123456789012345678901234567890,"icon":{"u":1},"md5":7,"id":"nine"}]},
        {"res":[{"label":"Ünïcode title that is far too long to fit on one small tile at all","icon":"http://i/x.png"}]}
    ]]}}})";
    const auto list = PromotionAd::ParseList(text, "75011255");
    ASSERT_EQ(list.size(), 2u);
    // An object does not stand in for a list, even with a link under the key "0".
    EXPECT_TRUE(list[0].clickTrack.empty());
    // The number 5 keeps its place as an empty text instead of being dropped, so the link after it
    // stays second.
    EXPECT_EQ(list[0].viewTrack, (std::vector<std::string>{"", "http://v"}));
    EXPECT_EQ(list[0].clickUrl, "");
    EXPECT_EQ(list[0].pkgname, "");
    EXPECT_EQ(list[0].res[0].label, "");
    EXPECT_EQ(list[0].res[0].icon, "");
    // Presence is kept apart from the value: an md5 that was given but can't be used must not look
    // like one that was never sent.
    EXPECT_TRUE(list[0].res[0].hasMd5);
    EXPECT_EQ(list[0].res[0].md5, "") << "a number can name no file";
    EXPECT_EQ(list[0].res[0].id, 0);
    // The length is counted in characters, not bytes: Ü and ï take two bytes each in UTF-8, so a
    // byte count would come out higher.
    EXPECT_EQ(Engine::Utf8::Length(list[1].res[0].label), PromotionAd::MaxTitleCharacters);
    // rfind with position 0 tests for a prefix: the cut takes the end of the title and leaves the
    // two-byte letters at its start whole.
    EXPECT_EQ(list[1].res[0].label.rfind("Ünïcode", 0), 0u);
}

TEST(PromotionAnswerTest, ALongListIsCut) {
    nlohmann::json entries = nlohmann::json::array();
    // In nlohmann's brace lists a key and value in double braces form an object, and one more pair
    // makes an array, so an entry reads {"res":[{"label":"g"}]}. A label without an icon is enough
    // to be parsed, so only the cap decides the count.
    for (int i = 0; i < 500; ++i) entries.push_back({{"res", {{{"label", "g"}}}}});
    EXPECT_EQ(PromotionAd::ParseList(Answer(entries), "75011255").size(), PromotionAd::MaxEntries);
}

TEST(StoreLinkTest, OnlyStoreLinksWithAnIdAreStoreLinks) {
    // Scheme and host match in upper or lower case, and id may stand anywhere in the query:
    // "hl=en&id=com.a.b#top" gives com.a.b, ending at the # as it would at an &. The name must
    // match whole, so xid is no id, and an empty id counts as none.
    struct Case {
        const char* link;
        std::optional<std::string> id;
    } cases[] = {{"market://details?id=com.a.b", "com.a.b"},
                 {"market://details?id=com.a.b&referrer=x", "com.a.b"},
                 {"Market://Details?hl=en&id=com.a.b#top", "com.a.b"},
                 {"market://details?id=", std::nullopt},
                 {"market://search?q=com.a.b", std::nullopt},
                 {"market://details?xid=com.a.b", std::nullopt},
                 {"https://play.google.com/store/apps/details?id=com.a.b", std::nullopt},
                 {"intent://details?id=com.a.b", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(Game::GameCenterAndroidUtil::StoreLinkId(c.link), c.id) << c.link;
}

class PromotionHostileTest : public PromotionBarFixture {};

TEST_F(PromotionHostileTest, ABadIconMd5OrSchemeKeepsTheTileHiddenAndWritesNothingOutside) {
    const std::string base = server.Base();
    const fs::path outside = dir.path() / "x.png";
    nlohmann::json list = nlohmann::json::array();
    // Starts from a good entry and lets the caller alter its first res only, so whatever keeps the
    // tile away is that one change.
    auto add = [&](const std::string& name, const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json e = Entry(name, base);
        change(e["res"][0]);
        list.push_back(e);
    };
    add("md5up", [](nlohmann::json& r) { r["md5"] = "../../x"; });
    // Joining an absolute path with the / of std::filesystem drops the left side, so the cache
    // folder would vanish from the result.
    add("md5abs", [&](nlohmann::json& r) { r["md5"] = outside.string(); });
    // Hex digits throughout, but 31 of them where an md5 has 32.
    add("md5short", [](nlohmann::json& r) { r["md5"] = "0c917a841b3d726417701b372cb7a8f"; });
    add("fileicon", [](nlohmann::json& r) { r["icon"] = "file:///etc/passwd"; });
    add("jsicon", [](nlohmann::json& r) { r["icon"] = "javascript:alert(1)"; });
    // Hex digits of both cases are accepted, and the file name keeps them as sent.
    add("good", [](nlohmann::json& r) { r["md5"] = "0123456789abcdef0123456789ABCDEF"; });
    // The icon is good and only the click link is bad, so this tile does get built; the link
    // matters at the tap.
    nlohmann::json js = Entry("js", base);
    js["clickUrl"] = "javascript:alert('x')";
    list.push_back(js);
    server.SetAnswer(Wrap(list));

    // Must exist before the bar is made, so that it catches the lines from reading the answer
    // through to the tap.
    TestSupport::LogCatcher log;
    PromotionPanelManager* bar = MakeBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(WaitForTiles(*bar, 2));
    // The condition is never true, so this runs its full time and gives the five refused entries a
    // chance to turn up wrongly.
    StepUntil([] { return false; }, 0.3);
    std::set<std::string> shown;
    for (const auto& t : bar->ShowingItems) shown.insert(t->ItemInfo().res.front().label);
    for (const auto& t : bar->CacheItems) shown.insert(t->ItemInfo().res.front().label);
    EXPECT_EQ(shown, (std::set<std::string>{"Game good", "Game js"}));
    for (const std::string name : {"md5up", "md5abs", "md5short", "fileicon", "jsicon"}) {
        // The md5 entries still carry the icon link Entry gave them, so no hits means a bad name
        // stops the download itself, not just the writing.
        EXPECT_EQ(server.IconHits(name), 0) << name << ": nothing fetched";
    }
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(dir.path() / "x"));
    EXPECT_TRUE(fs::exists(dir.path() / "cache" / "0123456789abcdef0123456789ABCDEF.png")) << "a good md5 names the file";

    // A tap on the tile with a script link opens nothing, yet is reported like any tap.
    bar->ShowAdBar();
    opened.clear();
    // Two tiles fit into the three places of the bar, so the js tile is sure to be among the
    // showing ones.
    for (const auto& t : bar->ShowingItems) {
        if (t->ItemInfo().pkgname == "com.example.js") t->itemButton->Click();
    }
    EXPECT_TRUE(opened.empty());
    // Fragments, not whole values: "javascript" covers both the icon link and the click link.
    const std::vector<std::string> remote = {"../../x", "javascript", "/etc/passwd", "0c917a841b3d726417701b372cb7a8f",
                                             outside.string()};
    for (const std::string& line : log.Lines()) {
        for (const std::string& echoed : remote) {
            EXPECT_EQ(line.find(echoed), std::string::npos) << "the log repeats a remote value: " << line;
        }
    }
}

TEST_F(PromotionHostileTest, ANestedOrHugeAnswerBuildsNothing) {
    server.SetAnswer(std::string(200000, '[') + std::string(200000, ']'));
    PromotionPanelManager* bar = MakeBar();
    // Without waiting for the request, the zero below would hold simply because no answer had come
    // yet.
    ASSERT_TRUE(StepUntil([&] { return !server.Bodies().empty(); }));
    StepUntil([] { return false; }, 0.3);
    EXPECT_EQ(bar->BuiltCount(), 0);
    bar->ShowAdBar();
    EXPECT_FALSE(bar->IsBarShown());
}

}  // namespace
