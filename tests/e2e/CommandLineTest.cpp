// The game binary as a user runs it: exit codes and messages of the command line.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/ErrorLines.h"
#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

using TestSupport::Picture;
using TestSupport::RunGame;
using TestSupport::RunResult;

TEST(GameBinary, HeadlessRunExitsCleanlyAndKeepsItsDataWhereTold) {
    TempDir data;
    const auto shot = data.path() / "shot.png";
    RunResult r = RunGame("--headless --frames 120 --data-dir '" + data.path().string() + "' --screenshot '" +
                          shot.string() + "'");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(data.path() / "prefs.sqlite"));
    // This file_size overload throws when the file is missing, so the line also fails if no
    // screenshot was written. The bound only rules out an empty or tiny file.
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
}

// Each row is run as its own process and must end with status 2. The message is looked for as a
// substring of the output, so a row may give only the stable part: the script row holds just the
// path, and the level row stops before the upper end of the range. Where a row ends in a newline,
// nothing may follow the text on that line.
TEST(GameBinary, BadCommandLinesFailWithOneLine) {
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"--bogus", "inkbloom: unknown option '--bogus' (see --help)\n"},
        {"--frames", "inkbloom: option --frames needs a value: a whole number of at least 1\n"},
        {"--frames 0", "inkbloom: bad value '0' for --frames: expected a whole number of at least 1\n"},
        {"--size 12", "inkbloom: bad value '12' for --size: expected WIDTHxHEIGHT, e.g. 720x1280\n"},
        {"--headless=yes", "inkbloom: option --headless takes no value\n"},
        {"--headless --assets /no/such/folder", "inkbloom: assets folder not found: /no/such/folder (build the game, or pass --assets DIR)\n"},
        {"--headless --settings /no/such.json", "settings file not found: /no/such.json\n"},
        {"--headless --script /no/such/script.json", "/no/such/script.json"},
        {"--headless --demo nothing", "inkbloom: bad value 'nothing' for --demo: expected physics, ui or ads\n"},
        {"--headless --services remote", "inkbloom: bad value 'remote' for --services: expected local or off\n"},
        // A screenshot is written in the format its name says, so other names are refused.
        {"--headless --screenshot shot.bmp", "inkbloom: bad value 'shot.bmp' for --screenshot: expected a file named .png, .jpg or .jpeg\n"},
        {"--headless --screenshot shot", "inkbloom: bad value 'shot' for --screenshot: expected a file named .png, .jpg or .jpeg\n"},
        // A level the table does not hold names the range instead of opening another one.
        {"--headless --level 999", "inkbloom: there is no level 999: --level takes 1 to "},
    };
    // The checks inside are EXPECT, not ASSERT, so one bad row does not hide the rows after it;
    // the arguments are printed to tell which one failed.
    for (const auto& c : cases) {
        RunResult r = RunGame(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
    // Asking for help is not an error, so it ends with 0 where the rows above end with 2.
    RunResult help = RunGame("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
}

TEST(GameBinary, AScreenshotIsWrittenInTheFormatItsNameSays) {
    struct Case {
        const char* name;
        // Its length also decides how much of the file is read back: four bytes for the PNG row,
        // three for the JPEG rows. A signature added here must not contain a zero byte, because
        // the conversion from a literal stops at the first one.
        std::string magic;  // the format's first bytes
    };
    // The upper-case row shows that the ending is matched without regard to case.
    const Case cases[] = {
        {"shot.png", "\x89PNG"},
        {"shot.jpg", "\xFF\xD8\xFF"},
        {"SHOT.JPEG", "\xFF\xD8\xFF"},
    };
    for (const auto& c : cases) {
        TempDir data;
        const auto shot = data.path() / c.name;
        const RunResult r = RunGame("--headless --no-render --frames 30 --size 360x640 --data-dir '" +
                                    data.path().string() + "' --screenshot '" + shot.string() + "'");
        ASSERT_EQ(r.code, 0) << c.name << "\n" << r.output;
        std::ifstream in(shot, std::ios::binary);
        // The buffer starts as zero bytes, so a file shorter than the signature leaves zeros at
        // the end and the comparison fails.
        std::string head(c.magic.size(), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head, c.magic) << c.name;
        const Picture picture(shot);  // and it reads back as that picture
        EXPECT_EQ(picture.width, 360) << c.name;
        EXPECT_EQ(picture.height, 640) << c.name;
    }
}

// The frame-time trace: one line a frame, numbered from 1, each a finite time; a file
// that cannot be written stops the run before any frame.
TEST(GameBinary, FrameTimesListEveryFrameWithItsWallTime) {
    TempDir data;
    const auto trace = data.path() / "frames.txt";
    const RunResult r = RunGame("--headless --no-render --frames 25 --size 360x640 --data-dir '" +
                                data.path().string() + "' --frame-times '" + trace.string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    std::ifstream in(trace);
    int expected = 1;
    int frame = 0;
    double ms = -1;
    // The loop ends at the end of the file or at the first text that is not a number pair, and an
    // empty file never enters it. The count after the loop is what catches those cases.
    while (in >> frame >> ms) {
        EXPECT_EQ(frame, expected++);
        EXPECT_TRUE(std::isfinite(ms) && ms >= 0) << frame << ": " << ms;
    }
    EXPECT_EQ(expected, 26) << "one line for each of the 25 frames";

    // /dev/null is not a folder, so no path below it can be opened, whatever rights the user
    // running the test has.
    const RunResult refused = RunGame("--headless --no-render --frames 2 --data-dir '" + data.path().string() +
                                      "' --frame-times /dev/null/frames.txt");
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.output.find("inkbloom: cannot write the frame times to /dev/null/frames.txt\n"), std::string::npos)
        << refused.output;
}

TEST(GameBinary, AScreenshotThatCannotBeWrittenEndsTheRunWithStatusFour) {
    TempDir data;
    TestSupport::ExpectErrorLines("game process: Display: cannot write screenshot /dev/null/shot.png", 1);
    // Under a regular file no folder can be made.
    const RunResult r = RunGame("--headless --no-render --frames 2 --data-dir '" + data.path().string() +
                                "' --screenshot /dev/null/shot.png");
    // Status 4 keeps this apart from the status 2 of a refused command line: the name ends in .png
    // and is accepted, and the failure comes from the writing itself.
    EXPECT_EQ(r.code, 4) << r.output;
    EXPECT_NE(r.output.find("inkbloom: could not write the screenshot /dev/null/shot.png\n"), std::string::npos) << r.output;
}

// The game's error lines are the test's: a run whose shop table is missing fails the test
// that did not say it would be.
TEST(GameBinary, AnErrorLineOfTheGameFailsTheTestUnlessDeclared) {
    // The same command is run twice, first without declaring the error line and then with it
    // declared, so the declaration is the only thing that decides between failure and success.
    TempDir data;
    const std::filesystem::path shipped = INKBLOOM_TEST_RESOURCE_ROOT;
    const auto assets = data.path() / "assets";
    // The folders leading to the left-out table are real ones and their contents are links.
    // Linking Pack as a whole would bring the missing table back.
    std::filesystem::create_directories(assets / "Pack" / "ExcelData");
    for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
        const auto name = entry.path().filename();
        // Pack is skipped because it already exists here as a real folder; creating a link under a
        // taken name would throw.
        if (name != "Pack") std::filesystem::create_directory_symlink(entry.path(), assets / name);
    }
    for (const auto& table : std::filesystem::directory_iterator(shipped / "Pack" / "ExcelData")) {
        const auto name = table.path().filename();
        // stem drops the extension, so the table is left out whatever file type it is stored as.
        if (table.path().stem() != "Shop_Shop") {
            std::filesystem::create_symlink(table.path(), assets / "Pack" / "ExcelData" / name);
        }
    }
    const std::string args = "--headless --no-render --frames 30 --assets '" + assets.string() + "' --data-dir '" +
                             (data.path() / "user").string() + "'";
    // The macro takes the failures raised inside its block and passes only if there is exactly
    // one, non-fatal and containing this text. The check has to run inside the block, since a
    // failure raised after it would count against this test.
    EXPECT_NONFATAL_FAILURE(
        {
            RunGame(args);
            TestSupport::CheckErrorLinesNow();
        },
        "error line the test did not declare: game process: Config file:Pack/ExcelData/Shop_Shop not Find");

    TestSupport::ExpectErrorLines("game process: Config file:Pack/ExcelData/Shop_Shop not Find", 1);
    // Exit code 0 shows that the game carries on without the shop table; only the error line tells
    // of it.
    EXPECT_EQ(RunGame(args).code, 0);
}

}  // namespace


