// The fonts the build ships are cut down from the Debian ones to the scripts the game
// uses: every character of every shipped text document must still have a glyph, and so
// must the letters players of the supported languages type into the feedback field.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Code points of a UTF-8 text; a broken sequence ends the scan of that text.
void CollectCodePoints(const std::string& text, std::set<std::uint32_t>& out) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) return;  // cut short
        std::uint32_t cp = extra == 0 ? lead : lead & (0x3Fu >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp >= 0x20 && cp != 0x7F) out.insert(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
}

class ShippedFonts : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    void TearDown() override { TTF_Quit(); }
};

TEST_P(ShippedFonts, HaveAGlyphForEveryCharacterOfTheShippedTextsAndTypedLetters) {
    const fs::path root = INKBLOOM_TEST_RESOURCE_ROOT;
    const fs::path file = root / "Fonts" / (std::string(GetParam()) + ".ttf");
    TTF_Font* font = TTF_OpenFont(file.c_str(), 24);
    ASSERT_NE(font, nullptr) << TTF_GetError();

    std::set<std::uint32_t> used;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".json" && ext != ".txt")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        CollectCodePoints(std::string(std::istreambuf_iterator<char>(in), {}), used);
    }
    // What players write in the feedback field, in the languages the game is played in.
    CollectCodePoints("ÄÖÜäöüßÉÈÊéèêçñÑøØåÅłŁœŒąęőűčšžğışŞ€£¥ЖжЯяЁёΩωΣσ“”‘’–—…•", used);
    EXPECT_GT(used.size(), 100u);
    for (std::uint32_t cp : used) EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp)) << "U+" << std::hex << cp;
    TTF_CloseFont(font);

    // The cut is what makes the font small; the whole Debian font is four times the size.
    const fs::path whole = fs::path("/usr/share/fonts/truetype/dejavu") / (std::string(GetParam()) + ".ttf");
    ASSERT_TRUE(fs::exists(whole)) << "fonts-dejavu-core builds the game";
    EXPECT_LT(fs::file_size(file) * 3, fs::file_size(whole));
}

INSTANTIATE_TEST_SUITE_P(BothCuts, ShippedFonts, ::testing::Values("DejaVuSans", "DejaVuSans-Bold"),
                         [](const auto& info) { return std::string(info.param) == "DejaVuSans" ? "Regular" : "Bold"; });

}  // namespace
