// Tinted, plain and opaque pictures on the software renderer: a tinted picture is drawn
// from a copy tinted once (never SDL's slow tinted copy), a one-colour picture is a
// fill, an opaque one is copied without blending; on screen all of them must look as
// SDL's own modulation and blending would make them.
#include "RenderTestSupport.h"

#include <algorithm>
#include <cstdlib>

#include "engine/render/Painter.h"

using namespace Engine;
using namespace RenderTest;

namespace {

// Left half red, right half green, all opaque.
std::shared_ptr<Texture> TwoColourTexture(int size, std::uint8_t alpha = 255) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size * size * 4));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * size + x) * 4)];
            p[0] = x < size / 2 ? 255 : 0;
            p[1] = x < size / 2 ? 0 : 255;
            p[2] = 0;
            p[3] = alpha;
        }
    }
    return Texture::FromPixels(size, size, pixels.data());
}

// The whole picture as a sprite of `pixelsPerUnit`.
std::shared_ptr<Sprite> SpriteOf(const std::shared_ptr<Texture>& texture, float pixelsPerUnit) {
    return Sprite::Create(texture, Rect{0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())},
                          {0.5f, 0.5f}, pixelsPerUnit);
}

// A channel as SDL modulates it: byte times byte over 255, truncated.
int Modulated(int channel, float tint) { return channel * Color::ToByte(tint) / 255; }

TEST(TexturePixelFacts, PlainAndOpaqueAreFoundFromThePixels) {
    struct Case {
        const char* name;
        std::shared_ptr<Texture> texture;
        bool plain, opaque;
    };
    const Case cases[] = {
        {"solid white", SolidTexture(4, 4, White), true, true},
        {"half-transparent grey", SolidTexture(4, 4, {128, 128, 128, 128}), true, false},
        {"two colours", TwoColourTexture(8), false, true},
        {"two colours, see-through", TwoColourTexture(8, 200), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.texture);
        EXPECT_EQ(c.texture->IsPlain(), c.plain);
        EXPECT_EQ(c.texture->IsOpaque(), c.opaque);
    }
    EXPECT_EQ(SolidTexture(2, 2, {10, 20, 30, 40})->PlainRgba(), 10u | 20u << 8 | 30u << 16 | 40u << 24);
}

class TintedDraw : public HeadlessFixture {};

