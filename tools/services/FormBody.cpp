/*
 * Splits a form body at '&' and at the first '=' of each field, then decodes both halves into
 * ordered name and value pairs. ParseFormBody checks the raw bytes first, so Decode sees printable
 * ASCII only, and the first problem ends the parse with an error and no fields.
 */
#include "services/FormBody.h"

namespace Services {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// False when an escape is broken.
bool Decode(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // A digit past the end counts as -1, so a text ending in "%4" is refused without
            // reading beyond it.
            const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0) return false;
            // "%41" gives 4 * 16 + 1 = 65, 'A'; "%00" gives a zero byte, so decoded text can hold
            // control bytes.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

}  // namespace

FormParseResult ParseFormBody(std::string_view body, std::size_t maxFields) {
    FormParseResult result;
    if (body.empty()) {
        result.error = "the body is empty";
        return result;
    }
    for (const char c : body) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 32 || byte >= 127) {
            result.error = "the body holds a byte that a form must escape";
            return result;
        }
    }
    std::size_t start = 0;
    // With <= a trailing '&' counts as an empty field: "a=1&" comes back here with start 4, equal
    // to its size, and is refused.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view field = body.substr(start, end - start);
        if (field.empty()) {
            result.error = "the form has an empty field";
            return {{}, result.error};
        }
        if (result.fields.size() == maxFields) {
            result.error = "the form has more than " + std::to_string(maxFields) + " fields";
            return {{}, result.error};
        }
        const std::size_t eq = field.find('=');
        std::string name, value;
        // Split before decoding, so "%3D" stays inside a name; "a=b=c" gives the value "b=c".
        // Without '=' eq is npos and substr takes the whole field.
        if (!Decode(field.substr(0, eq), name) ||
            (eq != std::string_view::npos && !Decode(field.substr(eq + 1), value))) {
            result.error = "the form has a broken percent escape";
            return {{}, result.error};
        }
        if (name.empty()) {
            result.error = "the form has a field without a name";
            return {{}, result.error};
        }
        result.fields.emplace_back(std::move(name), std::move(value));
        start = end + 1;
    }
    return result;
}

// The pointer leads into fields, so it lasts only while that vector is unchanged.
const std::string* FindField(const FormFields& fields, std::string_view name) {
    for (const auto& [fieldName, value] : fields) {
        if (fieldName == name) return &value;
    }
    return nullptr;
}

}  // namespace Services
