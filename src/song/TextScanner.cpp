/*
 * Walks a text with one position that the reads share. peek skips space and shows the next token;
 * token and the number readers build on it and move on only when they succeed. The line functions
 * work on the same position, except lineOf, which keeps a count of its own. The text must outlive
 * the scanner and the views it returns.
 */
#include "song/TextScanner.h"

#include <charconv>

namespace {

// A fixed set, so the user's locale cannot change where tokens end.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

void TextScanner::skipSpace() {
    while (pos_ < text_.size() && isSpace(text_[pos_]))
        ++pos_;
}

std::string_view TextScanner::peek() {
    skipSpace();
    std::size_t end = pos_;
    while (end < text_.size() && !isSpace(text_[end]))
        ++end;
    return text_.substr(pos_, end - pos_);
}

bool TextScanner::atEnd() {
    skipSpace();
    return pos_ >= text_.size();
}

bool TextScanner::token(std::string_view& out) {
    out = peek();
    if (out.empty()) return false;
    // peek has already moved pos_ to the token's first character, so its length is all that
    // remains to add.
    pos_ += out.size();
    return true;
}

bool TextScanner::readInt(int& out) {
    return readDecimal(out);
}

bool TextScanner::readInt(std::int64_t& out) {
    return readDecimal(out);
}

template <typename Int> bool TextScanner::readDecimal(Int& out) {
    std::string_view t = peek();
    // from_chars accepts a minus but no plus, so one plus is removed first.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty() || t.front() == '+') return false;
    Int value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The number must fill the token: "12a" fails, and so does a value too large for Int. out is
    // written only after this check.
    if (ec != std::errc() || end != t.data() + t.size()) return false;
    out = value;
    // Taken from the end pointer, since t may have lost its plus sign.
    pos_ = static_cast<std::size_t>(end - text_.data());
    return true;
}

bool TextScanner::readHex(unsigned& out) {
    std::string_view t = peek();
    // "0xFF" gives 255. A bare "0x" keeps its prefix and fails below, because parsing stops at the
    // x.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t.remove_prefix(2);
    if (t.empty()) return false;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, 16);
    if (ec != std::errc() || end != t.data() + t.size()) return false;
    out = value;
    pos_ = static_cast<std::size_t>(end - text_.data());
    return true;
}

bool TextScanner::readDouble(double& out) {
    std::string_view t = peek();
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty() || t.front() == '+') return false;
    double value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size()) return false;
    out = value;
    pos_ = static_cast<std::size_t>(end - text_.data());
    return true;
}

// Starts at pos_ without skipping space, so after a line's last token it returns what is left
// there and does not run into the next line. A carriage return stays in the result.
std::string_view TextScanner::restOfLine() {
    std::size_t end = pos_;
    while (end < text_.size() && text_[end] != '\n')
        ++end;
    std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = end < text_.size() ? end + 1 : end;
    return line;
}

std::size_t TextScanner::position() {
    skipSpace();
    return pos_;
}

bool TextScanner::atLineStart() {
    skipSpace();
    // Walks back over the space before the token; reaching a line end or the start of the text
    // means it is first.
    for (std::size_t i = pos_; i > 0; --i) {
        const char c = text_[i - 1];
        if (c == '\n') return true;
        if (!isSpace(c)) return false;
    }
    return true;
}

void TextScanner::seekLineAfter(std::size_t pos) {
    // When pos is itself on a line end, that line end closes its line. The move may also go
    // backwards.
    const std::size_t end = text_.find('\n', pos);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
}

std::size_t TextScanner::lineOf(std::size_t pos) {
    if (pos > text_.size()) pos = text_.size();
    // An earlier position restarts the count from the top, so falling positions cost a rescan.
    if (pos < countedPos_) {
        countedPos_ = 0;
        countedLines_ = 0;
    }
    for (; countedPos_ < pos; ++countedPos_)
        if (text_[countedPos_] == '\n') ++countedLines_;
    return countedLines_ + 1;
}
