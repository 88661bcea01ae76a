// Renders frames/art/coin.txt: a coin with a five-pointed star spinning on a table. The face is
// lit in light characters and carries a small glint, the star and the milled edge fill with one
// steady character each, and the outline, the rim and the star are drawn over them as lines.
// Run from the repository root; with --check it compares instead of writing.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "artfile.hpp"
#include "raster.hpp"

namespace {

using raster::pi;
using raster::Vec;

constexpr int cols = 50;
constexpr int rows = 32;
constexpr int floorRow = 28;
// A star on both faces and symmetric about the vertical axis: half a turn is a whole cycle.
const char* const artFile = "frames/art/coin.txt";

// Picture coordinates in cells: x counts columns, y rows downwards.
constexpr double radius = 24;           // in columns; half as many rows
constexpr double halfThickness = 0.07;  // of the radius
constexpr double rimInner = 0.85;
constexpr double starOuter = 0.62, starInner = 0.25;
const Vec centre{24.5, floorRow - radius / 2};  // standing on the table
constexpr double minimumEdge = 1.2;             // columns the edge must show to be drawn
// Squeezed narrower than this share of its width, the star would break into scattered marks.
constexpr double smallestStar = 0.3;

// The turns of the seven frames, in radians about the vertical axis, 0 face-on. The width
// changes by about the same each frame, so the spin neither stalls nor jumps: three steps from
// face-on to edge-on on the front, four from edge-on round to face-on on the back.
std::vector<double> turns() {
  std::vector<double> result;
  for (int k = 0; k < 3; ++k) result.push_back(std::acos(1 - k / 3.0));
  for (int k = 0; k < 4; ++k) result.push_back(std::acos(-k / 4.0));
  return result;
}

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 normalized(Vec3 a) { return a * (1 / std::sqrt(dot(a, a))); }

// The eye looks along +z; the light comes from the upper right, in front.
const Vec3 light = normalized({0.8, 1.2, -1});
const Vec3 halfway = normalized(light + Vec3{0, 0, -1});

// A point of the face, u across and v up in radii, where the turned coin shows it.
struct Face {
  double turn;  // radians about the vertical axis, 0 face-on
  double across() const { return std::abs(std::cos(turn)); }
  // The face toward the eye lies half the thickness nearer, so it shifts as the coin turns.
  double shift() const {
    return (std::cos(turn) >= 0 ? -1 : 1) * halfThickness * radius * std::sin(turn);
  }
  Vec at(double u, double v) const {
    return {centre.x + shift() + radius * across() * u, centre.y - radius / 2 * v};
  }
  // A direction given on the face toward the eye (u across, v up, w out of it), in the world.
  Vec3 world(Vec3 d) const {
    const double side = std::cos(turn) >= 0 ? 1 : -1;
    const Vec3 across = Vec3{std::cos(turn), 0, -std::sin(turn)} * side;
    const Vec3 out = Vec3{-std::sin(turn), 0, -std::cos(turn)} * side;
    return across * d.x + Vec3{0, 1, 0} * d.y + out * d.z;
  }
};

// A five-pointed star, one point up, in face coordinates.
std::vector<Vec> star() {
  std::vector<Vec> corners;
  for (int k = 0; k < 10; ++k) {
    const double angle = pi / 2 + k * pi / 5, r = k % 2 ? starInner : starOuter;
    corners.push_back({r * std::cos(angle), r * std::sin(angle)});
  }
  return corners;
}

bool insidePolygon(const std::vector<Vec>& outline, Vec p) {
  bool inside = false;
  for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const Vec a = outline[i], b = outline[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x))
      inside = !inside;
  }
  return inside;
}

enum Material { none, edge, field, rim, starFill, materials };

// What the picture shows at a point, and how brightly it is lit there (0 to 1).
struct Look {
  Material material = none;
  double light = 0;
};

double lambert(Vec3 normal) { return std::max(0.0, dot(normalized(normal), light)); }

// The face is domed a little, so the glint of the light slides across it as it turns.
double fieldLight(const Face& face, Vec q) {
  constexpr double dome = 1.2;
  const Vec3 normal = face.world(normalized({dome * q.x, dome * q.y, 1}));
  const double glint = std::pow(std::max(0.0, dot(normal, halfway)), 60);
  return 0.6 * lambert(normal) + glint;
}

Look lookAt(const Face& face, Vec p) {
  const double v = (centre.y - p.y) / (radius / 2);
  if (std::abs(v) > 1) return {};
  const double width = std::sqrt(1 - v * v) * radius * face.across();
  const double side = std::abs(face.shift());
  if (std::abs(p.x - centre.x) > width + side) return {};
  if (face.across() > 1e-6) {
    const double u = (p.x - centre.x - face.shift()) / (radius * face.across());
    if (u * u + v * v <= 1) {
      static const std::vector<Vec> shape = star();
      const Vec q{u, v};
      if (u * u + v * v >= rimInner * rimInner) return {rim, 0};
      if (face.across() >= smallestStar && insidePolygon(shape, q)) return {starFill, 0};
      return {field, fieldLight(face, q)};
    }
  }
  // An edge thinner than a cell's width is left to the outline.
  return side > minimumEdge ? Look{edge, 0} : Look{};
}

