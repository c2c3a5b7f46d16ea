#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "support/ErrorLines.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

using namespace Engine;

namespace {

// A component with one field of each kind a template can set.
class Gauge : public Component {
public:
    int count = 0;
    Color tint = Color::White();
    std::string label;
    Ref<GameObject> target;
    bool sawFieldsInAwake = false;
    void Awake() override { sawFieldsInAwake = count != 0 && target; }
};
INKBLOOM_REGISTER_COMPONENT(Gauge, [](Gauge& g, FieldReader& f) {
    g.count = f.Int("count", g.count);
    g.tint = f.ColorValue("tint", g.tint);
    g.label = f.String("label", g.label);
    f.ObjectReference("target", [&g](GameObject* o) { g.target = o; });
});

class Templates : public TestSupport::SceneFixture {
protected:
    Templates() {
        previousRoot = Resources::Root();
        Resources::SetRoot(dir.path());
        Template::ClearCache();
    }
    ~Templates() override {
        Resources::SetRoot(previousRoot);
        Template::ClearCache();
    }
    void Write(const std::string& path, const std::string& text) {
        auto file = dir.path() / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    TempDir dir;
    std::filesystem::path previousRoot;
};

TEST_F(Templates, BuildsTheTreeWithFieldsAndReferencesBeforeAwake) {
    Write("Prefabs/Item", R"({"name": "Item", "components": [{"type": "Gauge", "count": 7, "target": "."}]})");
    Write("Prefabs/Panel", R"({
        "name": "Panel", "tag": "Menu", "layer": 5,
        "transform": {"localPosition": [1, 2], "localScale": [2, 2, 1]},
        "children": [
            {"name": "btnOk", "active": false, "components": [
                {"type": "Gauge", "count": 3, "tint": "#FF000080", "label": "Olá", "target": "../lblTitle"}]},
            {"name": "lblTitle"},
            {"template": "Prefabs/Item", "name": "Slot"}
        ]})");
    GameObject* parent = GameObject::Create("Canvas");
    GameObject* panel = Template::Instantiate("Prefabs/Panel", parent->transform());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Name(), "Panel(Clone)");
    EXPECT_EQ(panel->transform()->Parent(), parent->transform());
    EXPECT_EQ(panel->Tag(), "Menu");
    EXPECT_EQ(panel->Layer(), 5);
    EXPECT_FLOAT_EQ(panel->transform()->LocalPosition().y, 2);

    GameObject* ok = panel->transform()->Find("btnOk")->gameObject();
    EXPECT_FALSE(ok->ActiveSelf());
    auto* gauge = ok->GetComponent<Gauge>();
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->count, 3);
    EXPECT_EQ(gauge->label, "Olá");
    EXPECT_NEAR(gauge->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(gauge->target.Get(), panel->transform()->Find("lblTitle")->gameObject());

    auto* slot = panel->transform()->Find("Slot")->gameObject()->GetComponent<Gauge>();
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->sawFieldsInAwake) << "Awake runs after every field and reference is set";
    EXPECT_EQ(slot->target.Get(), slot->gameObject());
}

TEST_F(Templates, ErrorsNameTheFileTheObjectAndTheField) {
    struct Case {
        const char* text;
        const char* expected;
        const char* alsoLogged = nullptr;  // by the inner load
    };
    const Case cases[] = {
        {R"({"name": "A", "components": [{"type": "NoSuchThing"}]})", "Prefabs/Bad: A: unknown component type \"NoSuchThing\""},
        {R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Gauge", "cuont": 1}]}]})",
         "Prefabs/Bad: A/B: Gauge: unknown field \"cuont\""},
        {R"({"name": "A", "components": [{"type": "Gauge", "count": "many"}]})", "field \"count\": expected an integer"},
        {R"({"name": "A", "components": [{"type": "Gauge", "target": "../../nowhere"}]})", "no object at \"../../nowhere\""},
        {R"({"name": "A", "colour": 1})", "A: unknown key \"colour\""},
        {R"({"name": "A", "layer": "NoLayer"})", "unknown layer \"NoLayer\""},
        {R"({"name": "A", "children": [{"template": "Prefabs/Missing"}]})", "template \"Prefabs/Missing\" not found",
         "Template not found: Prefabs/Missing"},
        {R"({"name": "A", "children": [{"template": "Prefabs/Bad"}]})", "nest too deeply"},
    };
    for (const auto& c : cases) {
        Template::ClearCache();
        Write("Prefabs/Bad", c.text);
        TestSupport::LogCatcher log;
        TestSupport::ExpectedErrors failed{c.expected};
        std::optional<TestSupport::ExpectedErrors> inner;
        if (c.alsoLogged) inner.emplace(std::initializer_list<std::string>{c.alsoLogged});
        const std::size_t before = scene.ObjectCount();
        EXPECT_EQ(Template::Instantiate("Prefabs/Bad"), nullptr) << c.text;
        EXPECT_TRUE(log.Contains(c.expected)) << c.text << "\n got: " << (log.Lines().empty() ? "" : log.Lines().back());
        EXPECT_EQ(scene.ObjectCount(), before) << "a failed load leaves nothing behind";
        auto t = Template::Load("Prefabs/Bad");
        ASSERT_TRUE(t);
        EXPECT_NE(t->Validate().find(c.expected), std::string::npos);
    }
}

TEST_F(Templates, MissingOrMalformedFilesAreReported) {
    TestSupport::LogCatcher log;
    TestSupport::ExpectErrorLines("Template not found: Prefabs/Nothing", 1);
    TestSupport::ExpectErrorLines("Template Prefabs/Broken is not a valid JSON object", 1);
    EXPECT_EQ(Template::Instantiate("Prefabs/Nothing"), nullptr);
    EXPECT_TRUE(log.Contains("Template not found: Prefabs/Nothing"));
    Write("Prefabs/Broken", "{ not json");
    EXPECT_EQ(Template::Load("Prefabs/Broken"), nullptr);
    EXPECT_TRUE(log.Contains("Template Prefabs/Broken is not a valid JSON object"));
}

}  // namespace
