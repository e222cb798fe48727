/*
 * Computes shapes around the unit circle and draws circles from them. The polygon functions append
 * to the caller's list without clearing it, so several shapes can share one. A shape stays round
 * only if the caller multiplies its offsets or radii by aspectScale; drawCircle does not correct
 * for the window itself.
 */
#include "render/displays/DisplayGeometry.h"

#include <cmath>
#include <numbers>

GlPoint aspectScale(int width, int height) {
    GlPoint scale{1.0, 1.0};
    // A window without area gets no correction, which also avoids a division by zero.
    if (width <= 0 || height <= 0) return scale;
    if (width < height)
        scale.y = static_cast<double>(width) / height;
    else
        scale.x = static_cast<double>(height) / width;
    return scale;
}

// Sine for x and cosine for y start at the top and run clockwise. With turns = 2 and n = 5 the
// step is 144 degrees, which visits every second corner and gives a five-pointed star.
void regularPolygon(std::vector<GlPoint>& list, double turns, int n) {
    for (int i = 0; i < n; ++i) {
        const double a = i * 2.0 * std::numbers::pi * turns / n;
        list.push_back({std::sin(a), std::cos(a)});
    }
}

void starPolygon(std::vector<GlPoint>& list, int n, int segments, bool outlineOnly) {
    if (n < 1 || segments < 1) return;
    const double pi = std::numbers::pi;
    const double step = 2.0 * pi / n;
    // The length of the tangents from two neighbouring points to where they meet, which is the
    // arc's radius. For n = 4 the step is 90 degrees and r is 1.
    const double r = std::tan(step / 2.0);
    for (int i = 0; i < n; ++i) {
        const double a = i * step + pi / 2.0;
        const double b = a + step;
        const GlPoint p1{std::cos(a), std::sin(a)};
        const GlPoint p2{std::cos(b), std::sin(b)};
        // The arc's centre lies outside the unit circle, where the tangents at both
        // points meet; the arc runs clockwise around it.
        const GlPoint c{p1.x + r * std::cos(a + pi / 2.0), p1.y + r * std::sin(a + pi / 2.0)};
        const double theta1 = std::atan2(p1.y - c.y, p1.x - c.x);
        const double theta2 = std::atan2(p2.y - c.y, p2.x - c.x);
        double sweep = theta2 - theta1;
        if (sweep < -2.0 * pi) sweep += 2.0 * pi;
        // The angles from atan2 jump at 180 degrees. For n = 4 the last arc runs from -90 to 180,
        // a difference of 270, which becomes the clockwise -90.
        if (sweep > 0) sweep -= 2.0 * pi;
        if (!outlineOnly) list.push_back({0.0, 0.0});
        // Both ends are included, so neighbouring arcs repeat their common point.
        for (int j = 0; j <= segments; ++j) {
            const double theta = theta1 + j * sweep / segments;
            list.push_back({c.x + r * std::cos(theta), c.y + r * std::sin(theta)});
        }
        if (!outlineOnly) list.push_back({0.0, 0.0});
    }
}

const std::array<GlPoint, 30>& circlePoints() {
    // Built on the first call and shared afterwards; C++ guarantees a single initialisation even
    // if two threads call at once.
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

void drawCircle(GraphicsContext& canvas, CircleMode mode, GlPoint centre, GlPoint radius,
                COLORREF color, double alpha) {
    std::array<GlPoint, 30> points;
    const auto& unit = circlePoints();
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {unit[i].x * radius.x + centre.x, unit[i].y * radius.y + centre.y};
    if (mode == CircleMode::Filled)
        canvas.fillPolygon(points, color, alpha);
    else
        canvas.framePolygon(points, color, alpha);
}
