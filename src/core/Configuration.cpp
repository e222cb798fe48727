/*
 * Keeps typed settings in memory and carries them to and from a text file with one "key type
 * value" line each. The items list owns the settings and fixes their order in the file, while
 * index finds them by key; both must name the same items. load cuts the file into lines through
 * readText, readItem parses one line into a scratch item, and the public setters store it, so a
 * setting from a file and one from the program take the same path. write puts out only what is
 * stored, so skipped lines are gone after it.
 */
#include "core/Configuration.h"

#include "core/Log.h"
#include "core/ReplacingFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// kivcfg.txt holds a few kilobytes; anything far beyond that is not ours to keep.
constexpr size_t MAX_FILE_BYTES = 1 << 20;
// The rest of a line after the type name, as the format has always allowed.
constexpr size_t MAX_VALUE_BYTES = 999;

// The carriage return is among the blanks, so lines ending in CR LF read the same as plain ones.
constexpr std::string_view BLANKS = " \t\r\n\v\f";

std::string_view trim(std::string_view text) {
    size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

// Cuts the word off the front of text and leaves the blank after it. From "volume tInt 80" it
// returns "volume" and leaves " tInt 80"; the next call returns "tInt" and leaves " 80".
std::string_view nextWord(std::string_view& text) {
    size_t start = text.find_first_not_of(BLANKS);
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    size_t end = text.find_first_of(BLANKS, start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    text.remove_prefix(end);
    return word;
}

// Whole-field numbers only, in the C locale whatever the user's locale.
template <typename T> bool parseNumber(std::string_view text, T& out) {
    text = trim(text);
    // from_chars takes no plus sign, so it is removed here, and a second sign after it is refused:
    // "+5" is 5, "+-5" fails.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '+' || text.front() == '-') return false;
    }
    // Parsed into a local first, so out keeps its value on failure. Empty text, a number too large
    // for T and trailing text such as "12abc" all fail.
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

// A blank inside a key would split it when the file is read back, and its second half would be
// taken for the type.
bool storableKey(const char* key) {
    if (!key || !*key) return false;
    for (const char* c = key; *c; ++c)
        if (BLANKS.find(*c) != std::string_view::npos) return false;
    return true;
}

} // namespace

const char* Configuration::typeName(ConfigurationType type) {
    switch (type) {
    case ConfigurationType::Bool:
        return "tBool";
    case ConfigurationType::Int:
        return "tInt";
    case ConfigurationType::Double:
        return "tDouble";
    case ConfigurationType::String:
        return "tString";
    default:
        return "UNKNOWN";
    }
}

ConfigurationType Configuration::identifyTypeName(std::string_view name) {
    // Compares with typeName, so reading and writing share one spelling. A new type needs an entry
    // in this list as well as in that switch.
    for (ConfigurationType type : {ConfigurationType::Bool, ConfigurationType::Int,
                                   ConfigurationType::Double, ConfigurationType::String})
        if (name == typeName(type)) return type;
    return ConfigurationType::Unknown;
}

// An unknown key gives null silently; a key held with another type gives null and a log line. The
// getters then return false and leave out untouched, so a caller can put its default there
// beforehand.
ConfigurationItem* Configuration::find(const char* key, ConfigurationType type) {
    if (!key) return nullptr;
    auto found = index.find(std::string_view(key));
    if (found == index.end()) return nullptr;
    ConfigurationItem* item = found->second;
    if (item->type == type) return item;
    dprintf("ConfigurationItem '%s' was %s, now trying to find it as %s", key, typeName(item->type),
            typeName(type));
    return nullptr;
}

// Finds the item for key or appends a new one, and returns null for a key the file format can't
// hold. The setters then do nothing.
ConfigurationItem* Configuration::itemToSet(const char* key, ConfigurationType type) {
    if (!storableKey(key)) {
        dprintf("ERROR: Configuration, key '%s' can't be stored", key ? key : "(null)");
        return nullptr;
    }
    auto found = index.find(std::string_view(key));
    if (found != index.end()) {
        // A key the program now uses with another type takes the new type in its
        // old place, so the file never holds the key twice.
        found->second->type = type;
        return found->second;
    }
    auto item = std::make_unique<ConfigurationItem>();
    item->type = type;
    item->key = key;
    // index must be filled before the move, which empties item. The pointer stays good as items
    // grows, because each setting has its own allocation.
    index.emplace(item->key, item.get());
    items.push_back(std::move(item));
    return items.back().get();
}

bool Configuration::getBool(const char* key, bool& out) {
    ConfigurationItem* item = find(key, ConfigurationType::Bool);
    if (!item) return false;
    out = item->boolValue;
    return true;
}

bool Configuration::getInt(const char* key, int& out) {
    ConfigurationItem* item = find(key, ConfigurationType::Int);
    if (!item) return false;
    out = item->intValue;
    return true;
}

bool Configuration::getDouble(const char* key, double& out) {
    ConfigurationItem* item = find(key, ConfigurationType::Double);
    if (!item) return false;
    out = item->doubleValue;
    return true;
}

// The pointer leads into the stored string, so it must not be kept past the next setString on this
// key.
const char* Configuration::getString(const char* key) {
    ConfigurationItem* item = find(key, ConfigurationType::String);
    return item ? item->stringValue.c_str() : nullptr;
}

void Configuration::setBool(const char* key, bool value) {
    if (ConfigurationItem* item = itemToSet(key, ConfigurationType::Bool)) {
        item->boolValue = value;
        item->intValue = value ? 1 : 0;
    }
}

void Configuration::setInt(const char* key, int value) {
    if (ConfigurationItem* item = itemToSet(key, ConfigurationType::Int)) item->intValue = value;
}

void Configuration::setDouble(const char* key, double value) {
    if (ConfigurationItem* item = itemToSet(key, ConfigurationType::Double))
        item->doubleValue = value;
}

void Configuration::setString(const char* key, const char* text) {
    ConfigurationItem* item = itemToSet(key, ConfigurationType::String);
    if (!item) return;
    item->stringValue = text ? text : "";
    // A line break would end the value early in the file and start a bogus item.
    for (char& c : item->stringValue)
        if (c == '\n' || c == '\r') c = ' ';
}

// Fills item from one line. On false, item may already hold the new key and type and must not be
// used. On true, only the value field of its type belongs to this line, since readText reuses one
// item for them all.
bool Configuration::readItem(std::string_view line, int lineNumber, ConfigurationItem& item) {
    std::string_view rest = line;
    std::string_view key = nextWord(rest);
    std::string_view type = nextWord(rest);
    if (type.empty()) {
        dprintf("ERROR: Configuration::readItem, line %d has no type; skipped", lineNumber);
        return false;
    }
    // Measured before trimming, so the blank between type and value counts too.
    if (rest.size() > MAX_VALUE_BYTES) {
        dprintf("ERROR: Configuration::readItem, value of %.*s is too long; skipped",
                int(std::min<size_t>(key.size(), 100)), key.data());
        return false;
    }
    item.key.assign(key);
    item.type = identifyTypeName(type);
    switch (item.type) {
    case ConfigurationType::Bool:
        // A break leads to the shared "bad value" message at the end; cases that have logged their
        // own reason return false directly.
        if (!parseNumber(rest, item.intValue)) break;
        if (item.intValue != 0 && item.intValue != 1) {
            dprintf("Configuration::readItem, boolean isn't 0/1 (%d)", item.intValue);
            return false;
        }
        item.boolValue = item.intValue == 1;
        return true;
    case ConfigurationType::Int:
        if (!parseNumber(rest, item.intValue)) break;
        return true;
    // from_chars accepts "inf" and "nan" as numbers, so parsing alone would let them in.
    case ConfigurationType::Double:
        // A non-finite setting would reach coordinates and colour channels.
        if (!parseNumber(rest, item.doubleValue) || !std::isfinite(item.doubleValue)) break;
        return true;
    case ConfigurationType::String:
        // Blanks inside the text stay, those at its ends go. With nothing after the type the value
        // is an empty string, which is valid.
        item.stringValue.assign(trim(rest));
        return true;
    default:
        dprintf("ConfigurationType Configuration::identifyTypeName(%.*s)",
                int(std::min<size_t>(type.size(), 100)), type.data());
        return false;
    }
    dprintf("ERROR: Configuration::readItem, bad %s value for %s; skipped", typeName(item.type),
            item.key.c_str());
    return false;
}

// Merges into what is already stored. A key that comes twice, in one text or in a later one, takes
// the last value but keeps its first place.
void Configuration::readText(std::string_view text) {
    ConfigurationItem item;
    int lineNumber = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        // With no newline left, end is npos and substr gives the whole rest, so a last line
        // without a line break is read too.
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before blank lines are skipped, so the numbers in the log match the file.
        ++lineNumber;
        if (trim(line).empty()) continue;
        // The setters take C strings, which would be cut at the NUL.
        if (line.find('\0') != std::string_view::npos) {
            dprintf("ERROR: Configuration::readItem, line %d holds a NUL byte; skipped",
                    lineNumber);
            continue;
        }
        // A bad line is skipped alone, so the settings after it survive the next write.
        if (!readItem(line, lineNumber, item)) continue;
        switch (item.type) {
        case ConfigurationType::Bool:
            // Called only for its log line when the stored type differs; it must come before
            // setBool, which overwrites that type. The other cases do the same.
            find(item.key.c_str(), ConfigurationType::Bool);
            setBool(item.key.c_str(), item.boolValue);
            break;
        case ConfigurationType::Int:
            find(item.key.c_str(), ConfigurationType::Int);
            setInt(item.key.c_str(), item.intValue);
            break;
        case ConfigurationType::Double:
            find(item.key.c_str(), ConfigurationType::Double);
            setDouble(item.key.c_str(), item.doubleValue);
            break;
        case ConfigurationType::String:
            find(item.key.c_str(), ConfigurationType::String);
            setString(item.key.c_str(), item.stringValue.c_str());
            break;
        default:
            break;
        }
    }
}

