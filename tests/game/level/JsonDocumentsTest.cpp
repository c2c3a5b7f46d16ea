// The level documents: hint-line files (parsing, the decoded points, malformed files,
// the point text form, the resource and design-time paths), the obstacle layout record,
// and loading hint files by map number from a resource root.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Resources.h"
#include "game/data/JsonTools.h"
#include "game/level/JsonBase.h"
#include "game/level/JsonControl.h"
#include "game/level/JsonLinesPrompt.h"
#include "game/level/JsonMapElement.h"
#include "support/TempDir.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;
using Game::JsonControl;
using Game::JsonFormatError;
using Game::JsonLinesPrompt;
using Game::JsonMapElement;
using ::testing::HasSubstr;
using ::testing::Not;

// Points are JSON texts stored as strings inside the JSON document, hence the escaped quotes.
// Reading one takes two passes: Parse reads the document and Data decodes the strings.
constexpr const char* kTwoStrokes = R"({
  "name": "12",
  "lines": [
    {"points": ["{\"x\":-1.5,\"y\":0.8}", "{\"x\":0.25,\"y\":-0.4}", "{\"y\":3}"]},
    {"points": ["{\"x\":2,\"y\":1e1}"]}
  ]
})";

TEST(JsonLinesPrompt, ParsesNameAndStrokesAndDecodesEachPoint) {
    JsonLinesPrompt prompt = JsonLinesPrompt::Parse(kTwoStrokes, "test");
    EXPECT_EQ(prompt.name, "12");
    ASSERT_EQ(prompt.lines.size(), 2u);
    const auto& data = prompt.Data();
    ASSERT_EQ(data.size(), 2u);
    ASSERT_EQ(data[0].size(), 3u);
    // Strokes and points keep the order of the file, so the first index is the stroke and the
    // second the point.
    EXPECT_EQ(data[0][0], Vector2(-1.5f, 0.8f));
    EXPECT_EQ(data[0][1], Vector2(0.25f, -0.4f));
    EXPECT_EQ(data[0][2], Vector2(0, 3)) << "a missing member reads 0";
    // A one-point stroke stays a one-point stroke: the hint playback decides to skip it.
    ASSERT_EQ(data[1].size(), 1u);
    EXPECT_EQ(data[1][0], Vector2(2, 10)) << "any JSON number is accepted";
}

TEST(JsonLinesPrompt, DecodesOnceAndKeepsTheDecodedCopy) {
    JsonLinesPrompt prompt = JsonLinesPrompt::Parse(kTwoStrokes, "test");
    // The address is kept, not a copy, to show below that the second call hands out the same
    // decoded storage.
    const auto* first = &prompt.Data();
    // This text would throw if it were decoded, so the next call also proves that no second
    // decoding takes place. Changing lines after the first Data call therefore has no effect on
    // the decoded points.
    prompt.lines[0].points[0] = "not a point";  // the strings are not read again
    EXPECT_EQ(&prompt.Data(), first);
    EXPECT_EQ(prompt.Data()[0][0], Vector2(-1.5f, 0.8f));
}

TEST(JsonLinesPrompt, NameIsOptionalAndStrokesMayBeAbsent) {
    // A missing name reads as an empty string, and a missing list of strokes as no strokes, while
    // a member of the wrong type is refused in the next test.
    EXPECT_EQ(JsonLinesPrompt::Parse(R"({"lines": []})", "t").name, "");
    EXPECT_TRUE(JsonLinesPrompt::Parse(R"({"name": "3"})", "t").Data().empty());
}

TEST(JsonLinesPrompt, MalformedFilesRaiseTheFormatErrorNamingTheSource) {
    // These break the structure of the document, so Parse alone must refuse them, without a call
    // to Data.
    const char* cases[] = {
        "",                                              // empty text
        "{\"lines\": [",                                 // cut short
        "[1, 2]",                                        // not an object
        R"({"name": 12, "lines": []})",                  // name not a string
        R"({"lines": {"points": []}})",                  // lines not a list
        R"({"lines": [["{\"x\":1,\"y\":2}"]]})",         // stroke not an object
        R"({"lines": [{"pts": []}]})",                   // stroke without points
        R"({"lines": [{"points": [{"x": 1, "y": 2}]}]})",  // a point that is not a string
    };
    for (const char* text : cases) {
        // A try block and not EXPECT_THROW, because the message has to be looked at: it must carry
        // the source name given as the second argument.
        try {
            (void)JsonLinesPrompt::Parse(text, "Json/LinePrompt/Line4");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const JsonFormatError& error) {
            EXPECT_THAT(error.what(), HasSubstr("Json/LinePrompt/Line4")) << text;
        }
    }
}

