// Renders frames/art/bnr.txt: two caped heroes running side by side, drawn as shaded
// silhouettes. Each figure is a skeleton posed from the run phase and dressed in ellipses,
// tapered limbs and polygons, rasterised with 4x8 samples per character cell.
// Run from the repository root; with --check it compares instead of writing.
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
constexpr int kCols = 400;
constexpr int kRows = 174;
constexpr int kFrames = 10;
const char* const kArtFile = "frames/art/bnr.txt";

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

Vec bezier(Vec a, Vec b, Vec c, Vec d, double t) {
  const double s = 1 - t;
  return a * (s * s * s) + b * (3 * s * s * t) + c * (3 * s * t * t) + d * (t * t * t);
}

// Appends a cubic curve to an outline, leaving out its first point.
void appendCurve(std::vector<Vec>& outline, Vec a, Vec b, Vec c, Vec d, int steps = 40) {
  for (int i = 1; i <= steps; ++i) outline.push_back(bezier(a, b, c, d, double(i) / steps));
}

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
// The run cycle.

// Samples a loop of evenly spaced keys at phase t in [0, 1) with a Catmull-Rom spline.
double loopSpline(const std::vector<double>& keys, double t) {
  const int n = int(keys.size());
  const double f = (t - std::floor(t)) * n;
  const int k = int(std::floor(f)) % n;
  const double u = f - std::floor(f);
  const double p0 = keys[(k + n - 1) % n], p1 = keys[k], p2 = keys[(k + 1) % n],
               p3 = keys[(k + 2) % n];
  return 0.5 * (2 * p1 + (-p0 + p2) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u +
                (-p0 + 3 * p1 - 3 * p2 + p3) * u * u * u);
}

// One leg through a stride, from the foot striking the ground at phase 0: the thigh's angle
// forward of straight down, and how far the knee bends the shin back.
const std::vector<double> kThighKeys = {24, 6, -14, -30, -22, 14, 48, 42};
const std::vector<double> kKneeKeys = {16, 34, 26, 34, 88, 112, 78, 30};
// How far the toes point down from square to the shin.
const std::vector<double> kAnkleKeys = {-4, -10, 4, 30, 38, 26, 12, 0};

struct Leg {
  Vec hip, knee, ankle, toe;
};
struct Arm {
  Vec shoulder, elbow, wrist, hand;
};

struct Skeleton {
  Vec hip, neck, head;
  double lean;  // degrees the torso tips forward
  Leg nearLeg, farLeg;
  Arm nearArm, farArm;
};

struct Build {
  double height;  // standing height in units, soles to crown
  double headShare;
  double lean;
  double armSwing;
};

Leg poseLeg(Vec hip, const Build& b, double phase) {
  const double thigh = loopSpline(kThighKeys, phase);
  const double knee = loopSpline(kKneeKeys, phase);
  const double ankle = loopSpline(kAnkleKeys, phase);
  Leg leg;
  leg.hip = hip;
  leg.knee = hip + hanging(thigh) * (0.25 * b.height);
  leg.ankle = leg.knee + hanging(thigh - knee) * (0.225 * b.height);
  leg.toe = leg.ankle + hanging(thigh - knee + 90 - ankle) * (0.105 * b.height);
  return leg;
}

Arm poseArm(Vec shoulder, const Build& b, double phase) {
  // The arm swings against the leg on its side: back while that thigh comes forward.
  const double thigh = loopSpline(kThighKeys, phase);
  const double swing = 8 - b.armSwing * (thigh - 9) / 39;
  const double elbow = 76 + 0.2 * swing;
  Arm arm;
  arm.shoulder = shoulder;
  arm.elbow = shoulder + hanging(swing) * (0.165 * b.height);
  arm.wrist = arm.elbow + hanging(swing + elbow) * (0.145 * b.height);
  arm.hand = arm.wrist + hanging(swing + elbow + 10) * (0.05 * b.height);
  return arm;
}