namespace {

TEST(GameBinary, PhysicsDemoShowsTheFallenLineOnTheFloor) {
    TempDir data;
    const auto shot = data.path() / "physics.png";
    RunResult r = RunGame("--demo physics --headless --frames 300 --data-dir '" + data.path().string() +
                          "' --screenshot '" + shot.string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    const Picture picture(shot);
    // The pixel positions below are fixed for a 720 x 1280 picture, so another size has to stop
    // the test. No --size is passed, which makes this a check of the default size too.
    ASSERT_EQ(picture.width, 720);
    ASSERT_EQ(picture.height, 1280);
    // Picture rows count down from the top, unlike the finger scripts: y = 1228 is 52 pixels above
    // the bottom edge and y = 200 is high up.
    const SDL_Color floor = picture.At(360, 1228);  // the floor strip near the bottom
    EXPECT_NEAR(floor.r, 140, 6);
    EXPECT_NEAR(floor.g, 120, 6);
    EXPECT_NEAR(floor.b, 102, 6);
    const SDL_Color sky = picture.At(360, 200);  // nothing up there once everything fell
    EXPECT_NEAR(sky.r, 245, 3);
    // The stroke fell: some ink-coloured pixels sit in the lower half of the picture.
    int ink = 0;
    // Every second pixel in each direction is enough, about 100,800 samples. The rows stop at
    // 1200, short of the floor row sampled above.
    for (int y = 640; y < 1200; y += 2) {
        for (int x = 0; x < 720; x += 2) {
            const SDL_Color c = picture.At(x, y);
            // The condition adds 1 for a dark pixel whose blue lies between 71 and 109. The floor
            // colour, about (140, 120, 102), is inside the blue band but fails on red and green,
            // and the sky fails on its red of about 245, so neither is counted as ink.
            ink += c.r < 80 && c.g < 80 && c.b > 70 && c.b < 110;
        }
    }
    EXPECT_GT(ink, 0);
}

}  // namespace
