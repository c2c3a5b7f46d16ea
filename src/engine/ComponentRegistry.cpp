/*
 * Keeps two name-keyed tables, one of component factories with their field readers and one of
 * transform factories, and implements the reader that pulls typed values out of a component's JSON
 * object. A caller finds an entry, creates the component and runs the entry's reader on a
 * FieldReader; typed getters go through Get, which marks a key as used, and give the fallback when
 * the key is absent. A value of the wrong type or range throws TemplateError at once. Finish
 * belongs after the reader has run, because it reports whatever was never fetched. References to
 * other objects are only queued, to be resolved once the tree exists.
 */
#include "engine/ComponentRegistry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/Coordinates.h"
#include "engine/GameObject.h"
#include "engine/JsonReader.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

namespace Engine {
namespace {
// A function-local static is built on first use, so registrar objects in other .cpp files can add
// entries during static initialisation whatever order those files are initialised in. std::less<>
// lets Find search by string_view without building a std::string.
std::map<std::string, ComponentRegistry::Entry, std::less<>>& Entries() {
    static std::map<std::string, ComponentRegistry::Entry, std::less<>> entries;
    return entries;
}

// Turns two hex digits into 0..1: "80" is 128, giving about 0.502. The caller must have checked
// the digits and the length, since std::stoi throws its own exception on text it cannot parse.
float ChannelFromHex(const std::string& hex, std::size_t at) { return std::stoi(hex.substr(at, 2), nullptr, 16) / 255.0f; }

// A template number as a float: finite and inside float range, or the field fails.
float FiniteNumber(const FieldReader& reader, std::string_view key, const nlohmann::json& value) {
    const auto number = JsonReader::FiniteFloat(value);
    // Fail always throws, so the dereference below is reached only with a value present.
    if (!number) reader.Fail(key, "expected a finite number");
    return *number;
}

// One component of a point or vector: also within the coordinate range.
float CoordinateNumber(const FieldReader& reader, std::string_view key, const nlohmann::json& value) {
    const float number = FiniteNumber(reader, key, value);
    if (!IsSaneCoordinate(number)) {
        // The cast makes the message read 1000000 rather than 1000000.000000. The limit itself is
        // still accepted.
        reader.Fail(key, "a coordinate beyond " + std::to_string(static_cast<long long>(MaxCoordinate)));
    }
    return number;
}
}  // namespace

void ComponentRegistry::Register(const std::string& typeName, Factory create, Reader read) {
    // Registering a name a second time replaces the earlier factory and reader.
    Entries()[typeName] = Entry{std::move(create), std::move(read)};
}

namespace {
std::map<std::string, ComponentRegistry::TransformFactory, std::less<>>& TransformFactories() {
    static std::map<std::string, ComponentRegistry::TransformFactory, std::less<>> factories;
    return factories;
}
}  // namespace

void ComponentRegistry::RegisterTransform(const std::string& typeName, TransformFactory create) {
    TransformFactories()[typeName] = std::move(create);
}

std::unique_ptr<Transform> ComponentRegistry::CreateTransform(std::string_view typeName) {
    auto it = TransformFactories().find(typeName);
    // Null means the name is not a registered transform kind, which is the normal case for other
    // components.
    return it == TransformFactories().end() ? nullptr : it->second();
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view typeName) {
    auto it = Entries().find(typeName);
    // The pointer stays good while more types are registered, because std::map does not move its
    // nodes.
    return it == Entries().end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::TypeNames() {
    std::vector<std::string> names;
    for (const auto& [name, entry] : Entries()) names.push_back(name);
    return names;
}

std::vector<std::string> ComponentRegistry::FieldNames(std::string_view typeName) {
    // Works by letting the reader run against an empty object: every getter returns its fallback
    // while Ask notes the key. A key the reader asks for only when some other field is present is
    // therefore not listed.
    const Entry* entry = Find(typeName);
    if (!entry || !entry->read) return {};
    // Never switched on, so no Awake, OnEnable or Start; the transform kinds are read on
    // the scratch object's own transform (a RectTransform where the type is one).
    GameObject* scratch = GameObject::Create("FieldNames", nullptr, CreateTransform(typeName));
    scratch->SetActive(false);
    std::vector<std::string> names;
    if (Component* component = entry->create(*scratch)) {
        // FieldReader keeps a reference to its JSON, not a copy, so the empty object has to
        // outlive the reader; one static object serves every call.
        static const nlohmann::json none = nlohmann::json::object();
        FieldReader reader(none, "FieldNames: " + std::string(typeName));
        reader.RecordAskedKeys();
        entry->read(*component, reader);
        names = reader.AskedKeys();
    }
    DestroyImmediate(scratch);
    return names;
}

// The JSON passed in must outlive this reader and any pointer obtained from Raw.
FieldReader::FieldReader(const nlohmann::json& f, std::string w) : fields(f), where(std::move(w)) {}

// Has("color") followed by ColorValue("color") leaves one entry, at the place of the first
// request. The list is mutable because Has and this method are const.
void FieldReader::Ask(std::string_view key) const {
    if (recording && std::find(asked.begin(), asked.end(), key) == asked.end()) asked.emplace_back(key);
}

// Testing a key does not mark it as used, so a field that is tested but never fetched is still
// reported by Finish.
bool FieldReader::Has(std::string_view key) const {
    Ask(key);
    return fields.is_object() && fields.contains(key);
}

const nlohmann::json* FieldReader::Get(std::string_view key) {
    // Noted before any early return, so that absent keys are recorded too.
    Ask(key);
    if (!fields.is_object()) return nullptr;
    auto it = fields.find(key);
    if (it == fields.end()) return nullptr;
    // Only a key that is present gets here. A JSON null counts as present, so the typed getters
    // reject it instead of using the fallback.
    used.emplace_back(key);
    return &*it;
}

void FieldReader::Fail(std::string_view key, const std::string& problem) const {
    throw TemplateError(where + ": field \"" + std::string(key) + "\": " + problem);
}

float FieldReader::Float(std::string_view key, float fallback) {
    const auto* v = Get(key);
    if (!v) return fallback;
    if (!v->is_number()) Fail(key, "expected a number");
    return FiniteNumber(*this, key, *v);
}

int FieldReader::Int(std::string_view key, int fallback) {
    const auto* v = Get(key);
    if (!v) return fallback;
    if (!v->is_number_integer()) Fail(key, "expected an integer");
    // Large unsigned values are compared as unsigned: 18446744073709551615 read as int64 would
    // turn into -1 and pass the range test. 3000000000 fails here, being above 2147483647, and 2.0
    // has already failed above because it is stored as a float.
    const bool fits = v->is_number_unsigned() ? v->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                              : v->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                                    v->get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) Fail(key, "an integer out of range");
    return static_cast<int>(v->get<std::int64_t>());
}

bool FieldReader::Bool(std::string_view key, bool fallback) {
    const auto* v = Get(key);
    if (!v) return fallback;
    if (!v->is_boolean()) Fail(key, "expected true or false");
    return v->get<bool>();
}

std::string FieldReader::String(std::string_view key, const std::string& fallback) {
    const auto* v = Get(key);
    if (!v) return fallback;
    if (!v->is_string()) Fail(key, "expected a string");
    return v->get<std::string>();
}

Vector2 FieldReader::Vector2Value(std::string_view key, Vector2 fallback) {
    const auto* v = Get(key);
    if (!v) return fallback;
    // The array and size tests must come first, since indexing a const JSON array past its end is
    // undefined.
    if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
        Fail(key, "expected [x, y]");
    return {CoordinateNumber(*this, key, (*v)[0]), CoordinateNumber(*this, key, (*v)[1])};
}

Vector3 FieldReader::Vector3Value(std::string_view key, Vector3 fallback) {
    const auto* v = Get(key);
    if (!v) return fallback;
    if (!v->is_array() || (v->size() != 2 && v->size() != 3)) Fail(key, "expected [x, y] or [x, y, z]");
    for (const auto& n : *v) {
        if (!n.is_number()) Fail(key, "expected numbers");
    }
    // With two numbers z becomes 0, not the fallback's z: [3, 4] with a fallback of (0, 0, 5)
    // gives (3, 4, 0).
    return {CoordinateNumber(*this, key, (*v)[0]), CoordinateNumber(*this, key, (*v)[1]),
            v->size() == 3 ? CoordinateNumber(*this, key, (*v)[2]) : 0.0f};
}

// Accepts hex text, with or without the leading '#', or an array of three or four numbers. Alpha
// is 1 when left out, so "#FF8000" gives about (1, 0.502, 0, 1).
Color FieldReader::ColorValue(std::string_view key, Color fallback) {
    const auto* v = Get(key);
    if (!v) return fallback;
    if (v->is_string()) {
        std::string hex = v->get<std::string>();
        if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
        // The cast matters because std::isxdigit is undefined for negative char values. Empty text
        // passes this test and is turned down by the length check.
        const bool digits = std::all_of(hex.begin(), hex.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); });
        if (!digits || (hex.size() != 6 && hex.size() != 8)) Fail(key, "expected \"#RRGGBB\" or \"#RRGGBBAA\"");
        return {ChannelFromHex(hex, 0), ChannelFromHex(hex, 2), ChannelFromHex(hex, 4),
                hex.size() == 8 ? ChannelFromHex(hex, 6) : 1.0f};
    }
    if (v->is_array() && (v->size() == 3 || v->size() == 4)) {
        for (const auto& n : *v) {
            if (!n.is_number()) Fail(key, "expected numbers in 0..1");
        }
        return {FiniteNumber(*this, key, (*v)[0]), FiniteNumber(*this, key, (*v)[1]), FiniteNumber(*this, key, (*v)[2]),
                v->size() == 4 ? FiniteNumber(*this, key, (*v)[3]) : 1.0f};
    }
    // No return is needed after this, as Fail is declared [[noreturn]].
    Fail(key, "expected a colour");
}

