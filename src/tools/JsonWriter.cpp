/*
 * Collects the members of a JSON object in body_, which text() wraps in braces. Each value method
 * first calls name() for the comma and key, then appends its value, so body_ is a complete member
 * list between calls. Keys and strings pass through quoted(), doubles through number(). Keys are
 * not compared, so one given twice is written twice.
 */
#include "tools/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

// The comma goes before a member, not after it, so the last one needs no cleanup. Call this once
// for each value, just before appending it.
void JsonWriter::name(std::string_view name) {
    if (!body_.empty()) body_ += ',';
    body_ += quoted(name);
    body_ += ':';
}

JsonWriter& JsonWriter::field(std::string_view key, bool value) {
    name(key);
    body_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::field(std::string_view key, int64_t value) {
    name(key);
    // The longest int64_t takes 20 characters with its sign, so to_chars cannot run out of room.
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    body_.append(digits, result.ptr);
    return *this;
}

JsonWriter& JsonWriter::field(std::string_view key, double value) {
    name(key);
    body_ += number(value);
    return *this;
}

JsonWriter& JsonWriter::field(std::string_view key, std::string_view value) {
    name(key);
    body_ += quoted(value);
    return *this;
}

JsonWriter& JsonWriter::null(std::string_view key) {
    name(key);
    body_ += "null";
    return *this;
}

// The text is appended unchecked: broken JSON or a line break in it would end up in the output.
JsonWriter& JsonWriter::raw(std::string_view key, std::string_view json) {
    name(key);
    body_ += json;
    return *this;
}

std::string JsonWriter::number(double value) {
    // JSON has no form for infinity or NaN.
    if (!std::isfinite(value)) return "null";
    char digits[32];
    // Writes the shortest digits that read back as the same double, so 0.1 stays 0.1; at most 24
    // characters.
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

namespace {

// Length of the valid UTF-8 sequence at text[i], or 0.
size_t utf8Length(std::string_view text, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    // Leads below 0xC2 are continuation bytes or overlong forms and give 0. Those above 0xF4 fall
    // into the 3 case here and are refused by the next test, which also catches a sequence cut off
    // by the end.
    size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // No overlong forms, no surrogates, nothing above U+10FFFF.
    if (lead == 0xE0 && byte(i + 1) < 0xA0) return 0;
    if (lead == 0xED && byte(i + 1) > 0x9F) return 0;
    if (lead == 0xF0 && byte(i + 1) < 0x90) return 0;
    if (lead == 0xF4 && byte(i + 1) > 0x8F) return 0;
    return length;
}

} // namespace

std::string JsonWriter::quoted(std::string_view text) {
    std::string out = "\"";
    // No step in the loop header, because a valid UTF-8 sequence advances by its whole length and
    // other bytes by one.
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else if (c >= 0x80) {
            size_t length = utf8Length(text, i);
            if (length > 0) {
                out.append(text.substr(i, length));
                i += length;
                continue;
            }
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
        ++i;
    }
    out += '"';
    return out;
}
