// Renders frames/art/coin.txt: a coin with a five-pointed star spinning on its edge on a table.
// The face, the star, the rim and the milled edge fill with one steady character each, a sheen
// slides across the face as it turns, and the coin's outline is drawn over the fills in lines.
// The star is solid and unlined, so however squeezed it keeps its shape. Run from the repository
// root; with --check it compares instead of writing.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "raster.hpp"
#include "write_or_check.hpp"

namespace {

using raster::pi;
using raster::Vec;

constexpr int cols = 50;
constexpr int rows = 32;
constexpr int frameCount = 7;
// The table's line runs along the bottom of this row, and the coin stands on it.
constexpr int tableRow = 27;
const char* const artFile = "frames/art/coin.txt";

// Picture coordinates in cells: x counts columns, y rows downwards.
constexpr double radius = 22.9;          // in columns; half as many rows
constexpr double halfThickness = 0.085;  // of the radius
constexpr double rimInner = 0.85;
constexpr double starOuter = 0.74, starInner = 0.31;
// Midway across the canvas, so the coin turned one way is the mirror of the coin turned the
// other, cell for cell; its lowest point touches the table's line.
const Vec centre{cols / 2.0, tableRow + 1 - radius / 2};
constexpr double thinnestEdge = 1.5;  // columns the edge must show to be drawn
// Squeezed narrower than this share of its width, the star would shrink to a stripe.
constexpr double smallestStar = 0.25;

// The turn of frame k, in radians about the vertical axis, 0 face-on. Both faces carry the
// star, so half a turn brings the coin back to itself, and the frames share it evenly, as a
// spin does. Started a little past face-on, no two neighbouring frames, the seam's included,
// show the coin equally wide, so the spin never seems to pause: near face-on the width barely
// changes, so a quarter step would leave the frames either side of it the same width in cells.
double turnOf(int k) { return (k + 0.15) * pi / frameCount; }

// The sheen: a slanted band of light that crosses the face once a half turn, the way the light
// of a window slides over a metal disc as it turns, so no two frames light the face alike. It
// runs from one rim to the other while the face turns this far either side of face-on: across
// the whole half turn, so it moves the same step every frame and leaves the face only edge-on.
constexpr double sheenSweep = pi / 2;
constexpr double sheenLean = 0.45;       // across the face for every radius up it
constexpr double sheenHalfWidth = 0.17;  // in radii across

// 1 on the sheen, else 0.
int sheenAt(double turn, double u, double v) {
  const double faceOnBy = std::remainder(turn, pi);  // the turn of the face toward the eye
  return std::abs(u - sheenLean * v + faceOnBy / sheenSweep) < sheenHalfWidth;
}

// The coin at one turn: the face toward the eye, squeezed across, and beside it the milled
// edge, as wide as the thickness shows, out to the outline of the face turned away.
class View {
 public:
  explicit View(double turn)
      : turn(turn),
        across_(std::abs(std::cos(turn))),
        // The face toward the eye lies half the thickness nearer, so it shifts as the coin turns.
        shift_((std::cos(turn) >= 0 ? -1 : 1) * halfThickness * radius * std::sin(turn)) {
    // Where the edge is too thin to draw, the face stands for the whole coin: as wide as both
    // faces together and centred, so the coin does not step aside as the edge comes and goes.
    if (!showsEdge()) {
      across_ += std::abs(shift_) / radius;
      shift_ = 0;
    }
  }

  bool showsEdge() const { return 2 * std::abs(shift_) >= thinnestEdge; }
  double across() const { return across_; }
  double shift() const { return shift_; }
  // The side the edge shows on: 1 right, -1 left.
  int edgeSide() const { return shift_ < 0 ? 1 : -1; }

