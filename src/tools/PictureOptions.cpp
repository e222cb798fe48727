/*
 * Reads the two options that change how pictures look and lays them over the application's view
 * and colour state. The options are declared with add, checked and stored by parse, and put into
 * effect by apply, which has to run after the song has loaded. An option that was not given stays
 * an empty optional, and apply then leaves the current setting alone. The background is stored
 * with red in the low byte and turned into hue, saturation and brightness only when applied.
 */
#include "tools/PictureOptions.h"

#include "app/Application.h"
#include "core/Hsl.h"
#include "render/ColorManager.h"
#include "render/ViewManager.h"

#include <QCommandLineParser>

#include <algorithm>
#include <cmath>

namespace {

// The colour model's hue, saturation and brightness of an RGB colour.
Hsl fromRgb(int r, int g, int b) {
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    const double v = max / 255.0;
    const double s = max > 0 ? static_cast<double>(max - min) / max : 0.0;
    double h = 0.0;
    if (max > min) {
        // The sector offset is in sixths of the circle. For 255,128,0 it is 128/255, about 0.50,
        // giving a hue of 0.084; for 255,0,128 it is -0.50, and the wrap below turns -0.084 into
        // 0.916. Greys skip this block, which avoids dividing by zero.
        const double d = max - min;
        if (max == r)
            h = (g - b) / d;
        else if (max == g)
            h = 2.0 + (b - r) / d;
        else
            h = 4.0 + (r - g) / d;
        h /= 6.0;
        if (h < 0.0) h += 1.0;
    }
    return Hsl(h, s, v);
}

} // namespace

void PictureOptions::add(QCommandLineParser& parser) {
    parser.addOption({"labels",
                      "Names, numbers and legends in the picture: on or off "
                      "(default: the settings', on).",
                      "on|off"});
    parser.addOption({"background",
                      "Background colour as six hexadecimal digits RRGGBB (default: the song's "
                      "or the settings').",
                      "RRGGBB"});
}

bool PictureOptions::parse(const QCommandLineParser& parser, std::string& problem) {
    if (parser.isSet("labels")) {
        const QString value = parser.value("labels");
        if (value != "on" && value != "off") {
            problem = "--labels must be on or off";
            return false;
        }
        labels_ = value == "on";
    }
    if (parser.isSet("background")) {
        const QString value = parser.value("background");
        // The length is tested first, so a short form such as FFF is refused and not read as
        // 000FFF.
        bool ok = value.size() == 6;
        const unsigned rgb = ok ? value.toUInt(&ok, 16) : 0;
        if (!ok) {
            problem = "--background must be six hexadecimal digits RRGGBB, as FFFFFF";
            return false;
        }
        // Swaps red and blue: FF8040 becomes 0x4080FF.
        background_ = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    }
    return true;
}

void PictureOptions::apply(Application& app) const {
    if (labels_) app.viewManager.setShowLabels(*labels_);
    if (background_) {
        const int r = static_cast<int>(*background_ & 0xFF);
        const int g = static_cast<int>((*background_ >> 8) & 0xFF);
        const int b = static_cast<int>((*background_ >> 16) & 0xFF);
        app.colorManager.setBackgroundHsl(fromRgb(r, g, b));
    }
}
