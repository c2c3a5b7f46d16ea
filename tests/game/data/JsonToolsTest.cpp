#include "game/data/JsonTools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace Game {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(JsonToolsFormatNumber, RoundsToTwoDecimalsHalvesToEvenOnTheExactValue) {
    struct Case {
        double value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0.125, "0.12"},    // exact tie: even neighbour
        {0.375, "0.38"},    // exact tie: even neighbour upwards
        {0.625, "0.62"},
        {-0.125, "-0.12"},
        {0.135, "0.14"},    // the double is just above 0.135
        {0.145, "0.14"},    // the double is just below 0.145
        {1.005, "1"},       // just below: 1.00
        {2.675, "2.67"},    // just below
        {0.005, "0.01"},    // just above
        {2.0, "2"},
        {1.50, "1.5"},
        {10.0, "10"},
        {100.10, "100.1"},
        {-2.5, "-2.5"},
        {0.333, "0.33"},
        {0.0, "0"},
        {-0.0, "0"},        // never "-0"
        {-0.004, "0"},      // rounds to zero: written without a sign
        {-0.005, "-0.01"},  // the double is just beyond -0.005
        {12345678.9, "12345678.9"},
        {1e20, "100000000000000000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonTools::FormatNumber(c.value), c.text) << c.value;
}

TEST(JsonToolsFormatNumber, NonFiniteValuesHaveNoTextForm) {
    EXPECT_THROW(JsonTools::FormatNumber(std::numeric_limits<double>::quiet_NaN()), std::domain_error);
    EXPECT_THROW(JsonTools::FormatNumber(std::numeric_limits<double>::infinity()), std::domain_error);
    EXPECT_THROW(JsonTools::GetJsonStringForVector2({std::numeric_limits<float>::infinity(), 0}), std::domain_error);
}

TEST(JsonToolsVectorText, WritesMembersInOrderWithoutSpaces) {
    const std::string v3 = JsonTools::GetJsonStringForVector3({1.0f, -2.5f, 0.333f});
    EXPECT_EQ(v3, R"({"x":1,"y":-2.5,"z":0.33})");
    EXPECT_EQ(v3.size(), 25u);

    struct Case {
        Engine::Vector2 v;
        const char* text;
    };
    const std::vector<Case> cases = {
        {{0.0f, 0.0f}, R"({"x":0,"y":0})"},
        {{-49.0f, 3.75f}, R"({"x":-49,"y":3.75})"},
        // Floats widen first: 0.125f is exact (a tie, to even); 0.135f is 0.13500000536...
        {{0.125f, 0.135f}, R"({"x":0.12,"y":0.14})"},
        // 0.145f is 0.14499999582...: below the tie.
        {{0.145f, -0.0f}, R"({"x":0.14,"y":0})"},
        {{1.999f, 2.001f}, R"({"x":2,"y":2})"},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonTools::GetJsonStringForVector2(c.v), c.text) << c.text;
}

TEST(JsonToolsVectorText, ReadsBackWhatItWrites) {
    const Engine::Vector2 point{-12.34f, 5.5f};
    const Engine::Vector2 back = JsonTools::GetVector2ForJsonString(JsonTools::GetJsonStringForVector2(point));
    EXPECT_FLOAT_EQ(back.x, -12.34f);
    EXPECT_FLOAT_EQ(back.y, 5.5f);
}

TEST(JsonToolsReadVector2, MissingMembersReadZeroAndOthersAreIgnored) {
    struct Case {
        const char* json;
        Engine::Vector2 expected;
    };
    const std::vector<Case> cases = {
        {R"({"x":1.25,"y":-3})", {1.25f, -3.0f}},
        {R"({ "y" : 2 , "x" : 4 })", {4.0f, 2.0f}},
        {R"({"x":7})", {7.0f, 0.0f}},
        {R"({"y":7})", {0.0f, 7.0f}},
        {R"({})", {0.0f, 0.0f}},
        {R"({"x":1,"y":2,"z":3})", {1.0f, 2.0f}},
        {R"({"x":1e2,"y":-0.5})", {100.0f, -0.5f}},
    };
    for (const Case& c : cases) {
        const Engine::Vector2 v = JsonTools::GetVector2ForJsonString(c.json);
        EXPECT_FLOAT_EQ(v.x, c.expected.x) << c.json;
        EXPECT_FLOAT_EQ(v.y, c.expected.y) << c.json;
    }
}

// A level point beyond float range would be infinite: refused, like text that is no
// number. The message names the member, never the text.
TEST(JsonToolsReadVector2, NumbersBeyondFloatRangeAreRefused) {
    for (const char* bad : {R"({"x":1e39,"y":0})", R"({"x":0,"y":-1e39})", R"({"x":1e999})", R"({"y":-1e400})"}) {
        try {
            (void)JsonTools::GetVector2ForJsonString(bad);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const JsonFormatError& error) {
            EXPECT_THAT(error.what(), HasSubstr("GetVector2ForJsonString")) << bad;
            EXPECT_THAT(error.what(), Not(HasSubstr("e3"))) << bad;
            EXPECT_THAT(error.what(), Not(HasSubstr("e4"))) << bad;
        }
    }
    EXPECT_THROW((void)JsonTools::GetVector3ForJsonString(R"({"x":0,"y":0,"z":1e39})"), JsonFormatError);
}

// Inside float range but far beyond any level (a hint point of 1e30 would become a drawn
// body the physics cannot hold): refused the same way; the coordinate range is fine.
TEST(JsonToolsReadVector2, CoordinatesBeyondAnyLevelAreRefused) {
    for (const char* bad : {R"({"x":3e38})", R"({"x":1e300,"y":0})", R"({"x":0,"y":1e30})", R"({"x":1000000.5})",
                            R"({"y":-2e6})"}) {
        try {
            (void)JsonTools::GetVector2ForJsonString(bad);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const JsonFormatError& error) {
            EXPECT_THAT(error.what(), HasSubstr("is not a finite number within 1000000")) << bad;
        }
    }
    EXPECT_THROW((void)JsonTools::GetVector3ForJsonString(R"({"x":0,"y":0,"z":1e30})"), JsonFormatError);
    EXPECT_FLOAT_EQ(JsonTools::GetVector2ForJsonString(R"({"x":1e6})").x, 1e6f) << "the edge of the range is fine";
    EXPECT_FLOAT_EQ(JsonTools::GetVector2ForJsonString(R"({"y":-999999})").y, -999999.0f);
}

TEST(JsonToolsReadVector2, MalformedTextIsAClearError) {
    for (const char* bad : {"", "{", R"({"x":1,)", "not json", R"([1,2])", "5", R"({"x":"1","y":2})",
                            R"({"x":null})", R"({"x":true})"}) {
        try {
            (void)JsonTools::GetVector2ForJsonString(bad);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const JsonFormatError& error) {
            EXPECT_THAT(error.what(), HasSubstr("GetVector2ForJsonString")) << bad;
        }
    }
}

}  // namespace
}  // namespace Game