Skeleton pose(const Build& b, Vec base, double phase) {
  Skeleton s;
  s.lean = b.lean + 3 * std::sin(2 * kPi * (2 * phase - 0.1));
  // Pose with the hip at the origin, then lift the body so the lower foot meets the ground.
  const Leg nearLeg = poseLeg({0, 0}, b, phase), farLeg = poseLeg({0, 0}, b, phase + 0.5);
  auto lowest = [&](const Leg& leg) {
    return std::max({leg.ankle.y + 0.035 * b.height, leg.toe.y + 0.012 * b.height});
  };
  // Both feet leave the ground briefly after each push-off.
  const double flight = std::pow(std::max(0.0, std::cos(4 * kPi * (phase - 0.44))), 2);
  const double drop = std::max(lowest(nearLeg), lowest(farLeg)) + 0.02 * b.height * flight;
  s.hip = {base.x, base.y - drop};
  const Vec up = {std::sin(radians(s.lean)), -std::cos(radians(s.lean))};
  s.neck = s.hip + up * (0.30 * b.height);
  const Vec headUp = {std::sin(radians(s.lean * 0.5)), -std::cos(radians(s.lean * 0.5))};
  s.head = s.neck + headUp * (b.headShare * b.height * 0.62);
  s.nearLeg = poseLeg(s.hip, b, phase);
  s.farLeg = poseLeg(s.hip, b, phase + 0.5);
  const Vec shoulder = s.neck - up * (0.045 * b.height);
  s.nearArm = poseArm(shoulder, b, phase);
  s.farArm = poseArm(shoulder + Vec{-0.01 * b.height, -0.004 * b.height}, b, phase + 0.5);
  return s;
}

// ---------------------------------------------------------------------------------------------
// The figures.

struct Dress {
  Material suit, far, boot, glove, cape, skin, belt, eye;
};

void drawLeg(Canvas& canvas, int part, const Leg& leg, double h, const Material& cloth,
             const Material& boot) {
  canvas.limb(part, leg.hip, leg.knee, 0.062 * h, 0.044 * h, cloth);
  canvas.limb(part, leg.knee, leg.ankle, 0.043 * h, 0.03 * h, cloth);
  // The boot: a shaft over the lower shin and a foot with a heel.
  canvas.limb(part, lerp(leg.knee, leg.ankle, 0.55), leg.ankle, 0.038 * h, 0.034 * h, boot);
  canvas.limb(part, leg.ankle, leg.toe, 0.033 * h, 0.022 * h, boot);
}

void drawArm(Canvas& canvas, int part, const Arm& arm, double h, const Material& cloth,
             const Material& glove) {
  canvas.limb(part, arm.shoulder, arm.elbow, 0.04 * h, 0.032 * h, cloth);
  canvas.limb(part, arm.elbow, arm.wrist, 0.031 * h, 0.026 * h, cloth);
  canvas.limb(part, lerp(arm.elbow, arm.wrist, 0.45), arm.wrist, 0.033 * h, 0.028 * h, glove);
  canvas.limb(part, arm.wrist, arm.hand, 0.03 * h, 0.026 * h, glove);
}

