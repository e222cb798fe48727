#pragma once

#include "render/GraphicsContext.h"

#include <array>
#include <vector>

// Geometry the displays share: the aspect correction that keeps circles round, the
// circle outline every disc is drawn from, and regular polygons.

// (1, 1) with x multiplied by h / w in a window wider than tall, else y by w / h: a
// shape multiplied by it looks as it would in a square window of the shorter side.
GlPoint aspectScale(int width, int height);

// Appends n points of a regular polygon on the unit circle: point i at angle
// i * 2 pi * turns / n, the first at the top, clockwise.
void regularPolygon(std::vector<GlPoint>& list, double turns, int n);

// Appends the outline of an n-pointed star: its points on the unit circle, the first at
// the top, its sides circular arcs of segments + 1 points bowed towards the centre. Unless
// outlineOnly, the centre comes before and after every arc, so that a triangle fan
// around the first point fills the star.
void starPolygon(std::vector<GlPoint>& list, int n, int segments, bool outlineOnly);

// The 30 points of the unit circle (regularPolygon(1, 30)).
const std::array<GlPoint, 30>& circlePoints();

enum class CircleMode { Filled, Outline };

// The circle points scaled by radius (per axis) around centre, filled or as an outline.
void drawCircle(GraphicsContext& canvas, CircleMode mode, GlPoint centre, GlPoint radius,
                COLORREF color, double alpha = 1.0);
