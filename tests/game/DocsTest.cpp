// The documents beside the code are checked against the code, so they cannot drift:
// every component type the engine and the game register has its section in
// docs/templates.md, and the section's field tables name exactly the fields its
// registered reader knows; the README's folder table names folders that exist, and
// the game's subsystem folders it lists are the ones in src/game/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "support/SceneFixture.h"

namespace {

using Fields = std::map<std::string, std::set<std::string>>;

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return "";
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// The cells of a table row "| a | b |".
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    bool code = false;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const char ch = line[i];
        if (ch == '`') code = !code;
        if (ch == '|' && !code) {
            cells.push_back(Trim(cell));
            cell.clear();
        } else {
            cell += ch;
        }
    }
    return cells;
}

// Every `quoted` word of a cell.
std::vector<std::string> CodeSpans(const std::string& cell) {
    std::vector<std::string> spans;
    for (auto open = cell.find('`'); open != std::string::npos; open = cell.find('`', open + 1)) {
        const auto close = cell.find('`', open + 1);
        if (close == std::string::npos) break;
        spans.push_back(cell.substr(open + 1, close - open - 1));
        open = close;
    }
    return spans;
}

// Comma-separated names, backticks or not ("`A`, B").
std::vector<std::string> Names(const std::string& text) {
    std::vector<std::string> names;
    std::stringstream list(text);
    std::string name;
    while (std::getline(list, name, ',')) {
        name.erase(std::remove(name.begin(), name.end(), '`'), name.end());
        name = Trim(name);
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

// What the template document says, from "## Component fields" on. Each "### " heading
// names the component types of its section, comma-separated. A table whose first
// column is "field" gives fields (in backticks, several to a cell) of every type of the
// section; a table whose columns start "component | field" gives fields of the types
// named in the row's first cell. Prose is not read. `problems` gets what cannot be read.
Fields DocumentedFields(const std::string& text, std::vector<std::string>& problems) {
    Fields documented;
    std::vector<std::string> section;
    enum class Table { None, Fields, PerComponent, Other } table = Table::None;
    bool started = false;
    bool header = false;
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("## ", 0) == 0) {
            if (line.find("Component fields") != std::string::npos) started = true;
            section.clear();
            table = Table::None;
            continue;
        }
        if (!started) continue;
        if (line.rfind("### ", 0) == 0) {
            section = Names(line.substr(4));
            for (const auto& type : section) {
                if (documented.count(type)) problems.push_back("docs/templates.md: " + type + " has two sections");
                documented[type];
            }
            table = Table::None;
            continue;
        }
        if (line.rfind("|", 0) != 0) {
            table = Table::None;
            continue;
        }
        const std::vector<std::string> cells = Cells(line);
        if (table == Table::None) {
            header = true;
            if (!cells.empty() && cells[0] == "field") {
                table = Table::Fields;
            } else if (cells.size() > 1 && cells[0] == "component" && cells[1] == "field") {
                table = Table::PerComponent;
            } else {
                table = Table::Other;
            }
            continue;
        }
        if (header) {  // the |---|---| line
            header = false;
            continue;
        }
        if (section.empty() && table != Table::Other) {
            problems.push_back("docs/templates.md: a field table outside a component's section: " + line);
            continue;
        }
        if (table == Table::Fields) {
            for (const auto& type : section) {
                for (const auto& field : CodeSpans(cells[0])) documented[type].insert(field);
            }
        } else if (table == Table::PerComponent) {
            for (const auto& type : Names(cells[0])) {
                if (std::find(section.begin(), section.end(), type) == section.end()) {
                    problems.push_back("docs/templates.md: the row for " + type + " is not in " + type + "'s section");
                    continue;
                }
                for (const auto& field : CodeSpans(cells[1])) documented[type].insert(field);
            }
        }
    }
    return documented;
}

