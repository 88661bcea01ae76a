// Renders frames/art/coin.txt: a coin with a five-pointed star spinning on its edge on a table.
// The face is lit in light characters and carries a small glint, the star, the rim and the
// milled edge fill with one steady character each, and the outline is drawn over them in lines.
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
constexpr int frameCount = 7;
// The table's underscores lie along the bottom of this row, and the coin stands on them.
constexpr int tableRow = 26;
const char* const artFile = "frames/art/coin.txt";

// Picture coordinates in cells: x counts columns, y rows downwards.
constexpr double radius = 24;            // in columns; half as many rows
constexpr double halfThickness = 0.085;  // of the radius
constexpr double rimInner = 0.85;
// A plump star, so its arms stay a few cells thick at this size.
constexpr double starOuter = 0.64, starInner = 0.3;
const Vec centre{24.5, tableRow + 1 - radius / 2};
constexpr double minimumEdge = 0.8;  // columns the edge must show to be drawn
// Squeezed narrower than this share of its width, the star would break into scattered marks.
constexpr double smallestStar = 0.3;

// The turn of frame k, in radians about the vertical axis, 0 face-on. A star on both faces,
// symmetric about the upright: half a turn brings the coin back to itself, so the frames share
// half a turn evenly, as a spin does. They sit half
// a step off face-on: frame 3 shows the coin edge-on, and the seam passes face-on between the
// last frame and the first.
double turnOf(int k) { return pi / 2 + (k - 3) * pi / frameCount; }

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
  const double glint = std::pow(std::max(0.0, dot(normal, halfway)), 250);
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
      if (face.across() >= smallestStar && insidePolygon(shape, q))
        return {starFill, fieldLight(face, q)};
      return {field, fieldLight(face, q)};
    }
  }
  // An edge thinner than a cell's width is left to the outline. Near the top and bottom, where
  // the edge runs shallow and shows less than a row and a half, it is drawn as the rim it
  // curls over from: there its own fill would break into scattered dots.
  if (side <= minimumEdge) return {};
  const double rowsThick = 2 * side * (radius / 2) * std::sqrt(1 - v * v) /
                           std::max(1e-9, radius * face.across() * std::abs(v));
  return {rowsThick < 1.5 ? rim : edge, 0};
}

// Steady characters where a change would come and go at the sides of the coin about four
// times a second: the edge, the rim and the face stay under the ink a flash would need. The
// face brightens a step toward the light and carries the glint, a spot small enough to move;
// the star takes a middling ink, which shows it without flashing as it grows and shrinks, and
// the glint passes over it too.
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
      return light > 0.8 ? '#' : 'x';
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
  // With `steepOnly`, the shallow stretches are left out.
  void line(Vec a, Vec b, bool steepOnly = false) {
    const double perRow = std::abs(b.y - a.y) > 1e-9 ? (b.x - a.x) / (b.y - a.y) : 1e9;
    if (std::abs(perRow) > 1.6) {
      if (steepOnly) return;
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

  void polyline(const std::vector<Vec>& points, bool steepOnly = false) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) line(points[i], points[i + 1], steepOnly);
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

// Where the outline steps from underscores to slopes, a row can end in fill with no line
// beside it: the fill's last cell takes the line instead.
void closeSides(std::vector<std::string>& lines) {
  auto isLine = [](char ch) {
    return std::string_view("_/\\|").find(ch) != std::string_view::npos;
  };
  for (int y = 0; y < rows; ++y) {
    std::string& line = lines[y];
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::size_t last = line.find_last_not_of(' ');
    const bool upper = y + 0.5 < centre.y;
    if (!isLine(line[first])) line[first] = upper ? '/' : '\\';
    if (!isLine(line[last])) line[last] = upper ? '\\' : '/';
  }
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
  // with the edge between them, and the near face's other half where it meets the edge; that
  // one only where it runs steep, since at the top and bottom it would crowd the outline.
  const double shift = face.shift();
  const int near = shift < 0 ? -1 : 1;
  const Face far{-face.turn};
  const bool showsEdge = std::abs(shift) > minimumEdge;
  picture.polyline(halfRing(face, 1, near));
  picture.polyline(halfRing(face, 1, -near), showsEdge);
  if (showsEdge) {
    picture.polyline(halfRing(far, 1, -near));
    picture.line(face.at(0, 1), far.at(0, 1));
    picture.line(face.at(0, -1), far.at(0, -1));
  }
  std::vector<std::string> lines = picture.text();
  closeSides(lines);
  // The table it spins on, under its foot: as wide as the canvas, so no frame narrows.
  lines[tableRow].resize(cols, ' ');
  for (char& ch : lines[tableRow]) ch = ch == ' ' ? '_' : ch;
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  std::string art;
  for (int k = 0; k < frameCount; ++k) {
    if (k) art += "\f\n";
    for (const std::string& line : frame(turnOf(k))) art += line + "\n";
  }
  return writeOrCheck(argc, argv, artFile, art);
}