// A cape streaming back from the shoulders in the wind of the run. A wave runs along it once
// per cycle; `points` cuts the trailing hem into scallops, or leaves it straight when zero.
void drawCape(Canvas& canvas, int part, const Skeleton& s, double h, double reach, double drop,
              int points, double phase, const Material& cloth) {
  const Vec up = {std::sin(radians(s.lean)), -std::cos(radians(s.lean))};
  const Vec back = perp(up) * -1.0;  // pointing behind the runner
  const Vec top = s.neck + back * (0.035 * h) + up * (0.01 * h);
  const Vec low = s.neck - up * (0.2 * h) + back * (0.07 * h);
  const double span = reach * h;
  // Where the cape's upper and lower edges would run without the wave.
  const Vec topDir = Vec{-std::cos(radians(18)), std::sin(radians(18))};
  const Vec lowDir = Vec{-std::cos(radians(33)), std::sin(radians(33))};
  auto wave = [&](double u, double lag) {
    return 0.055 * h * u * std::sin(2 * kPi * (1.25 * u - phase - lag));
  };
  auto edgePoint = [&](Vec start, Vec dir, double u, double lag) {
    const Vec normal = perp(dir);
    return start + dir * (span * u) + normal * wave(u, lag) + Vec{0, drop * h * u * u};
  };
  std::vector<Vec> outline;
  constexpr int kSteps = 60;
  for (int i = 0; i <= kSteps; ++i)
    outline.push_back(edgePoint(top, topDir, double(i) / kSteps, 0));
  const Vec tip = outline.back();
  const Vec hem = edgePoint(low, lowDir, 1.0, 0.08);
  if (points > 0) {
    // Scallops between the two corners: arcs bowing into the cape.
    for (int k = 0; k < points; ++k) {
      const Vec a = lerp(tip, hem, double(k) / points);
      const Vec b = lerp(tip, hem, double(k + 1) / points);
      const Vec inward = perp(b - a) * -0.55;
      appendCurve(outline, a, lerp(a, b, 0.3) + inward, lerp(a, b, 0.7) + inward, b, 16);
    }
  } else {
    outline.push_back(hem);
  }
  for (int i = kSteps; i >= 0; --i)
    outline.push_back(edgePoint(low, lowDir, double(i) / kSteps, 0.08));
  // Folds fan out from the neck; the wave shades one flank of every crest.
  const double topAngle = std::atan2(topDir.y, topDir.x), lowAngle = std::atan2(lowDir.y, lowDir.x);
  canvas.polygon(part, outline, [=](Vec p) {
    const Vec d = p - s.neck;
    const double across = (std::atan2(d.y, d.x) - topAngle) / (lowAngle - topAngle);
    const double along = std::min(length(d) / span, 1.2);
    const double fold = std::sin(2 * kPi * (3.5 * across + 0.4 * along));
    const double ripple = std::cos(2 * kPi * (1.25 * along - phase));
    return std::clamp(cloth.ink + cloth.relief * (0.6 * fold + 0.5 * ripple * along), 0.0, 1.0);
  });
}

void drawTorso(Canvas& canvas, int part, const Skeleton& s, double h, double chest, double waist,
               const Material& cloth) {
  const Vec up = {std::sin(radians(s.lean)), -std::cos(radians(s.lean))};
  const Vec chestCentre = s.neck - up * (0.1 * h);
  canvas.limb(part, s.hip, chestCentre, waist * h, chest * h, cloth);
  canvas.limb(part, chestCentre, s.neck - up * (0.035 * h), chest * h, chest * 0.8 * h, cloth);
  canvas.limb(part, s.neck - up * (0.03 * h), s.head, 0.034 * h, 0.034 * h, cloth);
}

void drawBelt(Canvas& canvas, int part, const Skeleton& s, double h, double waist,
              const Material& belt) {
  const Vec up = {std::sin(radians(s.lean)), -std::cos(radians(s.lean))};
  const Vec side = perp(up);
  const Vec centre = s.hip + up * (0.06 * h);
  const double half = 0.018 * h, reach = waist * 1.15 * h;
  canvas.paint(
      part, centre - Vec{reach, reach}, centre + Vec{reach, reach},
      [=](Vec p) {
        const Vec d = p - centre;
        return std::abs(dot(d, up)) <= half && std::abs(dot(d, side)) <= reach * 0.93;
      },
      [=](Vec p) {
        const double across = dot(p - centre, side) / reach;
        return inkOf(belt, across, 0, std::sqrt(std::max(0.0, 1 - across * across)));
      });
}

const Dress kTallDress = {
    {0.80, 0.30},  // suit
    {0.58, 0.25},  // far limbs
    {0.92, 0.15},  // boots
    {0.90, 0.15},  // gloves
    {0.74, 0.22},  // cape
    {0.12, 0.18},  // skin
    {0.30, 0.25},  // belt
    {0.0, 0.0},    // eye
};

const Dress kSmallDress = {
    {0.46, 0.30},  // tunic
    {0.50, 0.25},  // far limbs
    {0.88, 0.15},  // boots
    {0.84, 0.15},  // gloves
    {0.36, 0.22},  // cape
    {0.12, 0.18},  // skin
    {0.22, 0.25},  // belt
    {0.0, 0.0},    // eye
};

