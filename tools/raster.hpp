// The shading rasteriser the large generators share: shapes in continuous coordinates,
// supersampled per character cell, coverage mapped onto a ramp, outlines chosen by edge direction.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The committed bytes must not depend on whether the compiler fuses multiply-adds.
#ifdef __clang__
#pragma clang fp contract(off)
#endif

namespace raster {

constexpr double pi = 3.14159265358979323846;

// A fixed pseudo-random sequence, so a generated scene is the same on every run and every
// machine.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed) {}
  double roll(double low, double high) {
    state_ = state_ * 1664525u + 1013904223u;
    return low + (high - low) * double(state_ >> 8) / double(1u << 24);
  }

 private:
  std::uint32_t state_;
};

struct Vec {
  double x = 0, y = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
inline double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
inline double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
inline double length(Vec a) { return std::sqrt(dot(a, a)); }
inline Vec lerp(Vec a, Vec b, double t) { return a + (b - a) * t; }
inline Vec perp(Vec a) { return {-a.y, a.x}; }
inline double radians(double degrees) { return degrees * pi / 180; }
// Unit vector of a limb hanging `degrees` away from straight down, forward (right) positive.
inline Vec hanging(double degrees) {
  return {std::sin(radians(degrees)), std::cos(radians(degrees))};
}

// Light comes from the upper right, in front of the picture.
constexpr double lightX = 0.45, lightY = -0.55, lightZ = 0.70;

// How much ink a surface takes: `ink` where lit head-on, plus `relief` more where turned away.
struct Material {
  double ink;
  double relief;
};

inline double inkOf(const Material& m, double nx, double ny, double nz) {
  const double norm = std::sqrt(lightX * lightX + lightY * lightY + lightZ * lightZ);
  const double lambert = std::max(0.0, (nx * lightX + ny * lightY + nz * lightZ) / norm);
  return std::clamp(m.ink + m.relief * (0.75 - lambert), 0.0, 1.0);
}

using InkFn = std::function<double(Vec)>;

// The picture in continuous units: x counts columns, y counts half rows, so a cell is 1 x 2
// units and circles stay round. Every sample remembers the part painted last over it.
class Canvas {
 public:
  static constexpr int sx = 4, sy = 8;

  Canvas(int cols, int rows)
      : cols_(cols),
        rows_(rows),
        width_(cols * sx),
        height_(rows * sy),
        part_(std::size_t(width_) * height_, 0),
        ink_(part_.size(), 0.0f) {}

  // Parts are outlined against each other; a later part lies in front of earlier ones.
  int newPart() { return ++parts_; }
  int parts() const { return parts_; }

  // A part drawn in its ink alone, without an outline: a hazy distance.
  int newPlainPart() {
    plain_[++parts_] = true;
    return parts_;
  }

  // A part left blank and unoutlined: a halo that keeps a figure apart from a busy background.
  int newHaloPart() { return newPlainPart(); }

  // Hands `halo` every sample behind it that lies within `reach` (an ellipse, in units) of a
  // sample of a part in front of it.
  void halo(int halo, Vec reach);

  template <class Inside>
  void paint(int part, Vec low, Vec high, Inside inside, const InkFn& ink) {
    const int i0 = std::max(0, int(std::floor(low.x * sx)));
    const int i1 = std::min(width_ - 1, int(std::ceil(high.x * sx)));
    const int j0 = std::max(0, int(std::floor(low.y * sy / 2)));
    const int j1 = std::min(height_ - 1, int(std::ceil(high.y * sy / 2)));
    for (int j = j0; j <= j1; ++j) {
      for (int i = i0; i <= i1; ++i) {
        const Vec p = sample(i, j);
        if (!inside(p)) continue;
        const std::size_t at = std::size_t(j) * width_ + i;
        part_[at] = std::uint8_t(part);
        ink_[at] = float(ink(p));
      }
    }
  }

  // Even-odd fill of a closed outline, one scanline per sample row.
  void polygon(int part, const std::vector<Vec>& outline, const InkFn& ink) {
    double top = 1e9, bottom = -1e9;
    for (const Vec& v : outline) top = std::min(top, v.y), bottom = std::max(bottom, v.y);
    const int j0 = std::max(0, int(std::floor(top * sy / 2)));
    const int j1 = std::min(height_ - 1, int(std::ceil(bottom * sy / 2)));
    std::vector<double> crossings;
    for (int j = j0; j <= j1; ++j) {
      const double y = sample(0, j).y;
      crossings.clear();
      for (std::size_t k = 0; k < outline.size(); ++k) {
        const Vec a = outline[k], b = outline[(k + 1) % outline.size()];
        if ((a.y <= y) != (b.y <= y))
          crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
      }
      std::sort(crossings.begin(), crossings.end());
      for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
        const int i0 = std::max(0, int(std::ceil(crossings[k] * sx - 0.5)));
        const int i1 = std::min(width_ - 1, int(std::ceil(crossings[k + 1] * sx - 0.5)) - 1);
        for (int i = i0; i <= i1; ++i) {
          const std::size_t at = std::size_t(j) * width_ + i;
          part_[at] = std::uint8_t(part);
          ink_[at] = float(ink(sample(i, j)));
        }
      }
    }
  }