// An absent field and an empty list both give an empty vector; a caller that must tell them apart
// can use Has. One bad element fails the whole field.
std::vector<float> FieldReader::FloatList(std::string_view key) {
    std::vector<float> out;
    const auto* v = Get(key);
    if (!v) return out;
    if (!v->is_array()) Fail(key, "expected a list of numbers");
    for (const auto& n : *v) {
        if (!n.is_number()) Fail(key, "expected a list of numbers");
        out.push_back(FiniteNumber(*this, key, n));
    }
    return out;
}

std::vector<std::string> FieldReader::StringList(std::string_view key) {
    std::vector<std::string> out;
    const auto* v = Get(key);
    if (!v) return out;
    if (!v->is_array()) Fail(key, "expected a list of strings");
    for (const auto& n : *v) {
        if (!n.is_string()) Fail(key, "expected a list of strings");
        out.push_back(n.get<std::string>());
    }
    return out;
}

// Every point needs exactly two numbers, each within the coordinate range.
std::vector<Vector2> FieldReader::Vector2List(std::string_view key) {
    std::vector<Vector2> out;
    const auto* v = Get(key);
    if (!v) return out;
    if (!v->is_array()) Fail(key, "expected a list of [x, y]");
    for (const auto& p : *v) {
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) Fail(key, "expected a list of [x, y]");
        out.push_back({CoordinateNumber(*this, key, p[0]), CoordinateNumber(*this, key, p[1])});
    }
    return out;
}

// Fetching marks the whole field as used, and Finish looks at top-level keys only, so checking
// what lies inside is up to the caller. Null when the field is absent.
const nlohmann::json* FieldReader::Raw(std::string_view key) { return Get(key); }

// The path is read now, so a value that is not a string fails while the field is being read. An
// absent field is queued too, with an empty path, so its assign callback can still be given
// nullptr.
void FieldReader::ObjectReference(std::string_view key, std::function<void(GameObject*)> assign) {
    const std::string path = String(key, "");
    pending.push_back({path, std::string(key), std::move(assign)});
}

// Gathers all unread keys before throwing, so one message can name several typos: unknown field
// "colour", "szie".
void FieldReader::Finish() const {
    if (!fields.is_object()) return;
    std::string unknown;
    for (const auto& [key, value] : fields.items()) {
        if (std::find(used.begin(), used.end(), key) == used.end()) unknown += (unknown.empty() ? "\"" : ", \"") + key + "\"";
    }
    if (!unknown.empty()) throw TemplateError(where + ": unknown field " + unknown);
}

}  // namespace Engine
