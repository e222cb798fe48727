#pragma once

#include <cstddef>
#include <string_view>

// Whitespace-separated tokens of a text held in memory, read the way the song files have
// always been read with formatted input (spaces and line ends alike), but bounded: a
// token is a view into the text, never copied into a fixed buffer, and numbers are
// parsed in the C locale whatever the user's locale. A read that fails consumes nothing,
// so the token that did not parse is the next one read.
class TextScanner {
public:
    explicit TextScanner(std::string_view text) : text_(text) {}

    // False at the end of the text.
    bool token(std::string_view& out);
    // A whole token that is a decimal int (an optional sign, then digits).
    bool readInt(int& out);
    // A whole token of hexadecimal digits (an optional 0x), at most 0xFFFFFFFF.
    bool readHex(unsigned& out);
    // A whole token that is a floating number ("nan" and "inf" included; callers refuse them).
    bool readDouble(double& out);
    // What is left of the current line, without its line end; moves past the line end.
    std::string_view restOfLine();
    bool atEnd();

private:
    void skipSpace();
    std::string_view peek();

    std::string_view text_;
    std::size_t pos_ = 0;
};