  // A limb: a round-ended tube whose radius runs from ra at a to rb at b, shaded as a cylinder.
  void limb(int part, Vec a, Vec b, double ra, double rb, Material m) {
    const double r = std::max(ra, rb);
    const Vec axis = b - a;
    const double len2 = std::max(dot(axis, axis), 1e-9);
    auto nearest = [=](Vec p, double& radius) {
      const double t = std::clamp(dot(p - a, axis) / len2, 0.0, 1.0);
      radius = ra + (rb - ra) * t;
      return a + axis * t;
    };
    paint(
        part, {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r},
        {std::max(a.x, b.x) + r, std::max(a.y, b.y) + r},
        [=](Vec p) {
          double radius;
          const Vec d = p - nearest(p, radius);
          return dot(d, d) <= radius * radius;
        },
        [=](Vec p) {
          double radius;
          const Vec centre = nearest(p, radius);
          const Vec d = (p - centre) * (1 / radius);
          return inkOf(m, d.x, d.y, std::sqrt(std::max(0.0, 1 - dot(d, d))));
        });
  }

  // An ellipse turned by `turn` radians, shaded as the front of an ellipsoid.
  void ellipse(int part, Vec c, double rx, double ry, double turn, Material m) {
    ellipse(part, c, rx, ry, turn, m, [](Vec) { return true; });
  }

  template <class Clip>
  void ellipse(int part, Vec c, double rx, double ry, double turn, Material m, Clip clip) {
    const Vec u{std::cos(turn), std::sin(turn)};
    const Vec v = perp(u);
    const double r = std::max(rx, ry);
    auto local = [=](Vec p) { return Vec{dot(p - c, u) / rx, dot(p - c, v) / ry}; };
    paint(
        part, {c.x - r, c.y - r}, {c.x + r, c.y + r},
        [=](Vec p) { return dot(local(p), local(p)) <= 1 && clip(p); },
        [=](Vec p) {
          const Vec q = local(p);
          const Vec n = u * q.x + v * q.y;
          return inkOf(m, n.x, n.y, std::sqrt(std::max(0.0, 1 - dot(q, q))));
        });
  }

  // A thin line drawn as characters over `part` and everything behind it, or with `onlyOver`
  // over that part alone; parts in front hide it.
  void line(int part, Vec a, Vec b, bool onlyOver = false) {
    lines_.push_back({a, b, part, onlyOver});
  }

  std::vector<std::string> text() const;

 private:
  struct Line {
    Vec a, b;
    int part;
    bool onlyOver;
  };

  Vec sample(int i, int j) const { return {(i + 0.5) / sx, (j + 0.5) * 2.0 / sy}; }

  int cols_, rows_, width_, height_;
  int parts_ = 0;
  std::vector<std::uint8_t> part_;
  std::vector<float> ink_;
  std::vector<Line> lines_;
  std::array<bool, 256> plain_{};
};

inline void Canvas::halo(int halo, Vec reach) {
  const int kx = std::max(1, int(std::lround(reach.x * sx)));
  const int ky = std::max(1, int(std::lround(reach.y * sy / 2)));
  // Per sample, how far along its row the nearest sample in front is, capped past the reach;
  // only rows and columns within reach of a sample in front can join the halo.
  const int far = kx + 1;
  std::vector<int> gap(part_.size(), far);
  int top = height_, bottom = -1, left = width_, right = -1;
  for (int j = 0; j < height_; ++j) {
    int* row = &gap[std::size_t(j) * width_];
    const std::uint8_t* parts = &part_[std::size_t(j) * width_];
    for (int i = 0, last = -far; i < width_; ++i) {
      if (parts[i] > halo) {
        last = i;
        top = std::min(top, j), bottom = j, left = std::min(left, i), right = std::max(right, i);
      }
      row[i] = std::min(far, i - last);
    }
    for (int i = width_ - 1, last = width_ + far; i >= 0; --i) {
      if (parts[i] > halo) last = i;
      row[i] = std::min(row[i], last - i);
    }
  }
  const int radius = kx * kx * ky * ky;
  for (int j = std::max(0, top - ky); j <= std::min(height_ - 1, bottom + ky); ++j) {
    for (int i = std::max(0, left - kx); i <= std::min(width_ - 1, right + kx); ++i) {
      const std::size_t at = std::size_t(j) * width_ + i;
      if (part_[at] >= halo) continue;
      for (int dj = std::max(-ky, -j); dj <= std::min(ky, height_ - 1 - j); ++dj) {
        const int dx = gap[at + std::ptrdiff_t(dj) * width_];
        if (dx * dx * ky * ky + dj * dj * kx * kx <= radius) {
          part_[at] = std::uint8_t(halo);
          ink_[at] = 0.0f;
          break;
        }
      }
    }
  }
}