// The tall hero: a cowl with pointed ears, a half mask over the eyes, a scalloped cape.
void drawTallHero(Canvas& canvas, Vec base, double phase) {
  const Build b{300, 0.125, 14, 44};
  const double h = b.height;
  const Dress& d = kTallDress;
  const Skeleton s = pose(b, base, phase);
  drawCape(canvas, canvas.newPart(), s, h, 0.57, 0.08, 4, phase, d.cape);
  const int farLeg = canvas.newPart();
  drawLeg(canvas, farLeg, s.farLeg, h, d.far, Material{d.boot.ink - 0.2, d.boot.relief});
  const int farArm = canvas.newPart();
  drawArm(canvas, farArm, s.farArm, h, d.far, Material{d.glove.ink - 0.2, d.glove.relief});
  const int body = canvas.newPart();
  drawTorso(canvas, body, s, h, 0.1, 0.075, d.suit);
  drawBelt(canvas, canvas.newPart(), s, h, 0.075, d.belt);
  drawLeg(canvas, canvas.newPart(), s.nearLeg, h, d.suit, d.boot);

  // Head: the cowl, two ears, the bare jaw below the mask line, and a narrow eye.
  const int head = canvas.newPart();
  const double tilt = radians(s.lean * 0.5);
  const Vec up = {std::sin(tilt), -std::cos(tilt)};
  const Vec face = perp(up);
  const double hr = 0.5 * b.headShare * h;
  canvas.ellipse(head, s.head, hr * 0.86, hr, tilt, d.suit);
  for (double side : {-1.0, 1.0}) {
    const Vec root = s.head + up * (hr * 0.6) + face * (side * hr * 0.32 - hr * 0.12);
    const std::vector<Vec> ear = {root - face * (hr * 0.26),
                                  root + up * (hr * 0.85) + face * (hr * 0.05),
                                  root + face * (hr * 0.22)};
    canvas.polygon(head, ear, [=](Vec) { return d.suit.ink; });
  }
  const Vec jaw = s.head + face * (hr * 0.3) + up * (-hr * 0.35);
  const int skin = canvas.newPart();
  canvas.ellipse(skin, jaw, hr * 0.62, hr * 0.62, tilt, d.skin, [=](Vec p) {
    const Vec q = p - s.head;
    return dot(q, up) < -hr * 0.12 + dot(q, face) * 0.35 && dot(q, face) > -hr * 0.2 &&
           dot(q, q) < hr * hr * 0.95;
  });
  const Vec eye = s.head + face * (hr * 0.5) + up * (hr * 0.12);
  canvas.ellipse(canvas.newPart(), eye, hr * 0.22, hr * 0.07, tilt - 0.15, d.eye);

  drawArm(canvas, canvas.newPart(), s.nearArm, h, d.suit, d.glove);
}

