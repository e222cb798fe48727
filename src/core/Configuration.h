#pragma once

#include "core/WriteResult.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The four item types; the number is the type's identity, the name is what the file
// stores.
enum class ConfigurationType : int32_t { Bool = 0, Int = 1, Double = 2, String = 3, Unknown = 4 };

struct ConfigurationItem {
    ConfigurationType type = ConfigurationType::Unknown;
    std::string key;
    bool boolValue = false;
    int32_t intValue = 0;
    double doubleValue = 0.0;
    std::string stringValue;
};

// The program's persistent settings: typed items by key, kept in insertion order,
// read from kivcfg.txt at start-up and written back whole at shut-down. Each module
// asks for its own keys and supplies its own defaults. Main thread only.
class Configuration {
public:
    static constexpr const char* FILE_NAME = "kivcfg.txt";

    // Each get copies the stored value to out and returns true, or returns false and
    // leaves out alone when the key is missing or is stored under another type.
    bool getBool(const char* key, bool& out);
    bool getInt(const char* key, int& out);
    bool getDouble(const char* key, double& out);
    // The text of a string item, valid until the item changes, or null.
    const char* getString(const char* key);

    void setBool(const char* key, bool value);
    void setInt(const char* key, int value);
    void setDouble(const char* key, double value);
    void setString(const char* key, const char* text);

    // Reads the file into the store; a missing file leaves the store as it is and
    // returns false. Lines that cannot be read are logged and skipped.
    bool load(const char* fileName = FILE_NAME);
    // Reads settings from the text of a file (the part of load after opening it).
    void readText(std::string_view text);

    // Writes every item, replacing the file only once the new one is complete.
    WriteResult write(const char* fileName = FILE_NAME);
    // The file's text for the items, in their order.
    std::string writeText() const;

    static const char* typeName(ConfigurationType type);
    static ConfigurationType identifyTypeName(std::string_view name);

    size_t size() const { return items.size(); }
    void reset() {
        index.clear();
        items.clear();
    }

private:
    // The item of key and type; null if none. An item of that key with another type
    // is logged and not returned.
    ConfigurationItem* find(const char* key, ConfigurationType type);
    // The item to store a value in: the existing one, one re-typed in place, or a
    // new one appended; null for a key the file cannot hold.
    ConfigurationItem* itemToSet(const char* key, ConfigurationType type);
    bool readItem(std::string_view line, int lineNumber, ConfigurationItem& item);

    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };

    std::vector<std::unique_ptr<ConfigurationItem>> items;
    // Every key once (a key never holds two types), so modules that look up many keys
    // on every song load do not walk the list.
    std::unordered_map<std::string, ConfigurationItem*, KeyHash, std::equal_to<>> index;
};
