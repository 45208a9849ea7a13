#include "Json.h"

#include <cmath>
#include <cstdio>

namespace zarvo::cli {

// A linear search keeps a replaced key in its first place: set("a",1), set("b",2), set("a",3)
// writes {"a":3,"b":2}.
Json& Json::set(const std::string& key, Json value) {
    if (!isObject()) value_ = Object{};
    auto& members = std::get<Object>(value_);
    for (auto& [k, v] : members) {
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    }
    members.emplace_back(key, std::move(value));
    return *this;
}

Json& Json::push(Json value) {
    // A null, or any non-array, becomes [] first.
    if (!std::holds_alternative<Array>(value_)) value_ = Array{};
    std::get<Array>(value_).push_back(std::move(value));
    return *this;
}

std::string Json::dump() const {
    std::string out;
    write(out);
    return out;
}

void Json::write(std::string& out) const {
    if (std::holds_alternative<std::monostate>(value_)) {
        out += "null";
    } else if (const bool* b = std::get_if<bool>(&value_)) {
        out += *b ? "true" : "false";
    } else if (const std::int64_t* n = std::get_if<std::int64_t>(&value_)) {
        out += std::to_string(*n);
    } else if (const double* d = std::get_if<double>(&value_)) {
        // JSON has no NaN or infinity, so they are written as null.
        if (!std::isfinite(*d)) {
            out += "null";
        } else {
            char buffer[32];
            // %.17g keeps enough digits for the value to read back the same; its longest form,
            // such as "-1.2345678901234567e-308", fits in 32 bytes.
            std::snprintf(buffer, sizeof buffer, "%.17g", *d);
            out += buffer;
        }
    } else if (const std::string* s = std::get_if<std::string>(&value_)) {
        out += JsonString(*s);
    } else if (const Array* a = std::get_if<Array>(&value_)) {
        out += '[';
        for (std::size_t i = 0; i < a->size(); ++i) {
            if (i) out += ',';
            (*a)[i].write(out);
        }
        out += ']';
    } else if (const Object* o = std::get_if<Object>(&value_)) {
        out += '{';
        for (std::size_t i = 0; i < o->size(); ++i) {
            if (i) out += ',';
            out += JsonString((*o)[i].first);
            out += ':';
            (*o)[i].second.write(out);
        }
        out += '}';
    }
}

namespace {

// Length of the valid UTF-8 sequence at `at`, 0 when there is none.
std::size_t utf8Length(std::string_view s, std::size_t at) {
    // Classifies the lead byte: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx
    // gives 4. A continuation byte or 0xF8 and above gives 0.
    const auto c = static_cast<unsigned char>(s[at]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || at + n > s.size()) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[at + i]) & 0xC0) != 0x80) return 0;
    // The leads 0xC0 and 0xC1 can only encode code points below 0x80.
    if (n == 2 && c < 0xC2) return 0;  // overlong
    return n;
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = utf8Length(text, i);
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
    return out;
}

}  // namespace zarvo::cli
