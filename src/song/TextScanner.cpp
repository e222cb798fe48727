#include "song/TextScanner.h"

#include <charconv>

namespace {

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
    pos_ += out.size();
    return true;
}

bool TextScanner::readInt(int& out) {
    std::string_view t = peek();
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty() || t.front() == '+') return false;
    int value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size()) return false;
    out = value;
    pos_ = static_cast<std::size_t>(end - text_.data());
    return true;
}

bool TextScanner::readHex(unsigned& out) {
    std::string_view t = peek();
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

std::string_view TextScanner::restOfLine() {
    std::size_t end = pos_;
    while (end < text_.size() && text_[end] != '\n')
        ++end;
    std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = end < text_.size() ? end + 1 : end;
    return line;
}