// The small hero: spiky hair, a domino mask, a tunic and a short plain cape.
void drawSmallHero(Canvas& canvas, Vec base, double phase) {
  const Build b{214, 0.155, 12, 40};
  const double h = b.height;
  const Dress& d = kSmallDress;
  const Skeleton s = pose(b, base, phase);
  drawCape(canvas, canvas.newPart(), s, h, 0.5, 0.14, 0, phase + 0.2, d.cape);
  const Material tights{0.72, 0.25};
  drawLeg(canvas, canvas.newPart(), s.farLeg, h, Material{tights.ink - 0.2, tights.relief},
          Material{d.boot.ink - 0.2, d.boot.relief});
  drawArm(canvas, canvas.newPart(), s.farArm, h, Material{d.skin.ink + 0.1, d.skin.relief},
          Material{d.glove.ink - 0.2, d.glove.relief});
  drawTorso(canvas, canvas.newPart(), s, h, 0.085, 0.07, d.suit);
  drawBelt(canvas, canvas.newPart(), s, h, 0.07, d.belt);
  drawLeg(canvas, canvas.newPart(), s.nearLeg, h, tights, d.boot);

  const double tilt = radians(s.lean * 0.5);
  const Vec up = {std::sin(tilt), -std::cos(tilt)};
  const Vec face = perp(up);
  const double hr = 0.5 * b.headShare * h;
  const int head = canvas.newPart();
  canvas.ellipse(head, s.head, hr * 0.86, hr, tilt, d.skin);
  // Hair over the crown and the back of the head, swept back into spikes by the wind.
  const int hair = canvas.newPart();
  auto around = [&](double degrees, double reach) {
    const double a = radians(degrees);  // 0 faces forward, 90 is straight up
    return s.head + (face * (std::cos(a) * 0.86) + up * std::sin(a)) * (hr * reach);
  };
  std::vector<Vec> locks = {around(25, 0.92), around(55, 1.12), around(85, 1.16)};
  for (int k = 0; k < 4; ++k) {
    const double a = 105 + 28 * k;
    locks.push_back(around(a, 1.08) - face * (hr * 0.55) + up * (hr * (0.3 - 0.12 * k)));
    locks.push_back(around(a + 12, 1.0));
  }
  locks.push_back(around(215, 0.98));
  locks.push_back(around(200, 0.5));
  locks.push_back(around(95, 0.45));
  canvas.polygon(hair, locks, [=](Vec p) {
    const Vec q = (p - s.head) * (1 / (1.4 * hr));
    return inkOf(Material{0.84, 0.25}, q.x, q.y, std::sqrt(std::max(0.0, 1 - dot(q, q))));
  });
  const int mask = canvas.newPart();
  const Vec brow = s.head + face * (hr * 0.42) + up * (hr * 0.1);
  canvas.ellipse(mask, brow, hr * 0.52, hr * 0.27, tilt, Material{0.9, 0.1},
                 [=](Vec p) { return dot(p - s.head, face) < hr * 0.84; });
  canvas.ellipse(canvas.newPart(), brow + face * (hr * 0.16), hr * 0.2, hr * 0.11, tilt - 0.1,
                 d.eye);

  drawArm(canvas, canvas.newPart(), s.nearArm, h, Material{d.skin.ink + 0.05, d.skin.relief},
          d.glove);
}

// ---------------------------------------------------------------------------------------------

constexpr double kGround = 332;

void drawBackground(Canvas& canvas) {
  // A full moon high on the right, with a few faint seas.
  const Vec moon{352, 58};
  canvas.ellipse(canvas.newPart(), moon, 36, 36, 0, Material{0.08, 0.1});
  canvas.ellipse(canvas.newPart(), moon + Vec{-10, -8}, 9, 7, 0.3, Material{0.22, 0.05});
  canvas.ellipse(canvas.newPart(), moon + Vec{12, 10}, 7, 5, -0.4, Material{0.22, 0.05});
  canvas.ellipse(canvas.newPart(), moon + Vec{-4, 18}, 5, 4, 0, Material{0.22, 0.05});
  // The pavement, its joints running toward a vanishing point far up the street, then the
  // kerb and the road.
  constexpr double kKerb = kGround + 10, kBottom = 2.0 * kRows + 1;
  const int pavement = canvas.newPart();
  canvas.polygon(pavement, {{-1, kGround}, {kCols + 1, kGround}, {kCols + 1, kKerb}, {-1, kKerb}},
                 [](Vec) { return 0.0; });
  for (double x = -40; x < kCols + 40; x += 46) {
    canvas.line(pavement, {x, kGround}, {x + (x - kCols / 2.0) * (kKerb - kGround) / 180, kKerb});
  }
  canvas.polygon(canvas.newPart(),
                 {{-1, kKerb}, {kCols + 1, kKerb}, {kCols + 1, kBottom}, {-1, kBottom}},
                 [](Vec) { return 0.0; });
  // Dashes down the middle of the road.
  for (double x = 6; x < kCols; x += 40)
    canvas.line(canvas.parts(), {x, kKerb + 3.5}, {x + 22, kKerb + 3.5});
}

std::string render() {
  std::string art;
  for (int f = 0; f < kFrames; ++f) {
    const double phase = double(f) / kFrames;
    Canvas canvas(kCols, kRows);
    drawBackground(canvas);
    drawTallHero(canvas, {176, kGround}, phase);
    drawSmallHero(canvas, {316, kGround}, phase + 0.3);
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
      std::printf("%s differs from what tools/gen_bnr.cpp renders\n", kArtFile);
      return 1;
    }
    return 0;
  }
  std::ofstream(kArtFile, std::ios::binary) << art;
  return 0;
}
