#pragma once

#include <cstdint>
#include <optional>
#include <string>

class Application;
class QCommandLineParser;

// The look of the pictures `render` and `export` draw: --labels on|off and
// --background RRGGBB, applied over the settings and the song's own colours.
class PictureOptions {
public:
    static void add(QCommandLineParser& parser);
    // False with the problem in words for a value that is neither.
    bool parse(const QCommandLineParser& parser, std::string& problem);
    // After the song is loaded, so that these win over the colours it brings.
    void apply(Application& app) const;

private:
    std::optional<bool> labels_;
    std::optional<std::uint32_t> background_; // 0x00BBGGRR
};