TEST_F(TintedDraw, ATintedStretchedPictureLooksTheSameFromItsCopyAsSdlDrawsIt) {
    auto* sprite = AddSprite("Tinted", {0.3f, -0.2f, 0}, White);
    sprite->sprite = Sprite::Create(TwoColourTexture(100));  // 100 pixels shown at 64
    sprite->color = Color(0.5f, 0.8f, 1.0f, 1.0f);
    Texture* texture = sprite->sprite->GetTexture().get();
    auto fromCopy = Capture();
    ASSERT_TRUE(fromCopy && fromCopy->Loaded());
    EXPECT_EQ(texture->CopyCount(), 1u);
    // SDL's own tinted stretch, for comparison: a second sprite of the same picture takes
    // the copy's place when every copy is in use, so fill them with other colours first.
    {
        std::vector<GameObject*> others;
        for (int i = 0; i < static_cast<int>(Texture::MaxCopies); ++i) {
            auto* other = AddSprite("Other" + std::to_string(i), {-3.0f, 4.0f, 0}, White);
            other->sprite = sprite->sprite;
            other->color = Color(0.1f * static_cast<float>(i + 1), 1, 1, 1);
            other->sortingOrder = -1;  // drawn first, and hidden under nothing
            others.push_back(other->gameObject());
        }
        auto direct = Capture();
        ASSERT_TRUE(direct && direct->Loaded());
        const Rgba a = PixelAtWorld(*direct, {0.3f, -0.2f, 0}), b = PixelAtWorld(*fromCopy, {0.3f, -0.2f, 0});
        EXPECT_TRUE(Near(a, b, 2)) << a << " drawn by SDL, " << b << " from the copy";
        int largest = 0;
        for (float x = -0.3f; x <= 0.9f; x += 0.05f) {
            for (float y = -0.8f; y <= 0.4f; y += 0.05f) {
                const Rgba p = PixelAtWorld(*direct, {x, y, 0}), q = PixelAtWorld(*fromCopy, {x, y, 0});
                largest = std::max({largest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            }
        }
        EXPECT_LE(largest, 2) << "the copy looks as SDL's own tinted stretch";
        for (GameObject* o : others) DestroyImmediate(o);
    }
    EXPECT_TRUE(Near(PixelAtWorld(*fromCopy, {-0.1f, -0.2f, 0}), {Modulated(255, 0.5f), 0, 0, 255}, 1));
    EXPECT_TRUE(Near(PixelAtWorld(*fromCopy, {0.7f, -0.2f, 0}), {0, Modulated(255, 0.8f), 0, 255}, 1));
    Capture();
    EXPECT_LE(texture->CopyCount(), Texture::MaxCopies);

    // A colour that changes every frame (a tween) is drawn right every frame and fills
    // no more than the cache holds.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const float red = 0.2f + 0.1f * static_cast<float>(i);
        sprite->color = Color(red, 1, 1, 1);
        auto frame = Capture();
        ASSERT_TRUE(frame && frame->Loaded());
        EXPECT_TRUE(Near(PixelAtWorld(*frame, {-0.1f, -0.2f, 0}), {Modulated(255, red), 0, 0, 255}, 1));
        EXPECT_LE(texture->CopyCount(), Texture::MaxCopies);
    }
}

TEST_F(TintedDraw, APictureZoomedPastTheScreenMakesNoCopyAndStillDrawsRight) {
    // A fade or mask zoomed far beyond the screen: a copy at its shown size would be many
    // screens big, so only the part on the screen is drawn, from the picture itself.
    auto* sprite = AddSprite("Zoomed", {0, 0, 0}, White);
    sprite->sprite = SpriteOf(TwoColourTexture(100), 100.0f / 12.0f);  // 12 units: twice the screen's width
    sprite->color = Color(0.5f, 0.8f, 1.0f, 1.0f);
    auto frame = Capture();
    ASSERT_TRUE(frame && frame->Loaded());
    EXPECT_EQ(sprite->sprite->GetTexture()->CopyCount(), 0u);
    EXPECT_TRUE(Near(PixelAtWorld(*frame, {-1.0f, 0.5f, 0}), {Modulated(255, 0.5f), 0, 0, 255}, 1));
    EXPECT_TRUE(Near(PixelAtWorld(*frame, {1.0f, 0.5f, 0}), {0, Modulated(255, 0.8f), 0, 255}, 1));
}

TEST_F(TintedDraw, AZoomKeepsOnlyTheCopiesOfItsLastTwoFrames) {
    // A level opening's heart zooms down from past the screen: a new size every frame,
    // so a new copy every frame. The copies of earlier sizes are never drawn again; kept,
    // they and their SDL textures were megabytes at the peak of every opening.
    auto* sprite = AddSprite("Zoomed", {0, 0, 0}, White);
    sprite->sprite = SpriteOf(TwoColourTexture(64), 64.0f);  // 1 unit across at scale 1
    sprite->color = Color(0.5f, 0.8f, 1.0f, 1.0f);
    Texture* texture = sprite->sprite->GetTexture().get();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const float scale = 4.5f - 0.4f * static_cast<float>(i);  // wholly on the screen throughout
        sprite->transform()->SetLocalScale({scale, scale, 1});
        auto frame = Capture();
        ASSERT_TRUE(frame && frame->Loaded());
        EXPECT_EQ(texture->CopyCount(), i == 0 ? 1u : 2u) << "this frame's copy and the last frame's";
        const float quarter = scale * 0.25f;
        EXPECT_TRUE(Near(PixelAtWorld(*frame, {-quarter, 0, 0}), {Modulated(255, 0.5f), 0, 0, 255}, 1));
        EXPECT_TRUE(Near(PixelAtWorld(*frame, {quarter, 0, 0}), {0, Modulated(255, 0.8f), 0, 255}, 1));
    }
    // At rest nothing more is made or released.
    Capture();
    Capture();
    EXPECT_EQ(texture->CopyCount(), 2u);
}

TEST_F(TintedDraw, MoreColoursThanTheCacheHoldsStillDrawRightInOneFrame) {
    // Two more sprites of one picture than the cache holds copies, each in its own grey:
    // the ones past the cache are drawn from the picture itself, in their own colours.
    std::vector<std::uint8_t> pixels(16 * 16 * 4, 255);
    pixels[3] = 254;  // one texel differs: not a plain picture, so the copies are used
    const auto shared = Texture::FromPixels(16, 16, pixels.data());
    ASSERT_FALSE(shared->IsPlain());
    const int count = static_cast<int>(Texture::MaxCopies) + 2;
    auto place = [](int i) { return Vector3{-2.0f + static_cast<float>(i % 5), 3.9f - static_cast<float>(i / 5) * 1.2f, 0}; };
    auto grey = [count](int i) { return 0.05f + 0.9f * static_cast<float>(i) / static_cast<float>(count); };
    for (int i = 0; i < count; ++i) {
        auto* s = AddSprite("Grey" + std::to_string(i), place(i), White);
        s->sprite = SpriteOf(shared, 16.0f);  // 1 unit across
        s->color = Color(grey(i), grey(i), grey(i), 1);
    }
    for (int round = 0; round < 3; ++round) {
        auto frame = Capture();
        ASSERT_TRUE(frame && frame->Loaded());
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(std::to_string(round) + "/" + std::to_string(i));
            const int g = Modulated(255, grey(i));
            EXPECT_TRUE(Near(PixelAtWorld(*frame, place(i) + Vector3{0, 0.2f, 0}), {g, g, g, 255}, 1));
        }
    }
    EXPECT_EQ(shared->CopyCount(), Texture::MaxCopies);
}