// Whatever a broken file holds stays out of the message, which says where to look.
TEST(JsonLinesPrompt, ErrorsNameTheFileTheStrokeAndThePointButNeverQuoteTheText) {
    // The marker word mallory stands in these texts to show whether a message quotes them. The two
    // large numbers fail differently: 1e999 does not fit a double, while 1e39 does but exceeds the
    // largest float, about 3.4e38, and so is not finite as a coordinate.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {R"({"lines": [mallory]})", "malformed JSON at byte 12"},
        {R"({"lines": [{"points": [{"mallory": 1}]}]})", "stroke 0, point 0 is not a string"},
        {R"({"notes": [[[[[[[["mallory"]]]]]]]], "lines": []})", "nested deeper than"},
        {R"({"lines": [{"points": ["{\"x\":1}", "{\"x\":\"mallory\"}"]}]})",
         "stroke 0, point 1: GetVector2ForJsonString: member \"x\" is not a number"},
        {R"({"lines": [{"points": ["{\"x\":1e999,\"mallory\":0}"]}]})",
         "stroke 0, point 0: GetVector2ForJsonString: a number out of range"},
        {R"({"lines": [{"points": ["{\"x\":1e39,\"mallory\":0}"]}]})", "member \"x\" is not a finite number"},
    };
    for (const auto& c : cases) {
        try {
            // Data belongs inside the try, since a bad point string passes Parse and fails only
            // when it is decoded.
            JsonLinesPrompt prompt = JsonLinesPrompt::Parse(c.text, "Json/LinePrompt/Line4.json");
            (void)prompt.Data();
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const JsonFormatError& error) {
            // The prefix is the same whether Parse or Data throws, so the prompt has to remember
            // its source for the later decoding.
            EXPECT_THAT(error.what(), HasSubstr("hint-line file Json/LinePrompt/Line4.json: ")) << c.text;
            EXPECT_THAT(error.what(), HasSubstr(c.says)) << c.text;
            EXPECT_THAT(error.what(), Not(HasSubstr("mallory"))) << c.text;
        }
    }
    // A document of the usual depth is read.
    EXPECT_EQ(JsonLinesPrompt::Parse(R"({"lines": [{"points": ["{\"x\":1,\"y\":2}"]}], "notes": [[1]]})", "t")
                  .Data()[0][0],
              Vector2(1, 2));
}

TEST(JsonLinesPrompt, AMalformedPointStringReachesTheCallerWhenDecoding) {
    // Parse accepts the broken second point, because to it the point is just a string.
    JsonLinesPrompt prompt =
        JsonLinesPrompt::Parse(R"({"lines": [{"points": ["{\"x\":1,\"y\":2}", "{x:1}"]}]})", "t");
    EXPECT_THROW((void)prompt.Data(), JsonFormatError);
    // Data keeps its result only after a complete success. Here the first point was decoded before
    // the second failed, and a kept half result would make the next call return a stroke without
    // the corrected point.
    prompt.lines[0].points[1] = R"({"x":3,"y":4})";  // nothing was kept from the failed attempt
    EXPECT_EQ(prompt.Data()[0][1], Vector2(3, 4));
}

