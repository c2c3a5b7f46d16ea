/*
 * Writes JSON templates into a scratch resource root, builds them into a scene and checks the
 * objects, or the errors, that come out. A small component is registered so that the files have
 * fields to fill. The fixture puts back the two pieces of process-wide state involved, the
 * resource root and the template cache. Failure tests announce the errors they expect before
 * causing them, and compare the scene's object count before and after where a build stops part
 * way.
 */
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
    // True only when both the number and the reference are already set, so a template has to give
    // a nonzero count for this to mean anything; Slot below has count 7 and itself as target.
    void Awake() override { sawFieldsInAwake = count != 0 && target; }
};
// The current value is passed as the fallback, so a key left out of the JSON keeps the member's
// default. The reference comes through a callback because its object may not exist yet while
// fields are read: btnOk names ../lblTitle, a sibling listed after it.
INKBLOOM_REGISTER_COMPONENT(Gauge, [](Gauge& g, FieldReader& f) {
    g.count = f.Int("count", g.count);
    g.tint = f.ColorValue("tint", g.tint);
    g.label = f.String("label", g.label);
    f.ObjectReference("target", [&g](GameObject* o) { g.target = o; });
});

class Templates : public TestSupport::SceneFixture {
protected:
    Templates() {
        // The old root is saved before it is replaced. The cache is emptied because tests reuse
        // paths such as Prefabs/Item with other contents, and a cached template would hide the new
        // file.
        previousRoot = Resources::Root();
        Resources::SetRoot(dir.path());
        Template::ClearCache();
    }
    ~Templates() override {
        Resources::SetRoot(previousRoot);
        Template::ClearCache();
    }
    void Write(const std::string& path, const std::string& text) {
        // path has no extension, as in Template::Instantiate. The unnamed stream closes at the end
        // of its statement, so the text is on disk before the next load.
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
    // Eight hex digits carry alpha last: 0x80 is 128, so 128 / 255 or about 0.502.
    EXPECT_NEAR(gauge->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(gauge->target.Get(), panel->transform()->Find("lblTitle")->gameObject());

    auto* slot = panel->transform()->Find("Slot")->gameObject()->GetComponent<Gauge>();
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->sawFieldsInAwake) << "Awake runs after every field and reference is set";
    EXPECT_EQ(slot->target.Get(), slot->gameObject());
}

TEST_F(Templates, ErrorsNameTheFileTheObjectAndTheField) {
    Write("Prefabs/Item", R"({"name": "Item"})");
    struct Case {
        const char* text;
        const char* expected;
        const char* alsoLogged = nullptr;  // by the inner load
    };
    // Each text is valid JSON, so Load succeeds and the fault shows only on building or
    // validating. The eighth names Prefabs/Bad inside itself, an endless nesting that has to end
    // in an error. 10000000000 is past the 2147483647 of a 32-bit int, and -2e6 is finite but
    // still too large for a coordinate.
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
        // Numbers no level or screen has: refused at the field instead of reaching the
        // physics or the renderer as infinities.
        {R"({"name": "A", "transform": {"localPosition": [1e300, 0, 0]}})", "A: Transform: field \"localPosition\""},
        {R"({"name": "A", "transform": {"localPosition": [0, -2e6]}})", "A: Transform: field \"localPosition\": a coordinate"},
        {R"({"name": "A", "components": [{"type": "Gauge", "tint": [1e300, 0, 0]}]})", "field \"tint\": expected a finite number"},
        {R"({"name": "A", "components": [{"type": "Gauge", "count": 10000000000}]})", "field \"count\": an integer out of range"},
        {R"({"name": "A", "children": [{"template": "Prefabs/Item", "active": "yes"}]})", "field \"active\": expected true or false"},
    };
    for (const auto& c : cases) {
        // All cases share the path Prefabs/Bad, so without this the first text would be served for
        // the rest.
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
        // Validate reports the same fault as text, on a template that loaded though it can't be
        // built.
        auto t = Template::Load("Prefabs/Bad");
        ASSERT_TRUE(t);
        EXPECT_NE(t->Validate().find(c.expected), std::string::npos);
    }
}

// A tree deeper than any view: the document itself past the reader's nesting cap, and a
// chain of templates that stays within the template cap but nests its objects too deep.
TEST_F(Templates, DeepTreesAreRefusedWithATemplateError) {
    {
        std::string deep = R"({"name": "A", "components": [{"type": "Gauge", "label": )";
        // The brackets are balanced, so depth, not syntax, is what the reader refuses.
        deep += std::string(100000, '[') + std::string(100000, ']') + "}]}";
        Write("Prefabs/DeepField", deep);
        TestSupport::ExpectedErrors refused{"Template Prefabs/DeepField is not a valid JSON object (template: nested deeper than 64 levels)"};
        EXPECT_EQ(Template::Instantiate("Prefabs/DeepField"), nullptr);
    }
    {
        std::string children;
        // Every round opens an object and an array, so 40 rounds are 80 levels of JSON, past the
        // cap of 64, with only about 40 objects.
        for (int i = 0; i < 40; ++i) children += R"({"name": "C", "children": [)";
        children += "{}";
        for (int i = 0; i < 40; ++i) children += "]}";
        Write("Prefabs/DeepChildren", children);
        TestSupport::ExpectedErrors refused{"Template Prefabs/DeepChildren is not a valid JSON object (template: nested deeper than 64 levels)"};
        EXPECT_EQ(Template::Instantiate("Prefabs/DeepChildren"), nullptr);
    }
    // Ten templates of ten levels each: 100 objects deep, through only ten nested loads.
    for (int link = 0; link < 10; ++link) {
        // Nine nested objects and a link to the next file, or End in the last: 19 levels of JSON,
        // so each file alone passes the reader's cap and only the joined tree is too deep.
        std::string text;
        for (int i = 0; i < 9; ++i) text += R"({"name": "L", "children": [)";
        text += link == 9 ? std::string(R"({"name": "End"})") : R"({"template": "Prefabs/Chain)" + std::to_string(link + 1) + "\"}";
        for (int i = 0; i < 9; ++i) text += "]}";
        Write("Prefabs/Chain" + std::to_string(link), text);
    }
    const std::size_t before = scene.ObjectCount();
    {
        TestSupport::ExpectedErrors refused{"objects nest deeper than 64 levels"};
        EXPECT_EQ(Template::Instantiate("Prefabs/Chain0"), nullptr);
    }
    EXPECT_EQ(scene.ObjectCount(), before) << "a failed load leaves nothing behind";
    // The same chain from its seventh link is 30 objects deep and builds.
    EXPECT_NE(Template::Instantiate("Prefabs/Chain7"), nullptr);
}

TEST_F(Templates, MissingOrMalformedFilesAreReported) {
    TestSupport::LogCatcher log;
    // One line is expected for each message: a missing file and a malformed one both give null and
    // one error.
    TestSupport::ExpectErrorLines("Template not found: Prefabs/Nothing", 1);
    TestSupport::ExpectErrorLines("Template Prefabs/Broken is not a valid JSON object", 1);
    EXPECT_EQ(Template::Instantiate("Prefabs/Nothing"), nullptr);
    EXPECT_TRUE(log.Contains("Template not found: Prefabs/Nothing"));
    Write("Prefabs/Broken", "{ not json");
    EXPECT_EQ(Template::Load("Prefabs/Broken"), nullptr);
    EXPECT_TRUE(log.Contains("Template Prefabs/Broken is not a valid JSON object"));
}

}  // namespace