// Dense ink reads as the figure; light ink as skin, sky and highlights.
constexpr std::string_view inkRamp = " .,:;=+*#%@";

inline char rampChar(double ink) {
  const int n = int(inkRamp.size());
  return inkRamp[std::clamp(int(ink * n), 0, n - 1)];
}

// An edge through one cell, in cell units: x from 0 to 1, y from 0 (top) to 2 (bottom).
struct Segment {
  Vec a, b;
};

// The straight edge with inward normal `n` that leaves `covered` of the cell on its inner side.
inline Segment edgeInCell(Vec n, double covered) {
  // A cell that is covered whole still has the edge along one of its sides.
  covered = std::clamp(covered, 0.06, 0.94);
  auto coverageAt = [&](double t) {
    int inside = 0;
    for (int j = 0; j < 32; ++j) {
      for (int i = 0; i < 16; ++i) {
        const Vec q{(i + 0.5) / 16 - 0.5, (j + 0.5) / 16 - 1};
        inside += dot(q, n) > t;
      }
    }
    return inside / 512.0;
  };
  double lo = -1.2, hi = 1.2;
  for (int k = 0; k < 24; ++k) {
    const double mid = (lo + hi) / 2;
    (coverageAt(mid) > covered ? lo : hi) = mid;
  }
  const double t = (lo + hi) / 2;
  // Clip the line dot(q - centre, n) = t to the cell.
  const Vec centre{0.5, 1}, along = perp(n);
  const Vec origin = centre + n * t;
  double t0 = -10, t1 = 10;
  const double lowEnd[2] = {0, 0}, highEnd[2] = {1, 2};
  const double from[2] = {origin.x, origin.y}, step[2] = {along.x, along.y};
  for (int axis = 0; axis < 2; ++axis) {
    if (std::abs(step[axis]) < 1e-12) continue;
    double e0 = (lowEnd[axis] - from[axis]) / step[axis];
    double e1 = (highEnd[axis] - from[axis]) / step[axis];
    if (e0 > e1) std::swap(e0, e1);
    t0 = std::max(t0, e0), t1 = std::min(t1, e1);
  }
  if (t0 > t1) t0 = t1 = 0;
  return {origin + along * t0, origin + along * t1};
}

struct Stroke {
  char mark;
  Segment line;
  bool above;  // drawn in the cell above: an underscore there lies on this cell's top
};

// Where each outline character draws its line, in the same cell units.
const std::array<Stroke, 6> strokes = {{
    {'_', {{0, 1.92}, {1, 1.92}}, false},
    {'-', {{0.1, 1.05}, {0.9, 1.05}}, false},
    {'|', {{0.5, 0.1}, {0.5, 1.9}}, false},
    {'/', {{0.88, 0.1}, {0.12, 1.9}}, false},
    {'\\', {{0.12, 0.1}, {0.88, 1.9}}, false},
    {'_', {{0, -0.08}, {1, -0.08}}, true},
}};

constexpr double turnWeight = 1.0;

inline double distanceToSegment(Vec p, const Segment& s) {
  const Vec d = s.b - s.a;
  const double t = std::clamp(dot(p - s.a, d) / std::max(dot(d, d), 1e-12), 0.0, 1.0);
  return length(p - (s.a + d * t));
}

// Mean distance from each segment to the other, both ways, plus how far they turn apart.
inline double mismatch(const Segment& x, const Segment& y) {
  double sum = 0;
  for (int k = 0; k <= 8; ++k) {
    sum += distanceToSegment(lerp(x.a, x.b, k / 8.0), y) +
           distanceToSegment(lerp(y.a, y.b, k / 8.0), x);
  }
  const Vec dx = x.b - x.a, dy = y.b - y.a;
  const double turn = std::abs(cross(dx, dy)) / std::max(length(dx) * length(dy), 1e-12);
  return sum / 18 + turnWeight * turn;
}

inline const Stroke& closestStroke(const Segment& edge) {
  const Stroke* best = &strokes[0];
  double bestScore = 1e9;
  for (const Stroke& stroke : strokes) {
    const double score = mismatch(edge, stroke.line);
    if (score < bestScore) bestScore = score, best = &stroke;
  }
  return *best;
}