std::string Join(const std::set<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// One line per difference, naming the component and its missing or extra fields.
std::vector<std::string> Differences(const Fields& registered, const Fields& documented) {
    std::vector<std::string> out;
    for (const auto& [type, fields] : registered) {
        const auto doc = documented.find(type);
        if (doc == documented.end()) {
            out.push_back("docs/templates.md has no section \"### " + type + "\"" +
                          (fields.empty() ? std::string(" (it has no fields)") : " (its fields: " + Join(fields) + ")"));
            continue;
        }
        std::set<std::string> missing, extra;
        std::set_difference(fields.begin(), fields.end(), doc->second.begin(), doc->second.end(), std::inserter(missing, missing.end()));
        std::set_difference(doc->second.begin(), doc->second.end(), fields.begin(), fields.end(), std::inserter(extra, extra.end()));
        if (!missing.empty()) out.push_back(type + ": fields its reader knows but docs/templates.md does not list: " + Join(missing));
        if (!extra.empty()) out.push_back(type + ": fields docs/templates.md lists but its reader does not know: " + Join(extra));
    }
    for (const auto& [type, fields] : documented) {
        if (!registered.count(type)) out.push_back("docs/templates.md documents " + type + ", which is not a registered component type");
    }
    return out;
}

// The engine's and the game's registered types, each with its reader's fields.
Fields RegisteredFields() {
    Fields registered;
    for (const auto& type : Engine::ComponentRegistry::TypeNames()) {
        const auto names = Engine::ComponentRegistry::FieldNames(type);
        registered[type] = {names.begin(), names.end()};
    }
    return registered;
}

class TemplateDocs : public TestSupport::SceneFixture {};

TEST_F(TemplateDocs, EveryRegisteredComponentHasItsFieldsListed) {
    std::vector<std::string> problems;
    const Fields documented =
        DocumentedFields(ReadText(std::filesystem::path(INKBLOOM_SOURCE_DIR) / "docs" / "templates.md"), problems);
    const Fields registered = RegisteredFields();
    ASSERT_GT(registered.size(), 50u) << "the engine's and the game's components are linked in";
    for (const auto& line : Differences(registered, documented)) problems.push_back(line);
    std::string report;
    for (const auto& line : problems) report += "\n  " + line;
    EXPECT_TRUE(problems.empty()) << "docs/templates.md and the registered field readers disagree:" << report;
}

TEST_F(TemplateDocs, TheReadersFieldsAreListedInTheOrderTheyAreAsked) {
    // What the check compares against: the keys a reader reads or only tests for.
    EXPECT_EQ(Engine::ComponentRegistry::FieldNames("Transform"),
              (std::vector<std::string>{"localPosition", "localEulerAngles", "localScale"}));
    const auto rect = Engine::ComponentRegistry::FieldNames("RectTransform");
    EXPECT_NE(std::find(rect.begin(), rect.end(), "offsetMax"), rect.end()) << "read only when present";
    EXPECT_TRUE(Engine::ComponentRegistry::FieldNames("GameControl").empty());
    EXPECT_TRUE(Engine::ComponentRegistry::FieldNames("NoSuchComponent").empty());
}

// The check itself, on a small document: one field missing, one too many, a component
// without a section, one that is not registered, and a shared table for two types.
TEST(TemplateDocsCheck, NamesTheMissingAndExtraFieldsOfEachComponent) {
    const std::string doc = R"(# Templates

| field | kind |
|---|---|
| `ignored` | a table before the component sections |

## Component fields

### Widget

A `prose` mention is not a field.

| field | kind | default |
|---|---|---|
| `size`, `colour` | vector, colour | |

### Box, Circle

| field | kind |
|---|---|
| `offset` | vector |

| component | field | kind |
|---|---|---|
| Box | `width` | number |
| `Circle` | `radius` | number |

### Ghost

No fields.
)";
    std::vector<std::string> problems;
    const Fields documented = DocumentedFields(doc, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(documented.at("Widget"), (std::set<std::string>{"size", "colour"}));
    EXPECT_EQ(documented.at("Box"), (std::set<std::string>{"offset", "width"}));
    EXPECT_EQ(documented.at("Circle"), (std::set<std::string>{"offset", "radius"}));
    EXPECT_TRUE(documented.at("Ghost").empty());

    const Fields registered{{"Widget", {"size", "color"}}, {"Box", {"offset", "width"}}, {"Circle", {"offset", "radius"}},
                            {"Slider", {"value"}}};
    EXPECT_EQ(Differences(registered, documented),
              (std::vector<std::string>{
                  "docs/templates.md has no section \"### Slider\" (its fields: value)",
                  "Widget: fields its reader knows but docs/templates.md does not list: color",
                  "Widget: fields docs/templates.md lists but its reader does not know: colour",
                  "docs/templates.md documents Ghost, which is not a registered component type",
              }));
}

TEST(TemplateDocsCheck, ARowForATypeOutsideItsSectionIsReported) {
    std::vector<std::string> problems;
    DocumentedFields("## Component fields\n\n### Box\n\n| component | field |\n|---|---|\n| Circle | `radius` |\n", problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("Circle"), std::string::npos) << problems[0];
}

// The README's folder table: every folder it names exists, and the game's subsystem
// folders it lists in backticks on the `src/game/` row are exactly those in src/game/.
TEST(ReadmeFolders, TheFolderTableNamesWhatExists) {
    const std::filesystem::path root(INKBLOOM_SOURCE_DIR);
    const std::string readme = ReadText(root / "README.md");
    std::stringstream lines(readme);
    std::string line;
    bool inTable = false;
    int rows = 0;
    std::set<std::string> listedSubsystems;
    while (std::getline(lines, line)) {
        if (line.rfind("## ", 0) == 0) inTable = line == "## Folders";
        if (!inTable || line.rfind("| `", 0) != 0) continue;
        const auto cells = Cells(line);
        ASSERT_GE(cells.size(), 2u) << line;
        const auto folders = CodeSpans(cells[0]);
        ASSERT_EQ(folders.size(), 1u) << line;
        ++rows;
        EXPECT_TRUE(std::filesystem::is_directory(root / folders[0])) << "README lists " << folders[0] << ", which does not exist";
        if (folders[0] == "src/game/") {
            for (const auto& name : CodeSpans(cells[1])) listedSubsystems.insert(name);
        }
    }
    EXPECT_GE(rows, 5) << "the folder table was found";
    std::set<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(root / "src" / "game")) {
        if (entry.is_directory()) present.insert(entry.path().filename().string());
    }
    EXPECT_EQ(listedSubsystems, present) << "the src/game/ row lists the game's subsystem folders";

    // The two set-up commands stay as they are.
    EXPECT_NE(readme.find("./play    # installs what is missing, builds the game and opens it in a window"), std::string::npos);
    EXPECT_NE(readme.find("./test    # installs what is missing, builds everything and runs every test"), std::string::npos);
}

}  // namespace
