#include "render/displays/DisplayGeometry.h"

#include <cmath>
#include <numbers>

GlPoint aspectScale(int width, int height) {
    GlPoint scale{1.0, 1.0};
    if (width <= 0 || height <= 0) return scale;
    if (width < height)
        scale.y = static_cast<double>(width) / height;
    else
        scale.x = static_cast<double>(height) / width;
    return scale;
}

void regularPolygon(std::vector<GlPoint>& list, double turns, int n) {
    for (int i = 0; i < n; ++i) {
        const double a = i * 2.0 * std::numbers::pi * turns / n;
        list.push_back({std::sin(a), std::cos(a)});
    }
}

const std::array<GlPoint, 30>& circlePoints() {
    static const std::array<GlPoint, 30> points = [] {
        std::vector<GlPoint> list;
        regularPolygon(list, 1.0, 30);
        std::array<GlPoint, 30> result;
        for (size_t i = 0; i < result.size(); ++i)
            result[i] = list[i];
        return result;
    }();
    return points;
}

void drawCircle(GraphicsContext& graphics, CircleMode mode, GlPoint centre, GlPoint radius,
                COLORREF color, double alpha) {
    std::array<GlPoint, 30> points;
    const auto& unit = circlePoints();
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {unit[i].x * radius.x + centre.x, unit[i].y * radius.y + centre.y};
    if (mode == CircleMode::Filled)
        graphics.fillPolygon(points, color, alpha);
    else
        graphics.framePolygon(points, color, alpha);
}
