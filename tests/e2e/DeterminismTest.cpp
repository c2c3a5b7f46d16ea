// Headless runs are reproducible: the same command with the same finger script gives a
// byte-identical screenshot, and another --seed shows that the randomness (the
// emitters' bursts, the particles' jitter) really flows from that one seed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

using TestSupport::RunGame;
using TestSupport::RunResult;

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct PouringRun {
    int level;
    const char* size;
    int frames;  // the last frame is mid-pour or just after: liquid on screen
    bool alsoDrawEveryFrame;  // drawing every frame of a tablet-sized run costs half a minute
};

class SameCommandSamePicture : public ::testing::TestWithParam<PouringRun> {
protected:
    // One run in its own data folder (a new player each time); the screenshot's bytes.
    std::string Shot(const std::string& name, const std::string& extra) {
        const auto data = root.path() / name;
        const auto shot = root.path() / (name + ".png");
        const RunResult r = RunGame("--headless --level " + std::to_string(GetParam().level) + " --size " +
                                    GetParam().size + " --frames " + std::to_string(GetParam().frames) + " --script '" +
                                    script.string() + "' --data-dir '" + data.string() + "' --screenshot '" +
                                    shot.string() + "' " + extra);
        EXPECT_EQ(r.code, 0) << name << "\n" << r.output;
        EXPECT_NE(r.output.find("GameState: Flowing"), std::string::npos) << name << ": the hint must pour\n" << r.output;
        return Bytes(shot);
    }

    void SetUp() override { script = TestSupport::WriteHintScript(root.path(), GetParam().level); }

    TempDir root;
    std::filesystem::path script;
};

TEST_P(SameCommandSamePicture, TwoRunsGiveTheSameBytesAndAnotherSeedAnotherPicture) {
    const std::string first = Shot("first", "--no-render");
    const std::string second = Shot("second", "--no-render");
    ASSERT_GT(first.size(), 1000u);
    EXPECT_TRUE(first == second) << "the same headless command drew different pictures";
    if (GetParam().alsoDrawEveryFrame) {
        // Drawing every frame must not change what the game does.
        const std::string drawn = Shot("drawn", "");
        EXPECT_TRUE(first == drawn) << "drawing every frame changed the run";
    }
    const std::string reseeded = Shot("reseeded", "--no-render --seed 2");
    EXPECT_FALSE(first == reseeded) << "--seed 2 changed nothing: some random draw is not seeded by it";
}

// Level 9 at the tablet size once ended three ways in three runs; level 1 is the
// first pour a player sees.
INSTANTIATE_TEST_SUITE_P(Levels, SameCommandSamePicture,
                         ::testing::Values(PouringRun{9, "1536x2048", 300, false},
                                           PouringRun{1, "720x1280", 300, true}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST(GameBinary, SeedMustBeAWholeNumber) {
    for (const char* bad : {"-3", "lots", "4294967296", ""}) {
        const RunResult r = RunGame(std::string("--headless --seed '") + bad + "'");
        EXPECT_EQ(r.code, 2) << bad << "\n" << r.output;
        EXPECT_NE(r.output.find("for --seed: expected a whole number from 0 to 4294967295\n"), std::string::npos)
            << bad << "\n" << r.output;
    }
}

}  // namespace
