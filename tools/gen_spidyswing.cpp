// Renders frames/art/spidyswing.txt: a masked hero swinging on a web line over a city
// skyline. The swing is a pendulum sampled once per frame; the hero is a skeleton posed from
// the swing and dressed in ellipses, tapered limbs and polygons, rasterised with 4x8 samples
// per character cell. Run from the repository root; with --check it compares instead of writing.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// The committed bytes must not depend on whether the compiler fuses multiply-adds.
#ifdef __clang__
#pragma clang fp contract(off)
#endif

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kCols = 500;
constexpr int kRows = 184;
constexpr int kFrames = 8;
const char* const kArtFile = "frames/art/spidyswing.txt";

struct Vec {
  double x = 0, y = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double length(Vec a) { return std::sqrt(dot(a, a)); }
Vec lerp(Vec a, Vec b, double t) { return a + (b - a) * t; }
Vec perp(Vec a) { return {-a.y, a.x}; }
double radians(double degrees) { return degrees * kPi / 180; }
// Unit vector of a limb hanging `degrees` away from straight down, forward (right) positive.
Vec hanging(double degrees) { return {std::sin(radians(degrees)), std::cos(radians(degrees))}; }

// Light comes from the upper right, in front of the picture.
constexpr double kLightX = 0.45, kLightY = -0.55, kLightZ = 0.70;

// How much ink a surface takes: `ink` where lit head-on, plus `relief` more where turned away.
struct Material {
  double ink;
  double relief;
};

double inkOf(const Material& m, double nx, double ny, double nz) {
  const double norm = std::sqrt(kLightX * kLightX + kLightY * kLightY + kLightZ * kLightZ);
  const double lambert = std::max(0.0, (nx * kLightX + ny * kLightY + nz * kLightZ) / norm);
  return std::clamp(m.ink + m.relief * (0.75 - lambert), 0.0, 1.0);
}

using InkFn = std::function<double(Vec)>;

// The picture in continuous units: x counts columns, y counts half rows, so a cell is 1 x 2
// units and circles stay round. Every sample remembers the part painted last over it.
class Canvas {
 public:
  static constexpr int kSx = 4, kSy = 8;

  Canvas(int cols, int rows)
      : cols_(cols),
        rows_(rows),
        width_(cols * kSx),
        height_(rows * kSy),
        part_(std::size_t(width_) * height_, 0),
        ink_(part_.size(), 0.0f) {}

  // Parts are outlined against each other; a later part lies in front of earlier ones.
  int newPart() { return ++parts_; }
  int parts() const { return parts_; }

