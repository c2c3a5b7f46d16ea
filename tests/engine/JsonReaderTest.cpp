// The one reader of outside JSON: the nesting cap (without ever building the deep part),
// the library's whole exception family turned into one error, messages that never quote
// the text, and the checked float conversion the field readers use.
#include "engine/JsonReader.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace Engine {
namespace {

// Each text holds the word "mallory" where there is room for it, so finding that word in a message
// proves that input was quoted. The byte positions count from 1: in {"mallory": } the closing
// brace that stands in place of a value is byte 13, and an empty text fails at byte 1.
TEST(JsonReader, RefusesWhatIsNotAUsableDocumentWithoutQuotingIt) {
    const struct {
        std::string text;
        int maxDepth;
        const char* says;
    } cases[] = {
        {std::string(100000, '[') + std::string(100000, ']'), JsonReader::DefaultMaxDepth, "nested deeper than 64 levels"},
        {"{\"mallory\":" + std::string(65, '[') + std::string(65, ']') + "}", JsonReader::DefaultMaxDepth,
         "nested deeper than 64 levels"},
        {R"({"a":{"mallory":{}}})", 1, "nested deeper than 1 level"},
        {R"([1e999, "mallory"])", 8, "a number out of range"},
        {R"({"x":-1e400,"mallory":1})", 8, "a number out of range"},
        {R"({"mallory": })", 8, "malformed JSON at byte 13"},
        {"\"mallory", 8, "malformed JSON at byte"},
        {"", 8, "malformed JSON at byte 1"},
        {"[1] mallory", 8, "malformed JSON at byte"},
    };
    for (const auto& c : cases) {
        try {
            (void)JsonReader::Parse(c.text, "remote settings", c.maxDepth);
            ADD_FAILURE() << "accepted " << c.text.substr(0, 60);
        } catch (const JsonReadError& e) {
            const std::string message = e.what();
            // rfind with start 0 can match only at the front, so this asks that the message begins
            // with the caller's name for the source.
            EXPECT_EQ(message.rfind("remote settings: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
            EXPECT_EQ(message.find("mallory"), std::string::npos) << message;
            EXPECT_LT(message.size(), 80u);
        }
        // The same text goes through the variant that does not throw, which has to give no value
        // and put the same reason in error.
        std::string error;
        EXPECT_FALSE(JsonReader::TryParse(c.text, "remote settings", error, c.maxDepth).has_value());
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(JsonReader, ReadsDocumentsUpToTheCap) {
    const std::string atCap = std::string(65, '[') + "7" + std::string(65, ']');  // depths 0..64
    const nlohmann::json document = JsonReader::Parse(atCap, "t");
    const nlohmann::json* inner = &document;
    // Each step goes into the first element of a list, so 65 steps pass all the brackets and reach
    // the 7.
    for (int i = 0; i < 65; ++i) inner = &(*inner)[0];
    EXPECT_EQ(*inner, 7);
    // With a cap of 1 the object is depth 0 and its list depth 1, which is still allowed.
    EXPECT_EQ(JsonReader::Parse(R"({"a":[1,2],"b":"c"})", "t", 1)["a"][1], 2);
    std::string error;
    EXPECT_EQ(JsonReader::TryParse("[1e308]", "t", error)->at(0).get<double>(), 1e308);
    EXPECT_TRUE(error.empty());
}

TEST(JsonReader, NamesKindsAndChecksFloats) {
    EXPECT_STREQ(JsonReader::KindOf(nlohmann::json::object()), "an object");
    EXPECT_STREQ(JsonReader::KindOf(nlohmann::json::array()), "a list");
    EXPECT_STREQ(JsonReader::KindOf("x"), "a string");
    EXPECT_STREQ(JsonReader::KindOf(1.5), "a number");
    EXPECT_STREQ(JsonReader::KindOf(-3), "a whole number");
    EXPECT_STREQ(JsonReader::KindOf(nullptr), "null");

    EXPECT_EQ(JsonReader::FiniteFloat(nlohmann::json(2.5)), 2.5f);
    EXPECT_EQ(JsonReader::FiniteFloat(nlohmann::json(-7)), -7.0f);
    EXPECT_EQ(JsonReader::FiniteFloat(nlohmann::json(3e38)), 3e38f);
    // 1e300 is finite as a double but beyond the largest float, about 3.4e38. It has to come back
    // empty and not as infinity, while 3e38 above still fits.
    EXPECT_FALSE(JsonReader::FiniteFloat(nlohmann::json(1e300)).has_value());
    EXPECT_FALSE(JsonReader::FiniteFloat(nlohmann::json(-1e39)).has_value());
    EXPECT_FALSE(JsonReader::FiniteFloat(nlohmann::json(std::numeric_limits<double>::quiet_NaN())).has_value());
    EXPECT_FALSE(JsonReader::FiniteFloat(nlohmann::json("1")).has_value());
}

}  // namespace
}  // namespace Engine
