/*
 * Checks how pictures, sprites, materials and templates are loaded from resource files, and in
 * several cases how they look once drawn. Each fixture-based test writes what it needs into a
 * temporary root, loads it by path, then inspects the objects or reads pixels from a captured
 * frame. The root and the caches are shared by the whole process, so both are reset around each
 * such test. Expected errors are announced and the log catcher is created before the load that
 * triggers them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RenderTestSupport.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshQuadRenderer.h"
#include "engine/render/RenderTexture.h"
#include "support/ErrorLines.h"

using namespace Engine;
using namespace RenderTest;

namespace {

// Headless display plus a private resource root with a few pictures in it.
class ResourceRender : public HeadlessFixture {
protected:
    // The old root is saved in the initializer list, before the body replaces it. The caches are
    // emptied after the switch so that nothing loaded under the earlier root answers for the same
    // path here.
    ResourceRender() : previousRoot(Resources::Root()) {
        Resources::SetRoot(root.path());
        ClearCaches();
    }
    // This body runs before the members and the base class are destroyed, so the root is restored
    // while the temporary directory still exists, and the caches are emptied before the display
    // shuts down.
    ~ResourceRender() override {
        Resources::SetRoot(previousRoot);
        ClearCaches();
    }
    // Loads are remembered by path, and a cached material can be changed by a test. Without this,
    // a recoloured "Materials/Water" could carry over into a later test in the same process.
    static void ClearCaches() {
        Texture::ClearCache();
        Sprite::ClearCache();
        Material::ClearCache();
        Template::ClearCache();
    }
    // The path has no extension, since SavePng appends ".png". A failed assertion here leaves only
    // this helper: the test is marked failed but carries on.
    void WritePng(const std::string& path, int width, int height, Rgba color) {
        ASSERT_TRUE(SavePng(root.path(), path, *SolidTexture(width, height, color)));
    }
    // Unlike WritePng, this takes the full file name, extension included.
    void WriteText(const std::string& path, const std::string& text) {
        const auto file = root.path() / path;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // load tries to read it.
        std::ofstream(file) << text;
    }
    TempDir root{"inkbloom-render-res"};
    std::filesystem::path previousRoot;
};

TEST_F(ResourceRender, LoadsAPictureByPathWithoutExtension) {
    WritePng("Texture/flower_1", 40, 20, Green);
    auto texture = Texture::Load("Texture/flower_1");
    ASSERT_TRUE(texture);
    EXPECT_FALSE(texture->IsPlaceholder());
    EXPECT_EQ(texture->Width(), 40);
    EXPECT_EQ(texture->Height(), 20);
    EXPECT_EQ(texture->Name(), "Texture/flower_1");
    EXPECT_EQ(Texture::Load("Texture/flower_1"), texture);  // cached

    auto sprite = Sprite::Load("Texture/flower_1");
    // At 100 pixels per unit, 40 x 20 pixels become 0.4 x 0.2 units.
    EXPECT_NEAR(sprite->Size().x, 0.4f, 1e-6f);
    EXPECT_NEAR(sprite->Size().y, 0.2f, 1e-6f);
    auto* renderer = GameObject::Create("flower")->AddComponent<SpriteRenderer>();
    renderer->sprite = sprite;
    auto image = Capture();
    ASSERT_TRUE(image);
    // Centred on the origin, the sprite reaches 0.2 to the right and 0.1 up. The point (0.15,
    // 0.05) is therefore inside it, while x = 0.25 shows the blue background.
    EXPECT_EQ(PixelAtWorld(*image, {0.15f, 0.05f, 0}), Green);
    EXPECT_EQ(PixelAtWorld(*image, {0.25f, 0, 0}), Blue);
}

TEST_F(ResourceRender, MissingPictureGivesThePlaceholderAndOneLogLine) {
    TestSupport::LogCatcher log;
    auto texture = Texture::Load("Texture/no_such_flower");
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->IsPlaceholder());
    EXPECT_EQ(log.Count("Texture not found: Texture/no_such_flower"), 1);
    // The placeholder is cached under the missing path too, which is why the second load returns
    // the same object and the log count stays at 1.
    EXPECT_EQ(Texture::Load("Texture/no_such_flower"), texture);
    EXPECT_EQ(log.Count("Texture not found: Texture/no_such_flower"), 1);  // once only

    auto* renderer = GameObject::Create("missing")->AddComponent<SpriteRenderer>();
    renderer->sprite = Sprite::Load("Texture/no_such_flower");
    auto image = Capture();
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelAtWorld(*image, {0, 0, 0}), Magenta);
    // Half of 0.64 is 0.32, so this point is still inside the placeholder, away from its centre.
    EXPECT_EQ(PixelAtWorld(*image, {0.25f, 0.25f, 0}), Magenta);  // 0.64 units wide
}

TEST_F(ResourceRender, PathsLeavingTheRootAreRefused) {
    TestSupport::LogCatcher log;
    TestSupport::ExpectErrorLines("Resource path refused: ../outside", 1);
    auto texture = Texture::Load("../outside");
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->IsPlaceholder());
    EXPECT_TRUE(log.Contains("refused"));
}

TEST_F(ResourceRender, CorruptPictureIsReportedAndReplaced) {
    // The file exists under the name the loader looks for, so the failure comes from decoding and
    // logs "cannot read" instead of "not found".
    WriteText("Texture/broken.png", "not a png at all");
    TestSupport::LogCatcher log;
    TestSupport::ExpectErrorLines("Texture Texture/broken: cannot read", 1);
    auto texture = Texture::Load("Texture/broken");
    EXPECT_TRUE(texture->IsPlaceholder());
    EXPECT_TRUE(log.Contains("Texture/broken: cannot read"));
}

TEST_F(ResourceRender, MaterialDocumentGivesPropertiesAndIsShared) {
    WritePng("Texture/dash", 8, 8, White);
    WriteText("Materials/Water.json", R"({"name": "Water", "shader": "Liquid/Surface", "blend": "additive",
        "colors": {"_Color": "#3FA9F580", "_StrokeColor": [1, 1, 1, 1]},
        "floats": {"_Cutoff": 0.5, "_Stroke": 0.1},
        "textures": {"_MainTex": "Texture/dash"}})");
    auto water = Material::Load("Materials/Water");
    EXPECT_EQ(water->name, "Water");
    EXPECT_EQ(water->shader, "Liquid/Surface");
    EXPECT_EQ(water->blendMode, BlendMode::Additive);
    // The hex digits are read as RGBA: 3F is 63/255, about 0.247, and the last pair, 80, is an
    // alpha of 128/255, about 0.502.
    EXPECT_NEAR(water->GetColor("_Color").r, 0x3F / 255.0f, 1e-4f);
    EXPECT_NEAR(water->GetColor("_Color").a, 0x80 / 255.0f, 1e-4f);
    EXPECT_FLOAT_EQ(water->GetFloat("_Cutoff"), 0.5f);
    EXPECT_FLOAT_EQ(water->GetFloat("_Stroke"), 0.1f);
    // Pointer equality shows that the material's texture comes from the same cache as a direct
    // load.
    EXPECT_EQ(water->mainTexture(), Texture::Load("Texture/dash"));
    EXPECT_TRUE(water->HasProperty("_StrokeColor"));
    EXPECT_FALSE(water->HasProperty("_Stroke2"));

    // Shared: a colour change through one holder is seen by all.
    Material::Load("Materials/Water")->SetColor({1, 0, 0, 1});
    EXPECT_EQ(water->color(), (Color{1, 0, 0, 1}));
    // A clone has its own properties, so turning it green leaves the shared material red.
    auto copy = water->Clone();
    copy->SetColor({0, 1, 0, 1});
    EXPECT_EQ(water->color(), (Color{1, 0, 0, 1}));
}

TEST_F(ResourceRender, BrokenOrMissingMaterialIsLoggedAndPlain) {
    WriteText("Materials/Bad.json", R"({"blend": "sideways"})");
    TestSupport::LogCatcher log;
    TestSupport::ExpectErrorLines("Material Materials/Bad unreadable", 1);
    auto bad = Material::Load("Materials/Bad");
    EXPECT_TRUE(log.Contains("Materials/Bad unreadable"));
    // The unknown blend name still yields a usable material, with alpha blending.
    EXPECT_EQ(bad->blendMode, BlendMode::Alpha);
    auto missing = Material::Load("Materials/None");
    EXPECT_TRUE(log.Contains("Material not found: Materials/None"));
    EXPECT_FALSE(missing->HasProperty("_Color"));
    EXPECT_EQ(missing->color(), Color::White());
}

// Needs no display or resource root, because the material is built directly in memory.
TEST(MaterialProperties, GetSetAndFallbacks) {
    Material m("line");
    EXPECT_FALSE(m.HasProperty("_Color"));
    // With no fallback argument, an unset colour reads as white; the next line shows that an
    // explicit fallback wins.
    EXPECT_EQ(m.GetColor("_Color"), Color::White());
    EXPECT_EQ(m.GetColor("_Color", Color::Black()), Color::Black());
    EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff", 0.25f), 0.25f);
    EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);
    m.SetColor("_Color", {0.5f, 0.5f, 0.5f, 1});
    m.SetFloat("_Cutoff", 0.7f);
    m.SetFloat("_Cutoff", 0.8f);  // overwrite
    EXPECT_TRUE(m.HasProperty("_Color"));
    EXPECT_TRUE(m.HasProperty("_Cutoff"));
    EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff"), 0.8f);
    // color() reads the "_Color" property that was set by name above.
    EXPECT_EQ(m.color(), (Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST_F(ResourceRender, TemplatesSetRenderersAndCameras) {
    WritePng("Texture/cup", 50, 100, White);
    WriteText("Prefabs/Scene.json", R"({"name": "Root", "children": [
        {"name": "GameCamera", "tag": "MainCamera", "components": [{"type": "Camera",
            "orthographicSize": 4, "backgroundColor": "#000000", "clearFlags": "SolidColor",
            "cullingMask": [0, 3], "depth": 2, "rect": [0, 0, 1, 1]}]},
        {"name": "cup", "layer": 3, "components": [{"type": "SpriteRenderer", "sprite": "Texture/cup",
            "color": "#FFFFFFFF", "sortingOrder": 4, "sortingLayer": 1, "flipX": true,
            "material": {"blend": "alpha", "colors": {"_Color": "#00FF00"}}}]},
        {"name": "part", "components": [{"type": "SpriteRenderer",
            "sprite": {"texture": "Texture/cup", "rect": [0, 0, 50, 50], "pivot": [0, 0], "pixelsPerUnit": 50}}]},
        {"name": "hint", "components": [{"type": "LineRenderer", "positions": [[0, 0], [1, 1]],
            "width": 0.04, "color": "#7E7E7EFF", "textureMode": "Tile", "useWorldSpace": false}]},
        {"name": "liquid", "components": [{"type": "MeshQuadRenderer", "size": [7.68, 10.24]}]},
        {"name": "off", "components": [{"type": "Camera", "targetTexture": [768, 1024]}]}
    ]})");
    // This local hides the fixture's temporary directory of the same name, so the files are
    // written before it.
    GameObject* root = Template::Instantiate("Prefabs/Scene");
    ASSERT_TRUE(root);
    Camera* cam = root->transform()->Find("GameCamera")->gameObject()->GetComponent<Camera>();
    ASSERT_TRUE(cam);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 4);
    // Layer numbers become bits: [0, 3] gives 1 | 8 = 9.
    EXPECT_EQ(cam->cullingMask, (1u << 0) | (1u << 3));
    EXPECT_FLOAT_EQ(cam->depth, 2);
    EXPECT_EQ(cam->backgroundColor, Color::Black());

    auto* cup = root->transform()->Find("cup")->gameObject()->GetComponent<SpriteRenderer>();
    ASSERT_TRUE(cup && cup->sprite && cup->material);
    EXPECT_EQ(cup->sprite->GetTexture()->Width(), 50);
    EXPECT_EQ(cup->sortingOrder, 4);
    EXPECT_EQ(cup->sortingLayer, 1);
    EXPECT_TRUE(cup->flipX);
    EXPECT_EQ(cup->material->color(), (Color{0, 1, 0, 1}));

    auto* part = root->transform()->Find("part")->gameObject()->GetComponent<SpriteRenderer>();
    EXPECT_EQ(part->sprite->PixelRect(), (Rect{0, 0, 50, 50}));
    // The 50-pixel region at 50 pixels per unit is 1 unit wide; the document's own scale replaces
    // the usual 100.
    EXPECT_FLOAT_EQ(part->sprite->Size().x, 1.0f);

    auto* hint = root->transform()->Find("hint")->gameObject()->GetComponent<LineRenderer>();
    EXPECT_EQ(hint->PositionCount(), 2);
    // The single "width" key fills both ends of the line.
    EXPECT_FLOAT_EQ(hint->startWidth, 0.04f);
    EXPECT_FLOAT_EQ(hint->endWidth, 0.04f);
    EXPECT_EQ(hint->textureMode, LineTextureMode::Tile);
    EXPECT_FALSE(hint->useWorldSpace);

    EXPECT_NEAR(root->transform()->Find("liquid")->gameObject()->GetComponent<MeshQuadRenderer>()->size.x, 7.68f, 1e-5f);
    Camera* off = root->transform()->Find("off")->gameObject()->GetComponent<Camera>();
    ASSERT_TRUE(off->targetTexture);
    EXPECT_EQ(off->targetTexture->Width(), 768);

    // The cup: green through its material, on layer 3 which the camera sees.
    auto image = Capture();
    ASSERT_TRUE(image);
    // Uses the template's camera, as PixelAtWorld would use the fixture's. Size 4 shows 8 units
    // over 640 pixels, or 80 per unit, so x = 0.1 lies 8 pixels right of centre, within the cup's
    // 20-pixel half width. The white picture takes on the material's green.
    const Vector3 s = cam->WorldToScreenPoint({0.1f, 0, 0});
    EXPECT_EQ(image->AtScreen(s.x, s.y), Green);
}

// Each document has one mistake: an unknown key, an unknown enum name or a layer number out of
// range.
TEST_F(ResourceRender, TemplateTyposInRenderFieldsAreErrors) {
    const char* documents[] = {
        R"({"name": "a", "components": [{"type": "SpriteRenderer", "colour": "#FFFFFF"}]})",
        R"({"name": "b", "components": [{"type": "Camera", "clearFlags": "Skybox"}]})",
        R"({"name": "c", "components": [{"type": "LineRenderer", "textureMode": "Wrap"}]})",
        R"({"name": "d", "components": [{"type": "SpriteRenderer", "material": {"blend": "multiply"}}]})",
        R"({"name": "e", "components": [{"type": "Camera", "cullingMask": [40]}]})",
        R"({"name": "f", "components": [{"type": "SpriteRenderer", "sprite": {"texture": "x", "size": 3}}]})",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        auto t = Template::FromText("Prefabs/Bad", text);
        ASSERT_TRUE(t);
        // Parsing succeeds even for these documents; the mistake shows up as a non-empty message
        // from Validate.
        EXPECT_NE(t->Validate(), "");
    }
}

}  // namespace
