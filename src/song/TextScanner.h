#pragma once

#include <cstddef>
#include <cstdint>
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
    bool readInt(std::int64_t& out);
    // A whole token of hexadecimal digits (an optional 0x), at most 0xFFFFFFFF.
    bool readHex(unsigned& out);
    // A whole token that is a floating number ("nan" and "inf" included; callers refuse them).
    bool readDouble(double& out);
    // What is left of the current line, without its line end; moves past the line end.
    std::string_view restOfLine();
    bool atEnd();

    // The next token without taking it (empty at the end).
    std::string_view peek();
    // Where the next token starts (past any space).
    std::size_t position();
    // Whether the next token is the first of its line.
    bool atLineStart();
    // Moves to the start of the line after the one holding pos.
    void seekLineAfter(std::size_t pos);
    // The 1-based line number of a position.
    std::size_t lineOf(std::size_t pos);

private:
    void skipSpace();
    template <typename Int> bool readDecimal(Int& out);

    std::string_view text_;
    std::size_t pos_ = 0;
    // lineOf counts line ends from where it last stopped: positions mostly rise.
    std::size_t countedPos_ = 0;
    std::size_t countedLines_ = 0;
};
