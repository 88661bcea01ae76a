// Renders frames/art/coin.txt: a coin with a five-pointed star spinning on its edge on a table.
// The face, the star, the rim and the milled edge fill with one steady character each, a sheen
// slides across the face as it turns, and the outlines of the coin and the star are drawn over
// the fills in lines. Run from the repository root; with --check it compares instead of writing.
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
constexpr double radius = 23;            // in columns; half as many rows
constexpr double halfThickness = 0.085;  // of the radius
constexpr double rimInner = 0.85;
constexpr double starOuter = 0.68, starInner = 0.28;
// Midway across the canvas, so the coin turned one way is the mirror of the coin turned the
// other, cell for cell.
const Vec centre{cols / 2.0, tableRow + 1 - radius / 2};
constexpr double minimumEdge = 0.8;  // columns the edge must show to be drawn
// Squeezed narrower than this share of its width, the star would break into scattered marks.
constexpr double smallestStar = 0.4;

// The turn of frame k, in radians about the vertical axis, 0 face-on. Both faces carry the
// star, so half a turn brings the coin back to itself and the frames share half a turn evenly,
// as a spin does. They start a quarter step past face-on: placed evenly about face-on, or about
// edge-on, two frames would show the coin as wide as each other, and it would seem to stop.
double turnOf(int k) { return (k + 0.25) * pi / frameCount; }

// The sheen: a slanted band of light that crosses the face once a half turn, the way the light
// of a window slides over a metal disc as it turns, so no two frames light the face alike. It
// runs from one rim to the other while the face turns this far either side of face-on, and is
// off the face while the coin is edge-on.
constexpr double sheenSweep = 55 * pi / 180;
constexpr double sheenLean = 0.45;                    // across the face for every radius up it
constexpr double sheenCore = 0.07, sheenSoft = 0.17;  // half widths, in radii across

// 0 off the sheen, 1 in its soft edge, 2 in its core.
int sheenAt(double turn, double u, double v) {
  const double faceOnBy = std::remainder(turn, pi);  // the turn of the face toward the eye
  const double away = std::abs(u - sheenLean * v + faceOnBy / sheenSweep);
  return away < sheenCore ? 2 : away < sheenSoft ? 1 : 0;
}

// A point of the face, u across and v up in radii, where the turned coin shows it.
class Face {
 public:
  explicit Face(double turn)
      : turn(turn),
        across_(std::abs(std::cos(turn))),
        // The face toward the eye lies half the thickness nearer, so it shifts as the coin turns.
        shift_((std::cos(turn) >= 0 ? -1 : 1) * halfThickness * radius * std::sin(turn)) {
    // Where the edge is too thin to draw, the face stands for the whole coin: as wide as both
    // faces together and centred, so the coin does not step aside as the edge comes and goes.
    if (std::abs(shift_) <= minimumEdge) {
      across_ += std::abs(shift_) / radius;
      shift_ = 0;
    }
  }

  double across() const { return across_; }
  double shift() const { return shift_; }
  Vec at(double u, double v) const {
    return {centre.x + shift_ + radius * across_ * u, centre.y - radius / 2 * v};
  }

  const double turn;  // radians about the vertical axis, 0 face-on

 private:
  double across_, shift_;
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

// What the picture shows at a point, and how much of the sheen falls there.
struct Look {
  Material material = none;
  int sheen = 0;
};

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
      if (u * u + v * v >= rimInner * rimInner) return {rim, 0};
      if (face.across() >= smallestStar && insidePolygon(shape, {u, v})) return {starFill, 0};
      return {field, sheenAt(face.turn, u, v)};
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

// One steady character for each part, none much brighter than the face, so nothing large
// flashes as the coin turns; the sheen brightens the face a step as it slides across.
char charOf(Material material, int sheen) {
  switch (material) {
    case edge:
      return ':';
    case rim:
      return '~';
    case field:
      return ":;*"[sheen];
    case starFill:
      return '+';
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

  // Like line, but a slope between one mark a row and a run of underscores is drawn as a
  // staircase: in each row a '/' or '\' where the line enters it, then underscores along the
  // row's bottom to where it leaves. Steep and flat stretches are drawn as line draws them.
  void stairs(Vec a, Vec b) {
    if (a.y > b.y) std::swap(a, b);
    const double perRow = std::abs(b.y - a.y) > 1e-9 ? (b.x - a.x) / (b.y - a.y) : 1e9;
    if (std::abs(perRow) <= 1.6 || std::abs(perRow) > 4.5) return line(a, b);
    for (int y = int(std::lround(a.y)); y < int(std::lround(b.y)); ++y) {
      const int enter = int(std::lround(a.x + perRow * (y - a.y)));
      const int leave = int(std::lround(a.x + perRow * (y + 1 - a.y)));
      if (perRow > 0) {
        put(enter, y, '\\');
        for (int x = enter + 1; x < leave; ++x) put(x, y, '_');
      } else {
        put(enter - 1, y, '/');
        for (int x = leave; x < enter - 1; ++x) put(x, y, '_');
      }
    }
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

void fill(Picture& picture, const Face& face) {
  // Each cell shows what covers most of it, sampled 4 x 8 times, and the sheen most of that has.
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      int count[materials] = {}, sheen[materials] = {};
      for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 4; ++i) {
          const Look look = lookAt(face, {x + (i + 0.5) / 4, y + (j + 0.5) / 8});
          ++count[look.material];
          sheen[look.material] += look.sheen;
        }
      }
      int best = none;
      for (int m = edge; m < materials; ++m) {
        if (count[m] > count[best]) best = m;
      }
      const int level = int(std::lround(double(sheen[best]) / std::max(1, count[best])));
      picture.put(x, y, charOf(Material(best), level));
    }
  }
}

// The star's outline, where the star is drawn at all.
void outlineStar(Picture& picture, const Face& face) {
  if (face.across() < smallestStar) return;
  const std::vector<Vec> corners = star();
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Vec a = corners[i], b = corners[(i + 1) % corners.size()];
    picture.stairs(face.at(a.x, a.y), face.at(b.x, b.y));
  }
}

// The coin's outline: the near face's on the side it stands out to, the far face's on the
// other with the edge between them, and the near face's other half where it meets the edge;
// that one only where it runs steep, since at the top and bottom it would crowd the outline.
void outlineCoin(Picture& picture, const Face& face) {
  const double shift = face.shift();
  const int near = shift < 0 ? -1 : 1;
  const Face far(-face.turn);
  const bool showsEdge = std::abs(shift) > minimumEdge;
  picture.polyline(halfRing(face, 1, near));
  picture.polyline(halfRing(face, 1, -near), showsEdge);
  if (showsEdge) {
    picture.polyline(halfRing(far, 1, -near));
    picture.line(face.at(0, 1), far.at(0, 1));
    picture.line(face.at(0, -1), far.at(0, -1));
  }
}

std::vector<std::string> frame(double turn) {
  const Face face(turn);
  Picture picture;
  fill(picture, face);
  outlineStar(picture, face);
  outlineCoin(picture, face);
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