  // A point of the near face (or with `far`, of the face turned away), u across and v up in
  // radii.
  Vec at(double u, double v, bool far = false) const {
    return {centre.x + (far ? -shift_ : shift_) + radius * across_ * u, centre.y - radius / 2 * v};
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

Look lookAt(const View& view, Vec p) {
  const double v = (centre.y - p.y) / (radius / 2);
  if (std::abs(v) > 1) return {};
  const double halfWidth = std::sqrt(1 - v * v) * radius * view.across();
  if (std::abs(p.x - centre.x) > halfWidth + std::abs(view.shift())) return {};
  const double u = (p.x - centre.x - view.shift()) / std::max(1e-9, radius * view.across());
  if (u * u + v * v > 1) return {edge, 0};
  static const std::vector<Vec> shape = star();
  if (u * u + v * v >= rimInner * rimInner) return {rim, 0};
  if (view.across() >= smallestStar && insidePolygon(shape, {u, v})) return {starFill, 0};
  return {field, sheenAt(view.turn, u, v)};
}

// One steady character for each part. The star is the face's fill with twice the ink, so it
// stands out however narrow it is, yet no cell steps so far in brightness that the star
// narrowing reads as a flash; the sheen is a smaller step still.
char charOf(Material material, int sheen) {
  switch (material) {
    case edge:
      return ':';
    case rim:
      return '~';
    case field:
      return ":;"[sheen];
    case starFill:
      return '*';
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
  // underscore sits at the bottom of its cell, so it goes in the row whose bottom is nearest;
  // along the table's row the table's line is the coin's. With `steepOnly`, the shallow
  // stretches are left out.
  void line(Vec a, Vec b, bool steepOnly = false) {
    const double perRow = std::abs(b.y - a.y) > 1e-9 ? (b.x - a.x) / (b.y - a.y) : 1e9;
    if (std::abs(perRow) > 1.6) {
      if (steepOnly) return;
      if (a.x > b.x) std::swap(a, b);
      for (int x = int(std::ceil(a.x - 0.5)); x + 0.5 < b.x; ++x) {
        const double y = a.y + (b.y - a.y) * (x + 0.5 - a.x) / (b.x - a.x);
        const int row = int(std::lround(y)) - 1;
        put(x, row, '_');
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

// Half an ellipse of a face from top to bottom, on the side `side` (1 right, -1 left).
std::vector<Vec> halfRing(const View& view, int side, bool far = false) {
  std::vector<Vec> points;
  constexpr int steps = 48;
  for (int k = 0; k <= steps; ++k) {
    const double angle = pi / 2 - side * pi * k / steps;
    points.push_back(view.at(std::cos(angle), std::sin(angle), far));
  }
  return points;
}

bool isSlope(char ch) { return std::string_view("/\\|").find(ch) != std::string_view::npos; }

// Where the outline steps from underscores to slopes, a row can end in fill with no line
// beside it: the fill's last cell takes the line instead. In the table's row the coin stands
// on the line, so its foot ends in lines that turn down into it: straight under a straight
// side, else slanting in.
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
    auto closed = [&](std::size_t x, char slant) {
      if (y != tableRow) return isLine(line[x]) ? line[x] : slant;
      return lines[y - 1].size() > x && lines[y - 1][x] == '|' ? '|' : slant;
    };
    line[first] = closed(first, upper ? '/' : '\\');
    line[last] = closed(last, upper ? '\\' : '/');
  }
}

void fill(Picture& picture, const View& view) {
  // Each cell shows what covers most of it, sampled 4 x 8 times, and the sheen most of that has.
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      int count[materials] = {}, sheen[materials] = {};
      for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 4; ++i) {
          const Look look = lookAt(view, {x + (i + 0.5) / 4, y + (j + 0.5) / 8});
          ++count[look.material];
          sheen[look.material] += look.sheen;
        }
      }
      // A cell mostly on the coin shows the part that covers most of it, though no one part
      // may cover as much as the background beside it.
      int best = none;
      if (2 * count[none] < 32) {
        best = edge;
        for (int m = edge; m < materials; ++m) {
          if (count[m] > count[best]) best = m;
        }
      }
      const int level = int(std::lround(double(sheen[best]) / std::max(1, count[best])));
      picture.put(x, y, charOf(Material(best), level));
    }
  }
}

// The coin's outline: the near face's rim on the side away from the edge, and where the edge
// shows, the far face's rim beyond it, joined to the near face's at the top, and the near
// face's rim where it meets the edge; that one only where it runs steep, since at the top and
// bottom it would crowd the outline.
void outlineCoin(Picture& picture, const View& view) {
  const int side = view.edgeSide();
  picture.polyline(halfRing(view, -side));
  if (!view.showsEdge()) {
    picture.polyline(halfRing(view, side));
    return;
  }
  picture.polyline(halfRing(view, side), true);
  picture.polyline(halfRing(view, side, true));
  picture.line(view.at(0, 1), view.at(0, 1, true));
}

// The coin has no holes, but where its outline runs in underscores along the bottom of the row
// above, a cell under it may be less than half covered and left blank: it takes the fill of
// the cell beside it toward the middle.
void fillGaps(std::vector<std::string>& lines) {
  for (std::string& line : lines) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::size_t last = line.find_last_not_of(' ');
    for (std::size_t x = first; x < cols / 2 && x < last; ++x)
      if (line[x] == ' ') line[x] = line[x + 1];
    for (std::size_t x = last; x >= cols / 2 && x > first; --x)
      if (line[x] == ' ') line[x] = line[x - 1];
  }
}

std::vector<std::string> frame(double turn) {
  const View view(turn);
  Picture picture;
  fill(picture, view);
  outlineCoin(picture, view);
  std::vector<std::string> lines = picture.text();
  fillGaps(lines);
  closeSides(lines);
  // The table it spins on, under its foot: as wide as the canvas, so no frame narrows. The
  // coin rests on it, so under its lowest row the table's line is the coin's outline too.
  lines[tableRow].resize(cols, ' ');
  for (char& ch : lines[tableRow]) ch = isSlope(ch) ? ch : '_';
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
