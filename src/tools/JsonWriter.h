#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Builds one JSON object on one line. Numbers are written in the C locale whatever
// the user's locale; strings are escaped, and bytes that are not UTF-8 are written as
// the code points of the same value so that the output stays valid JSON.
class JsonWriter {
public:
    JsonWriter& field(std::string_view name, bool value);
    JsonWriter& field(std::string_view name, int64_t value);
    JsonWriter& field(std::string_view name, int value) { return field(name, int64_t(value)); }
    JsonWriter& field(std::string_view name, size_t value) { return field(name, int64_t(value)); }
    JsonWriter& field(std::string_view name, double value); // null when not finite
    JsonWriter& field(std::string_view name, std::string_view value);
    JsonWriter& field(std::string_view name, const char* value) {
        return field(name, std::string_view(value));
    }
    JsonWriter& null(std::string_view name);
    // A value that is already JSON (an array or an object).
    JsonWriter& raw(std::string_view name, std::string_view json);

    // The object, braces included.
    std::string text() const { return "{" + body_ + "}"; }

    static std::string quoted(std::string_view text);
    static std::string number(double value);

private:
    void name(std::string_view name);
    std::string body_;
};