TEST(JsonLinesPrompt, WritesPointsInTheTwoDecimalTextForm) {
    JsonLinesPrompt prompt;
    prompt.name = "5";
    // -0.125 is exact in binary, so it is a true tie between -0.12 and -0.13 and shows the
    // rounding rule. The whole number 2 is written without decimals.
    prompt.AddLine({{2, -0.125f}, {0.5f, 1.0f / 3.0f}});
    ASSERT_EQ(prompt.lines.size(), 1u);
    EXPECT_EQ(prompt.lines[0].points[0], R"({"x":2,"y":-0.12})") << "half goes to the even digit";
    EXPECT_EQ(prompt.lines[0].points[1], R"({"x":0.5,"y":0.33})");
    // Written and read back it is the same document.
    JsonLinesPrompt back = JsonLinesPrompt::Parse(prompt.GetJsonData(), "round trip");
    EXPECT_EQ(back.name, "5");
    // Compared with 0.33 and not with a third: the two-decimal form loses the rest for good, and
    // the round trip holds for the rounded values.
    EXPECT_EQ(back.Data()[0][1], Vector2(0.5f, 0.33f));
    EXPECT_EQ(prompt.GetJsonData(),
              R"({"lines":[{"points":["{\"x\":2,\"y\":-0.12}","{\"x\":0.5,\"y\":0.33}"]}],"name":"5"})");
}

TEST(JsonLinesPrompt, PathsFollowTheMapNumber) {
    JsonLinesPrompt prompt;
    prompt.name = "12";
    // The resource path has no extension and needs no data folder, so it is checked before one is
    // set. The file path further down has both.
    EXPECT_EQ(prompt.GetJsonResourcePath(), "Json/LinePrompt/Line12");
    // The folder is static and stays set after this test, so a test that depends on it sets its
    // own, as the saving test does.
    Game::JsonBase::SetDataFolder("/src/assets");
    EXPECT_EQ(prompt.GetJsonPath(), "/src/assets/Json/LinePrompt");
    EXPECT_EQ(prompt.GetJsonFilePath(), "/src/assets/Json/LinePrompt/Line12.json");
    // The base record puts its name straight into the file name, without the Line prefix or the
    // subfolder of the hint files.
    Game::JsonBase base;
    base.name = "layout";
    EXPECT_EQ(base.GetJsonPath(), "/src/assets/Json");
    EXPECT_EQ(base.GetJsonFilePath(), "/src/assets/Json/layout.json");
    EXPECT_EQ(base.GetJsonResourcePath(), "Json");
    EXPECT_EQ(base.GetJsonData(), R"({"name":"layout"})");
}

TEST(JsonMapElement, WritesTheRecordAndReadsItsPointsBack) {
    JsonMapElement element;
    element.name = "Cup";
    element.index = 4;
    element.parentIndex = 2;
    // Position, angles and scale are kept as JSON texts, like the points of a stroke, and decoded
    // by Pos, Euler and Scale.
    element.pos = Game::JsonTools::GetJsonStringForVector3({1.5f, -2, 0});
    element.euler = Game::JsonTools::GetJsonStringForVector3({0, 0, 90});
    element.scale = R"({"x":1,"y":1})";
    EXPECT_EQ(element.Pos(), Vector3(1.5f, -2, 0));
    EXPECT_EQ(element.Euler(), Vector3(0, 0, 90));
    EXPECT_EQ(element.Scale(), Vector3(1, 1, 0)) << "a missing member reads 0";
    // Members are written in alphabetical order and the vector texts go in unchanged: the scale
    // keeps its two members although it reads back with three.
    EXPECT_EQ(element.GetJsonData(),
              R"({"euler":"{\"x\":0,\"y\":0,\"z\":90}","index":4,"name":"Cup","parentIndex":2,)"
              R"("pos":"{\"x\":1.5,\"y\":-2,\"z\":0}","scale":"{\"x\":1,\"y\":1}"})");
    // Pos decodes the current text on each call, unlike the Data of a hint document, so a changed
    // text takes effect even after an earlier successful read.
    element.pos = "[1,2,3]";
    EXPECT_THROW((void)element.Pos(), JsonFormatError);

    Game::MapJson layout;
    // Both elements now hold the unreadable position, so this also shows that writing a layout
    // does not decode the vectors.
    layout.data = {element, element};
    EXPECT_EQ(layout.ToJson()["data"].size(), 2u);
}

class JsonControlTest : public ::testing::Test {
protected:
    // The old root is read in the initializer, before the body replaces it with the temporary
    // folder.
    JsonControlTest() : previousRoot(Engine::Resources::Root()) { Engine::Resources::SetRoot(root.path()); }
    // The body runs before the members are destroyed, so the shared root no longer points at the
    // temporary folder when that goes away.
    ~JsonControlTest() override { Engine::Resources::SetRoot(previousRoot); }