bool Configuration::load(const char* fileName) {
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file) {
        dprintf("%s doesn't exist; using defaults", fileName);
        return false;
    }
    // One byte more than the limit, so that reading 1048577 bytes shows the file is too large
    // without asking for its size.
    std::string text(MAX_FILE_BYTES + 1, '\0');
    size_t length = std::fread(text.data(), 1, text.size(), file);
    std::fclose(file);
    text.resize(length);
    if (length > MAX_FILE_BYTES) {
        dprintf("ERROR: %s is larger than %zu bytes; the rest is ignored", fileName,
                MAX_FILE_BYTES);
        // Cuts back to the last full line, so half a line is not taken for a setting: "volume tInt
        // 80" broken after the 8 would read as 8. Without any line break nothing is kept.
        size_t lastLineEnd = text.rfind('\n', MAX_FILE_BYTES);
        text.resize(lastLineEnd == std::string::npos ? 0 : lastLineEnd);
    }
    readText(text);
    return true;
}

std::string Configuration::writeText() const {
    std::string text;
    char number[64];
    for (const auto& item : items) {
        const char* value = nullptr;
        // For numbers result.ptr marks the end of the digits, as to_chars writes no terminator.
        // The 64 bytes are ample for an int or six significant digits with sign and exponent.
        std::to_chars_result result{number, std::errc()};
        switch (item->type) {
        case ConfigurationType::Bool:
            result = std::to_chars(number, number + sizeof number, item->boolValue ? 1 : 0);
            break;
        case ConfigurationType::Int:
            result = std::to_chars(number, number + sizeof number, item->intValue);
            break;
        // A double can come back slightly changed: 0.1234567 is written as 0.123457, and 1234567
        // as 1.23457e+06.
        case ConfigurationType::Double:
            // As printf's %g in the C locale: six significant digits.
            result = std::to_chars(number, number + sizeof number, item->doubleValue,
                                   std::chars_format::general, 6);
            break;
        case ConfigurationType::String:
            value = item->stringValue.c_str();
            break;
        default:
            // Comes before anything of this item is appended, so no partial line gets into the
            // text.
            fatal("bad CI type");
            continue;
        }
        text += item->key;
        text += ' ';
        text += typeName(item->type);
        text += ' ';
        // Null means a number was formatted. An empty string is not null and gives a line with
        // nothing after the type, which readItem takes back as empty.
        if (value)
            text += value;
        else
            text.append(number, result.ptr);
        text += '\n';
    }
    return text;
}

WriteResult Configuration::write(const char* fileName) {
    ReplacingFile file;
    // The whole text is built before replace is called. A failure is logged with its reason,
    // raised as fatal and also returned to the caller.
    WriteResult written = file.replace(fileName, writeText());
    if (!written) {
        dprintf("ERROR: Configuration: %s", written.sentence().c_str());
        fatal("unable to write %s", fileName);
    }
    return written;
}