  template <class Inside>
  void paint(int part, Vec low, Vec high, Inside inside, const InkFn& ink) {
    const int i0 = std::max(0, int(std::floor(low.x * kSx)));
    const int i1 = std::min(width_ - 1, int(std::ceil(high.x * kSx)));
    const int j0 = std::max(0, int(std::floor(low.y * kSy / 2)));
    const int j1 = std::min(height_ - 1, int(std::ceil(high.y * kSy / 2)));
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
    const int j0 = std::max(0, int(std::floor(top * kSy / 2)));
    const int j1 = std::min(height_ - 1, int(std::ceil(bottom * kSy / 2)));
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
        const int i0 = std::max(0, int(std::ceil(crossings[k] * kSx - 0.5)));
        const int i1 = std::min(width_ - 1, int(std::ceil(crossings[k + 1] * kSx - 0.5)) - 1);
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

  Vec sample(int i, int j) const { return {(i + 0.5) / kSx, (j + 0.5) * 2.0 / kSy}; }

  int cols_, rows_, width_, height_;
  int parts_ = 0;
  std::vector<std::uint8_t> part_;
  std::vector<float> ink_;
  std::vector<Line> lines_;
};

// Dense ink reads as the figure; light ink as skin, sky and highlights.
constexpr std::string_view kRamp = " .,:;=+*#%@";

char rampChar(double ink) {
  const int n = int(kRamp.size());
  return kRamp[std::clamp(int(ink * n), 0, n - 1)];
}

// An edge through one cell, in cell units: x from 0 to 1, y from 0 (top) to 2 (bottom).
struct Segment {
  Vec a, b;
};

// The straight edge with inward normal `n` that leaves `covered` of the cell on its inner side.
Segment edgeInCell(Vec n, double covered) {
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
const std::array<Stroke, 6> kStrokes = {{
    {'_', {{0, 1.92}, {1, 1.92}}, false},
    {'-', {{0.1, 1.05}, {0.9, 1.05}}, false},
    {'|', {{0.5, 0.1}, {0.5, 1.9}}, false},
    {'/', {{0.88, 0.1}, {0.12, 1.9}}, false},
    {'\\', {{0.12, 0.1}, {0.88, 1.9}}, false},
    {'_', {{0, -0.08}, {1, -0.08}}, true},
}};

constexpr double kTurnWeight = 1.0;

double distanceToSegment(Vec p, const Segment& s) {
  const Vec d = s.b - s.a;
  const double t = std::clamp(dot(p - s.a, d) / std::max(dot(d, d), 1e-12), 0.0, 1.0);
  return length(p - (s.a + d * t));
}

// Mean distance from each segment to the other, both ways, plus how far they turn apart.
double mismatch(const Segment& x, const Segment& y) {
  double sum = 0;
  for (int k = 0; k <= 8; ++k) {
    sum += distanceToSegment(lerp(x.a, x.b, k / 8.0), y) +
           distanceToSegment(lerp(y.a, y.b, k / 8.0), x);
  }
  const Vec dx = x.b - x.a, dy = y.b - y.a;
  const double turn = std::abs(cross(dx, dy)) / std::max(length(dx) * length(dy), 1e-12);
  return sum / 18 + kTurnWeight * turn;
}

const Stroke& closestStroke(const Segment& edge) {
  const Stroke* best = &kStrokes[0];
  double bestScore = 1e9;
  for (const Stroke& stroke : kStrokes) {
    const double score = mismatch(edge, stroke.line);
    if (score < bestScore) bestScore = score, best = &stroke;
  }
  return *best;
}

std::vector<std::string> Canvas::text() const {
  constexpr int kSamples = kSx * kSy;
  const std::size_t cells = std::size_t(cols_) * rows_;
  std::vector<std::uint8_t> major(cells, 0);
  std::vector<float> ink(cells, 0.0f);
  auto at = [&](int x, int y) { return std::size_t(y) * cols_ + x; };
  auto coverage = [&](int x, int y, int part) {
    x = std::clamp(x, 0, cols_ - 1), y = std::clamp(y, 0, rows_ - 1);
    int count = 0;
    for (int j = 0; j < kSy; ++j) {
      for (int i = 0; i < kSx; ++i) {
        count += part_[std::size_t(y * kSy + j) * width_ + x * kSx + i] == part;
      }
    }
    return double(count) / kSamples;
  };
  for (int y = 0; y < rows_; ++y) {
    for (int x = 0; x < cols_; ++x) {
      std::array<int, 256> count{};
      std::array<double, 256> sum{};
      for (int j = 0; j < kSy; ++j) {
        for (int i = 0; i < kSx; ++i) {
          const std::size_t s = std::size_t(y * kSy + j) * width_ + x * kSx + i;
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
      if (part == 0) continue;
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
      auto xAt = [&](double yy) {
        return b.y > a.y ? a.x + (b.x - a.x) * (yy - a.y) / (b.y - a.y) : a.x;
      };
      double x0 = xAt(y0), x1 = xAt(y1);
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

// ---------------------------------------------------------------------------------------------
// The city.

constexpr double kBottom = 2.0 * kRows;

// A fixed pseudo-random sequence, so the skyline is the same on every run and every machine.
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

// Rows of windows on a block, lined up with the character cells so every window is crisp.
double windowInk(Vec p, double left, double top, std::uint32_t lit) {
  const int col = int(std::floor(p.x - left)), row = int(std::floor((p.y - top) / 2));
  if (col < 2 || row < 1 || col % 5 > 2 || col % 5 == 0 || row % 3 != 1) return 0.0;
  const std::uint32_t hash =
      (std::uint32_t(col / 5) * 73856093u) ^ (std::uint32_t(row / 3) * 19349663u) ^ lit;
  return hash % 7 < 4 ? 0.5 : 0.2;
}

void drawSkyline(Canvas& canvas) {
  // Far towers first, one silhouette with a light hatch, then the nearer blocks with windows.
  const int far = canvas.newPart();
  Dice dice(20240611u);
  for (double x = -4; x < kCols + 4;) {
    const double width = dice.roll(14, 34), top = dice.roll(178, 262);
    canvas.polygon(far, {{x, top}, {x + width, top}, {x + width, kBottom}, {x, kBottom}},
                   [](Vec p) { return int(std::floor(p.y / 2)) % 2 ? 0.14 : 0.0; });
    if (dice.roll(0, 1) < 0.3) {
      // A spire.
      const double mid = x + width / 2;
      canvas.polygon(far, {{mid - 3, top}, {mid, top - dice.roll(18, 40)}, {mid + 3, top}},
                     [](Vec) { return 0.14; });
    }
    x += width + dice.roll(-4, 6);
  }
  for (double x = -6; x < kCols + 6;) {
    // Blocks start on cell edges so their windows fill whole cells.
    const double width = std::floor(dice.roll(28, 62)), top = 2 * std::floor(dice.roll(125, 159));
    const int block = canvas.newPart();
    const std::uint32_t lit = std::uint32_t(dice.roll(0, 1e6));
    const double left = std::floor(x);
    canvas.polygon(block,
                   {{left, top}, {left + width, top}, {left + width, kBottom}, {left, kBottom}},
                   [=](Vec p) { return windowInk(p, left, top, lit); });
    const double feature = dice.roll(0, 1);
    if (feature < 0.3) {
      // A water tank on legs.
      const double mid = left + dice.roll(0.3, 0.7) * width;
      const int tank = canvas.newPart();
      canvas.polygon(
          tank, {{mid - 7, top - 22}, {mid + 7, top - 22}, {mid + 7, top - 9}, {mid - 7, top - 9}},
          [](Vec) { return 0.0; });
      canvas.polygon(tank, {{mid - 8, top - 22}, {mid, top - 28}, {mid + 8, top - 22}},
                     [](Vec) { return 0.0; });
      canvas.line(tank, {mid - 5, top - 9}, {mid - 6, top});
      canvas.line(tank, {mid + 5, top - 9}, {mid + 6, top});
    } else if (feature < 0.55) {
      // A narrower upper storey and an aerial.
      const double inset = width * dice.roll(0.18, 0.3), rise = dice.roll(14, 30);
      const int storey = canvas.newPart();
      canvas.polygon(storey,
                     {{left + inset, top - rise},
                      {left + width - inset, top - rise},
                      {left + width - inset, top},
                      {left + inset, top}},
                     [=](Vec p) { return windowInk(p, left + inset, top - rise, lit + 1); });
      const double mid = std::floor(left + width / 2) + 0.5;
      canvas.line(storey, {mid, top - rise - dice.roll(16, 30)}, {mid, top - rise});
    }
    x += width + dice.roll(0, 8);
  }
  // The street along the bottom.
  canvas.polygon(
      canvas.newPart(),
      {{-1, kBottom - 6}, {kCols + 1, kBottom - 6}, {kCols + 1, kBottom + 1}, {-1, kBottom + 1}},
      [](Vec) { return 0.0; });
}

// ---------------------------------------------------------------------------------------------
// The hero.

const Material kRed{0.8, 0.22};
const Material kBlue{0.44, 0.3};

struct Swing {
  double angle;  // of the web line, degrees from straight down, forward positive
  double speed;  // swing speed, from -1 (back) to 1 (forward)
  double lift;   // 1 at the forward end of the swing, -1 at the back end
};

Swing swingAt(double phase) {
  constexpr double kReach = 24;
  return {kReach * std::cos(2 * kPi * phase), -std::sin(2 * kPi * phase),
          std::cos(2 * kPi * phase)};
}

constexpr Vec kPivot{250, -200};
constexpr double kWebLength = 300;
constexpr double kHeight = 200;

void drawHero(Canvas& canvas, double phase) {
  const Swing swing = swingAt(phase);
  const double h = kHeight;
  const Vec hand = kPivot + hanging(swing.angle) * kWebLength;
  canvas.line(canvas.parts(), kPivot, hand);

  // The body trails the swing a little; the legs trail it more and tuck at the forward end.
  const double body = swing.angle - 8 * swing.speed;
  const Vec down = hanging(body), face = perp(down) * -1.0;
  const Vec shoulder = hand + hanging(swing.angle - 6 * swing.speed) * (0.31 * h);
  const Vec elbowUp = lerp(hand, shoulder, 0.52) - face * (0.012 * h);
  const Vec neck = shoulder - down * (0.035 * h) + face * (0.015 * h);
  const Vec head = neck - down * (0.08 * h) + face * (0.03 * h);
  const Vec chest = neck + down * (0.1 * h) + face * (0.012 * h);
  const Vec pelvis = neck + down * (0.26 * h);
  const Vec hip = neck + down * (0.28 * h);
  const double tilt = std::atan2(-down.x, down.y);

  auto leg = [&](double thigh, double knee) {
    const Vec k = hip + hanging(body + thigh) * (0.24 * h);
    const Vec a = k + hanging(body + thigh - knee) * (0.23 * h);
    const Vec t = a + hanging(body + thigh - knee + 60) * (0.09 * h);
    return std::array<Vec, 3>{k, a, t};
  };
  auto drawLeg = [&](int part, const std::array<Vec, 3>& joints, double shade) {
    const Material blue{kBlue.ink - shade, kBlue.relief}, red{kRed.ink - shade, kRed.relief};
    canvas.limb(part, hip, joints[0], 0.058 * h, 0.043 * h, blue);
    canvas.limb(part, joints[0], joints[1], 0.042 * h, 0.03 * h, blue);
    const int boot = canvas.newPart();
    canvas.limb(boot, lerp(joints[0], joints[1], 0.6), joints[1], 0.036 * h, 0.032 * h, red);
    canvas.limb(boot, joints[1], joints[2], 0.03 * h, 0.021 * h, red);
  };
  auto drawArm = [&](int part, Vec from, Vec elbow, Vec wrist, double shade) {
    const Material red{kRed.ink - shade, kRed.relief};
    canvas.limb(part, from, elbow, 0.038 * h, 0.03 * h, red);
    canvas.limb(part, elbow, wrist, 0.03 * h, 0.025 * h, red);
    canvas.ellipse(part, wrist, 0.031 * h, 0.029 * h, 0, red);
  };

  // The far leg, then the arm on the web, the body, the near leg, the head and the free arm.
  drawLeg(canvas.newPart(), leg(14 - 10 * swing.speed + 18 * swing.lift, 50 + 14 * swing.lift),
          0.16);
  drawArm(canvas.newPart(), shoulder, elbowUp, hand, 0.12);

  const int torso = canvas.newPart();
  canvas.limb(torso, chest, pelvis, 0.07 * h, 0.062 * h, kBlue);
  canvas.ellipse(torso, pelvis, 0.07 * h, 0.062 * h, tilt, kBlue);
  // The red front of the suit over the blue sides.
  const int front = canvas.newPart();
  canvas.ellipse(front, chest, 0.085 * h, 0.11 * h, tilt, kRed, [=](Vec p) {
    return dot(p - chest, face) > -0.045 * h + 0.2 * dot(p - chest, down);
  });
  canvas.limb(front, chest - down * (0.04 * h), neck, 0.06 * h, 0.04 * h, kRed);

  drawLeg(canvas.newPart(), leg(42 - 14 * swing.speed + 26 * swing.lift, 84 + 22 * swing.lift), 0);

  // The masked head with one large white lens.
  const double hr = 0.075 * h;
  canvas.ellipse(canvas.newPart(), head, hr * 0.86, hr, tilt, kRed);
  const Vec brow = head + face * (hr * 0.6) - down * (hr * 0.05);
  canvas.ellipse(canvas.newPart(), brow - face * (hr * 0.1) - down * (hr * 0.12), hr * 0.34,
                 hr * 0.22, tilt - 0.5, Material{0.0, 0.0});

  const Vec freeShoulder = neck + down * (0.045 * h);
  const Vec freeElbow = freeShoulder + hanging(body + 40 + 15 * swing.speed) * (0.16 * h);
  const Vec freeWrist = freeElbow + hanging(body + 115 + 15 * swing.speed) * (0.14 * h);
  drawArm(canvas.newPart(), freeShoulder, freeElbow, freeWrist, 0);
}

std::string render() {
  std::string art;
  for (int f = 0; f < kFrames; ++f) {
    Canvas canvas(kCols, kRows);
    drawSkyline(canvas);
    drawHero(canvas, double(f) / kFrames);
    if (f > 0) art += "\f\n";
    for (const std::string& line : canvas.text()) art += line + "\n";
  }
  return art;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string art = render();
  if (argc > 1 && std::string(argv[1]) == "--check") {
    std::ifstream in(kArtFile, std::ios::binary);
    const std::string committed{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
    if (committed != art) {
      std::printf("%s differs from what tools/gen_spidyswing.cpp renders\n", kArtFile);
      return 1;
    }
    return 0;
  }
  std::ofstream(kArtFile, std::ios::binary) << art;
  return 0;
}