// Steady characters where a change would come and go at the sides of the coin about four
// times a second: the edge, the rim and the face stay under the ink a flash would need. The
// face brightens a step toward the light and carries the glint, a spot small enough to move;
// the star takes a middling ink, which shows it without flashing as it grows and shrinks.
constexpr std::string_view fieldRamp = ".-:", glintRamp = "=*#";

char charOf(Material material, double light) {
  auto pick = [](std::string_view ramp, double level) {
    const int n = int(ramp.size());
    return ramp[std::clamp(int(level * n), 0, n - 1)];
  };
  switch (material) {
    case edge:
      return ':';
    case rim:
      return '~';
    case field:
      return light > 0.7 ? pick(glintRamp, (light - 0.7) / 0.5) : pick(fieldRamp, light / 0.55);
    case starFill:
      return 'x';
    default:
      return ' ';
  }
}

class Picture {
 public:
  Picture() : lines_(rows, std::string(cols, ' ')) {}

  void put(int x, int y, char ch) {
    if (x >= 0 && y >= 0 && x < cols && y < rows) lines_[y][x] = ch;
  }

  // A straight line: a run of '_' where it is shallow, else one '|', '/' or '\' a row. An
  // underscore sits at the bottom of its cell, so it goes in the row whose bottom is nearest.
  void line(Vec a, Vec b) {
    const double perRow = std::abs(b.y - a.y) > 1e-9 ? (b.x - a.x) / (b.y - a.y) : 1e9;
    if (std::abs(perRow) > 1.6) {
      if (a.x > b.x) std::swap(a, b);
      for (int x = int(std::ceil(a.x - 0.5)); x + 0.5 < b.x; ++x) {
        const double y = a.y + (b.y - a.y) * (x + 0.5 - a.x) / (b.x - a.x);
        put(x, int(std::lround(y)) - 1, '_');
      }
      return;
    }
    if (a.y > b.y) std::swap(a, b);
    const char mark = std::abs(perRow) < 0.35 ? '|' : perRow > 0 ? '\\' : '/';
    for (int y = int(std::ceil(a.y - 0.5)); y + 0.5 < b.y; ++y) {
      put(int(std::floor(a.x + perRow * (y + 0.5 - a.y))), y, mark);
    }
  }

  void polyline(const std::vector<Vec>& points) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) line(points[i], points[i + 1]);
  }

  std::vector<std::string> text() const {
    std::vector<std::string> out = lines_;
    for (std::string& line : out) line.erase(line.find_last_not_of(' ') + 1);
    return out;
  }

 private:
  std::vector<std::string> lines_;
};

// Half an ellipse of the face from top to bottom, on the side `side` (1 right, -1 left).
std::vector<Vec> halfRing(const Face& face, double r, int side) {
  std::vector<Vec> points;
  constexpr int steps = 48;
  for (int k = 0; k <= steps; ++k) {
    const double angle = pi / 2 - side * pi * k / steps;
    points.push_back(face.at(r * std::cos(angle), r * std::sin(angle)));
  }
  return points;
}

std::vector<std::string> frame(double turn) {
  const Face face{turn};
  Picture picture;
  // Fill each cell with what covers most of it, sampled 4 x 8 times, lit as lit there on average.
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      int count[materials] = {};
      double light[materials] = {};
      for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 4; ++i) {
          const Look look = lookAt(face, {x + (i + 0.5) / 4, y + (j + 0.5) / 8});
          ++count[look.material];
          light[look.material] += look.light;
        }
      }
      int best = none;
      for (int m = edge; m < materials; ++m) {
        if (count[m] > count[best]) best = m;
      }
      picture.put(x, y, charOf(Material(best), light[best] / std::max(1, count[best])));
    }
  }
  // The outline: the near face's on the side it stands out to, the far face's on the other
  // with the edge between them, and the near face's other half where it meets the edge.
  const double shift = face.shift();
  const int near = shift < 0 ? -1 : 1;
  const Face far{-face.turn};
  picture.polyline(halfRing(face, 1, near));
  picture.polyline(halfRing(face, 1, -near));
  if (std::abs(shift) > minimumEdge) {
    picture.polyline(halfRing(far, 1, -near));
    picture.line(face.at(0, 1), far.at(0, 1));
    picture.line(face.at(0, -1), far.at(0, -1));
  }
  // Squeezed narrower, the star's outline would crowd its few cells: its fill alone shows it.
  if (face.across() > 0.4) {
    std::vector<Vec> outline;
    for (const Vec& corner : star()) outline.push_back(face.at(corner.x, corner.y));
    outline.push_back(outline.front());
    picture.polyline(outline);
  }
  std::vector<std::string> lines = picture.text();
  // The table it spins on: as wide as the coin face-on, so no frame narrows.
  lines[floorRow] = std::string(cols, '_');
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  std::string art;
  for (const double turn : turns()) {
    if (!art.empty()) art += "\f\n";
    for (const std::string& line : frame(turn)) art += line + "\n";
  }
  return writeOrCheck(argc, argv, artFile, art);
}