// The copy cache's room: a panel sliced into nine parts and shown at three sizes keeps a
// copy of every part (none of them goes through the renderer's slow tinted stretch every
// frame); big copies are bounded by their pixels, and only copies not drawn in this frame
// give up their place.
TEST_F(TintedDraw, TheCopyCacheHoldsEveryPartOfASlicedPanelAndStaysBounded) {
    std::vector<std::uint8_t> pixels(64 * 64 * 4, 255);
    pixels[3] = 0;  // a clear corner texel: not plain
    const auto panel = Texture::FromPixels(64, 64, pixels.data());
    auto part = [](int i, int size) {
        Texture::CopyKey key;
        key.tint = 0xffecf8ffu;
        key.x = (i % 3) * 20;
        key.y = (i / 3) * 20;
        key.w = key.h = 20;
        key.width = 20 + (i % 3 == 1 ? 100 * size : 0);
        key.height = 20 + (i / 3 == 1 ? 40 * size : 0);
        return key;
    };
    std::uint64_t frame = 1;
    for (; frame <= 3; ++frame) {
        for (int size = 1; size <= 3; ++size) {
            for (int i = 0; i < 9; ++i) EXPECT_TRUE(panel->Copy(part(i, size), frame)) << size << "/" << i;
        }
    }
    EXPECT_EQ(panel->CopyCount(), 4u + 5u * 3u) << "the corners are the same at every size";

    const auto big = Texture::FromPixels(64, 64, pixels.data());
    auto zoomed = [](int side) {
        Texture::CopyKey key;
        key.w = key.h = 64;
        key.width = key.height = side;
        return key;
    };
    EXPECT_TRUE(big->Copy(zoomed(1500), frame));
    EXPECT_FALSE(big->Copy(zoomed(1501), frame)) << "both would pass the pixel bound; the first is in use";
    EXPECT_TRUE(big->Copy(zoomed(1501), frame + 1)) << "the next frame it takes the unused one's place";
    EXPECT_EQ(big->CopyCount(), 1u);
    // A zoom tween: a new size every frame, never more than the bounds.
    for (int side = 100; side < 1400; side += 25) {
        ++frame;
        ASSERT_TRUE(big->Copy(zoomed(side), frame + 1)) << side;
        EXPECT_LE(big->CopyCount(), Texture::MaxCopies);
        EXPECT_LE(big->CopiedPixels(), Texture::MaxCopyPixels);
    }
}

TEST_F(TintedDraw, PlainAndOpaquePicturesKeepTheirLookAndSeeThroughTintsStillBlend) {
    struct Case {
        const char* name;
        std::shared_ptr<Texture> texture;
        Color tint;
        Rgba expected;  // over the blue background
    };
    const Case cases[] = {
        // A stretched white picture is a fill of its tint.
        {"white, tinted orange", SolidTexture(4, 4, White), Color(1, 0.5f, 0, 1), {255, Modulated(255, 0.5f), 0, 255}},
        // Half see-through: still blended with the blue under it.
        {"white, half see-through", SolidTexture(4, 4, White), Color(1, 1, 1, 0.5f), {128, 128, 255, 255}},
        // An opaque picture drawn see-through must blend too.
        {"opaque picture, half see-through", TwoColourTexture(100), Color(1, 1, 1, 0.5f), {128, 0, 127, 255}},
        {"opaque picture", TwoColourTexture(100), Color::White(), Red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* sprite = AddSprite(c.name, {0, 0, 0}, White);
        sprite->sprite = SpriteOf(c.texture, static_cast<float>(c.texture->Width()) / 2.0f);  // 2 units across
        sprite->color = c.tint;
        auto frame = Capture();
        ASSERT_TRUE(frame && frame->Loaded());
        EXPECT_TRUE(Near(PixelAtWorld(*frame, {-0.5f, 0.3f, 0}), c.expected, 2)) << PixelAtWorld(*frame, {-0.5f, 0.3f, 0});
        EXPECT_EQ(PixelAtWorld(*frame, {-1.5f, 0.3f, 0}), (Rgba{0, 0, 255, 255})) << "nothing drawn beside it";
        DestroyImmediate(sprite->gameObject());
    }
}

}  // namespace
