#pragma once
// Points and rectangles in the GUI's points (32-bit floats), shared by the window host and the views.

struct PointF {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const PointF&) const = default;
};

// Minimum corner (x0, y0), maximum corner (x1, y1).
struct RectF {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  // Edges included.
  bool contains(PointF p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
  bool operator==(const RectF&) const = default;
};