    void Write(const std::string& relative, const std::string& text) {
        const auto file = root.path() / relative;
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a test loads it. Binary mode keeps the bytes as given.
        std::ofstream(file, std::ios::binary) << text;
    }

    TempDir root{"level-json"};
    std::filesystem::path previousRoot;
};

TEST_F(JsonControlTest, LoadsTheHintFileOfTheMapNumber) {
    Write("Json/LinePrompt/Line7.json", R"({"name": "7", "lines": [{"points": ["{\"x\":1,\"y\":2}"]}]})");
    const auto prompt = JsonControl::Instance().GetLinePrompt(7);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->name, "7");
    EXPECT_EQ(prompt->Data()[0][0], Vector2(1, 2));
    // A missing file gives a null pointer, not an exception, so callers must check for it. A
    // malformed file throws instead, as a test below shows.
    EXPECT_EQ(JsonControl::Instance().GetLinePrompt(70), nullptr) << "a map without a hint file has none";
    EXPECT_EQ(JsonControl::Instance().GetLinePrompt(-7), nullptr);
}

TEST_F(JsonControlTest, TheNameInTheFileIsWhateverItHolds) {
    // A .txt file is found as well as a .json one, since the lookup goes by the resource path
    // without its extension.
    Write("Json/LinePrompt/Line3.txt", R"({"name": "design copy", "lines": []})");
    const auto prompt = JsonControl::Instance().GetLinePrompt(3);
    ASSERT_NE(prompt, nullptr);
    // The map number comes from the file name alone; the name inside is neither checked against it
    // nor corrected.
    EXPECT_EQ(prompt->name, "design copy");
}

TEST_F(JsonControlTest, AMalformedHintFileReachesTheCallerNamingTheFile) {
    Write("Json/LinePrompt/Line2.json", R"({"lines": [{"points": "none"}]})");
    try {
        (void)JsonControl::Instance().GetLinePrompt(2);
        ADD_FAILURE() << "accepted";
    } catch (const JsonFormatError& error) {
        // The message gives the path with its extension, although the lookup was made by number,
        // so it names the actual file.
        EXPECT_THAT(error.what(),
                    HasSubstr("hint-line file Json/LinePrompt/Line2.json: stroke 0 has no \"points\" list"));
    }
}

TEST_F(JsonControlTest, ListsEveryHintFileByMapNumber) {
    // Written out of order and with a two-digit number on purpose: sorted as text the files would
    // come as 1, 10, 2, but the list must follow the numbers. The notes file in the same folder is
    // left out.
    Write("Json/LinePrompt/Line10.json", R"({"name": "10"})");
    Write("Json/LinePrompt/Line2.json", R"({"name": "2"})");
    Write("Json/LinePrompt/Line1.json", R"({"name": "1"})");
    Write("Json/LinePrompt/notes.md", "not a document");
    const auto all = JsonControl::Instance().GetAllLinePrompt();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->name, "1");
    EXPECT_EQ(all[1]->name, "2");
    EXPECT_EQ(all[2]->name, "10");
}

TEST_F(JsonControlTest, SavingWritesNothing) {
    Write("Json/LinePrompt/Line1.json", R"({"name": "1", "lines": []})");
    auto all = JsonControl::Instance().GetAllLinePrompt();
    // Changes the loaded document in memory, so there is something that a save could write.
    all[0]->AddLine({{0, 0}, {1, 1}});
    // Points the design-time folder at a place that does not exist yet, so even creating the
    // folder would be noticed.
    Game::JsonBase::SetDataFolder(root.path() / "design");
    JsonControl::Instance().SaveAllLinePrompt(all);
    EXPECT_FALSE(std::filesystem::exists(root.path() / "design"));
    // Loading the map again still gives no strokes, so the added line reached neither the file nor
    // a document that a later load hands out.
    EXPECT_TRUE(JsonControl::Instance().GetLinePrompt(1)->lines.empty());
}

}  // namespace