inline std::vector<std::string> Canvas::text() const {
  constexpr int samples = sx * sy;
  const std::size_t cells = std::size_t(cols_) * rows_;
  std::vector<std::uint8_t> major(cells, 0);
  std::vector<float> ink(cells, 0.0f);
  auto at = [&](int x, int y) { return std::size_t(y) * cols_ + x; };
  auto coverage = [&](int x, int y, int part) {
    x = std::clamp(x, 0, cols_ - 1), y = std::clamp(y, 0, rows_ - 1);
    int count = 0;
    for (int j = 0; j < sy; ++j) {
      for (int i = 0; i < sx; ++i) {
        count += part_[std::size_t(y * sy + j) * width_ + x * sx + i] == part;
      }
    }
    return double(count) / samples;
  };
  for (int y = 0; y < rows_; ++y) {
    for (int x = 0; x < cols_; ++x) {
      std::array<int, 256> count{};
      std::array<double, 256> sum{};
      for (int j = 0; j < sy; ++j) {
        for (int i = 0; i < sx; ++i) {
          const std::size_t s = std::size_t(y * sy + j) * width_ + x * sx + i;
          ++count[part_[s]];
          sum[part_[s]] += ink_[s];
        }
      }
      int best = 0;
      for (int p = 1; p <= parts_; ++p) {
        if (count[p] >= count[best]) best = p;
      }
      major[at(x, y)] = std::uint8_t(best);
      ink[at(x, y)] = count[best] ? float(sum[best] / count[best]) : 0.0f;
    }
  }
  std::vector<std::string> lines(rows_, std::string(cols_, ' '));
  std::vector<bool> edge(cells, false);
  for (int y = 0; y < rows_; ++y) {
    for (int x = 0; x < cols_; ++x) lines[y][x] = rampChar(ink[at(x, y)]);
  }
  auto behind = [&](int x, int y, int part) {
    if (x < 0 || y < 0 || x >= cols_ || y >= rows_) return false;
    return major[at(x, y)] < part;
  };
  for (int y = 0; y < rows_; ++y) {
    for (int x = 0; x < cols_; ++x) {
      const int part = major[at(x, y)];
      if (part == 0 || plain_[part]) continue;
      if (!behind(x - 1, y, part) && !behind(x + 1, y, part) && !behind(x, y - 1, part) &&
          !behind(x, y + 1, part)) {
        continue;
      }
      // The coverage gradient points into the part; a cell is twice as tall as it is wide.
      double c[3][3];
      for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) c[j][i] = coverage(x + i - 1, y + j - 1, part);
      }
      const double gx = (c[0][2] + 2 * c[1][2] + c[2][2]) - (c[0][0] + 2 * c[1][0] + c[2][0]);
      const double gy = ((c[2][0] + 2 * c[2][1] + c[2][2]) - (c[0][0] + 2 * c[0][1] + c[0][2])) / 2;
      const double g = std::hypot(gx, gy);
      if (g < 1e-9) continue;
      const Stroke stroke = closestStroke(edgeInCell({gx / g, gy / g}, c[1][1]));
      if (stroke.above) {
        if (y == 0 || edge[at(x, y - 1)]) continue;
        lines[y - 1][x] = stroke.mark;
        edge[at(x, y - 1)] = true;
      } else {
        lines[y][x] = stroke.mark;
        edge[at(x, y)] = true;
      }
    }
  }
  for (const Line& l : lines_) {
    // Walk the line row by row; per row it is a '|', a slash, or a run of underscores.
    Vec a = l.a, b = l.b;
    if (a.y > b.y) std::swap(a, b);
    const double perRow = (b.y - a.y) > 1e-9 ? (b.x - a.x) / (b.y - a.y) * 2 : 1e9;
    const char slant = std::abs(perRow) < 0.6 ? '|' : perRow > 0 ? '\\' : '/';
    const bool flat = std::abs(perRow) > 2.5;
    for (int y = std::max(0, int(std::floor(a.y / 2)));
         y <= std::min(rows_ - 1, int(std::floor(b.y / 2))); ++y) {
      const double y0 = std::max(a.y, 2.0 * y), y1 = std::min(b.y, 2.0 * y + 2);
      auto xAt = [&](double yy) { return a.x + (b.x - a.x) * (yy - a.y) / (b.y - a.y); };
      // A level line lies in one row, end to end.
      double x0 = b.y > a.y ? xAt(y0) : a.x, x1 = b.y > a.y ? xAt(y1) : b.x;
      if (x0 > x1) std::swap(x0, x1);
      const int from = flat ? int(std::floor(x0)) : int(std::floor((x0 + x1) / 2));
      const int to = flat ? int(std::floor(x1)) : from;
      for (int x = std::max(0, from); x <= std::min(cols_ - 1, to); ++x) {
        const int under = major[at(x, y)];
        if (under > l.part || (l.onlyOver && under != l.part) || edge[at(x, y)]) continue;
        lines[y][x] = flat ? '_' : slant;
      }
    }
  }
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

}  // namespace raster
