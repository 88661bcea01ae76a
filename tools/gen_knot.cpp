// Renders frames/art/knot.txt: a trefoil knot tied in a round tube, seen nearly face-on, that
// turns about its own axis while its plane wobbles round, so it always shows its three lobes
// and its crossings. The tube is drawn as the spheres swept along the curve, z-buffered at 4x8
// samples per character cell; where one strand passes over another, the one behind is cut
// back to leave a blank gap along both sides of the one in front. Cells are shaded from a
// ramp of twelve steps with no outline, so the tube reads round and each crossing as a strand
// running whole across a break in the one behind.
// Run from the repository root; with --check it compares instead of writing.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "raster.hpp"
#include "write_or_check.hpp"

namespace {

using raster::pi;
using raster::Vec;

constexpr int cols = 61;
constexpr int rows = 33;
constexpr int frameCount = 40;
constexpr int sx = 4, sy = 8;  // samples per cell: a sample is a quarter column square
constexpr int width = cols * sx, height = rows * sy;
const char* const artFile = "frames/art/knot.txt";

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 normalized(Vec3 a) { return a * (1 / std::sqrt(dot(a, a))); }

using Matrix = std::array<Vec3, 3>;  // rows
Vec3 operator*(const Matrix& m, Vec3 v) { return {dot(m[0], v), dot(m[1], v), dot(m[2], v)}; }

Matrix rotationAbout(Vec3 axis, double angle) {
  const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  const double x = axis.x, y = axis.y, z = axis.z;
  return {{{c + x * x * t, x * y * t - z * s, x * z * t + y * s},
           {y * x * t + z * s, c + y * y * t, y * z * t - x * s},
           {z * x * t - y * s, z * y * t + x * s, c + z * z * t}}};
}

Matrix product(const Matrix& a, const Matrix& b) {
  Matrix m;
  for (int i = 0; i < 3; ++i) {
    const Vec3 column[3] = {
        {b[0].x, b[1].x, b[2].x}, {b[0].y, b[1].y, b[2].y}, {b[0].z, b[1].z, b[2].z}};
    m[i] = {dot(a[i], column[0]), dot(a[i], column[1]), dot(a[i], column[2])};
  }
  return m;
}

Vec3 trefoil(double t) {
  return {std::sin(t) + 2 * std::sin(2 * t), std::cos(t) - 2 * std::cos(2 * t), -std::sin(3 * t)};
}

constexpr int along = 1200;  // spheres along the curve, close enough that the tube is smooth
constexpr double tubeRadius = 0.4;
// The camera looks along +z from the origin at the knot's centre, `distance` away.
constexpr double distance = 14.0;
constexpr double colsPerUnit = 9.0;  // at the knot's centre
// Beyond the front strand's edge, how far the strand behind it is cut back, in cells.
constexpr double gapCols = 1.0, gapRows = 0.7;
// Strands closer than this along the curve are the same strand bending, not a crossing.
constexpr int apart = along / 8;

bool sameStrand(int a, int b) {
  const int steps = std::abs(a - b);
  return std::min(steps, along - steps) <= apart;
}

// The knot has three lobes alike: a third of a turn about its axis brings it back to itself.
// Over the cycle it turns that third while its plane, tipped a little toward the eye, wobbles
// once round, the way a spun plate rolls on its rim; so every frame is near face-on and moves
// only a few degrees.
constexpr double tip = 15 * pi / 180;
constexpr double linger = 0.5;

Matrix turnOf(int k) {
  const double phase = 2 * pi * k / frameCount;
  // Frame 0 has a lobe down, frame 20 a lobe up. Down, the knot reads as a pretzel, so the turn
  // hurries through that pose and lingers where a lobe stands up.
  const Matrix spin = rotationAbout({0, 0, 1}, (phase + linger * std::sin(phase)) / 3);
  const Matrix wobble = rotationAbout({std::cos(phase), std::sin(phase), 0}, tip);
  return product(wobble, spin);
}

// A sample of the picture: the nearest sphere's index along the curve and its surface there.
struct Sample {
  double depth = 1e9;
  int strand = -1;
  Vec3 normal;
  bool cut = false;
};

struct Sphere {
  Vec centre;  // on the screen, in columns across and half rows down
  double depth, radius;
};

// Each frame is centred on its own outline, so the margins stay even on every side as the
// lobes come round; the shift follows the turn smoothly, so the knot does not jump.
std::vector<Sphere> spheresOf(const Matrix& turn) {
  std::vector<Sphere> spheres;
  double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
  for (int n = 0; n < along; ++n) {
    const Vec3 p = turn * trefoil(2 * pi * n / along);
    const double z = p.z + distance;
    const double scale = colsPerUnit * distance / z;
    const Sphere s{{scale * p.x, -scale * p.y}, z, tubeRadius * scale};
    left = std::min(left, s.centre.x - s.radius), right = std::max(right, s.centre.x + s.radius);
    top = std::min(top, s.centre.y - s.radius), bottom = std::max(bottom, s.centre.y + s.radius);
    spheres.push_back(s);
  }
  const Vec shift{cols / 2.0 - (left + right) / 2, rows - (top + bottom) / 2};
  for (Sphere& s : spheres) s.centre = s.centre + shift;
  return spheres;
}

std::vector<Sample> rasterise(const Matrix& turn) {
  const std::vector<Sphere> spheres = spheresOf(turn);
  std::vector<Sample> samples(std::size_t(width) * height);
  constexpr double unit = 1.0 / sx;  // a sample's side, in columns
  // Visits the samples inside an ellipse round a sphere's centre.
  auto within = [&](const Sphere& s, double rx, double ry, auto visit) {
    const int j0 = std::max(0, int(std::floor((s.centre.y - ry) / unit)));
    const int j1 = std::min(height - 1, int(std::floor((s.centre.y + ry) / unit)));
    for (int j = j0; j <= j1; ++j) {
      const double dy = (j + 0.5) * unit - s.centre.y;
      if (std::abs(dy) >= ry) continue;
      const double half = rx * std::sqrt(1 - (dy / ry) * (dy / ry));
      const int i0 = std::max(0, int(std::ceil((s.centre.x - half) / unit - 0.5)));
      const int i1 = std::min(width - 1, int(std::floor((s.centre.x + half) / unit - 0.5)));
      for (int i = i0; i <= i1; ++i)
        visit(samples[std::size_t(j) * width + i], (i + 0.5) * unit - s.centre.x, dy);
    }
  };
  for (int n = 0; n < along; ++n) {
    const Sphere& s = spheres[n];
    within(s, s.radius, s.radius, [&](Sample& sample, double dx, double dy) {
      const double q = s.radius * s.radius - dx * dx - dy * dy;
      if (q <= 0) return;
      const double front = std::sqrt(q);
      const double z = s.depth - tubeRadius * front / s.radius;
      if (z >= sample.depth) return;
      sample = {z, n, {dx / s.radius, -dy / s.radius, -front / s.radius}, false};
    });
  }
  for (int n = 0; n < along; ++n) {
    const Sphere& s = spheres[n];
    within(s, s.radius + gapCols, s.radius + 2 * gapRows, [&](Sample& sample, double, double) {
      if (sample.strand < 0 || sample.depth <= s.depth) return;
      if (!sameStrand(sample.strand, n)) sample.cut = true;
    });
  }
  return samples;
}

// Light from the upper left, mostly from the front, so every strand has a lit crest.
const Vec3 light = normalized({-0.25, 0.35, -0.9});
constexpr double ambient = 0.2;

double brightness(Vec3 normal) {
  const double lambert = std::max(0.0, dot(normal, light));
  // The light reflected about the normal, against the direction to the eye (-z).
  const double reflected = 2 * lambert * normal.z - light.z;
  const double shine = std::pow(std::max(0.0, -reflected), 24);
  return std::min(1.0, ambient + (1 - ambient) * lambert + 0.3 * shine);
}

// Dark to bright, each a step more ink than the last; the ambient light keeps the shadow side
// off the faintest marks, so it still reads as tube.
constexpr std::string_view ramp = ".,-~:;=!*#$@";
constexpr double filled = 0.45;    // the share of a cell the tube must cover to show there
constexpr int smallestPiece = 12;  // cells; smaller scraps left between gaps are dropped

struct Cell {
  double coverage = 0, light = 0;
  int strand = -1;     // a strand the cell shows
  int cutStrand = -1;  // the strand cut back there, if the gap covers much of the cell
  bool shown = false;
};

// The character cells of one frame, with the tests the clean-up passes share.
class Cells {
 public:
  explicit Cells(const std::vector<Sample>& samples) : cells_(std::size_t(cols) * rows) {
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < cols; ++x) cells_[at(x, y)] = average(samples, x, y);
    }
  }

  Cell& operator()(int x, int y) { return cells_[at(x, y)]; }
  const Cell& operator()(int x, int y) const { return cells_[at(x, y)]; }
  static bool inside(int x, int y) { return x >= 0 && y >= 0 && x < cols && y < rows; }
  bool shown(int x, int y) const { return inside(x, y) && cells_[at(x, y)].shown; }

  // Hides every shown cell that `doomed` picks, all judged before any is hidden.
  template <class Test>
  void hideWhere(Test doomed) {
    std::vector<std::size_t> hidden;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < cols; ++x) {
        if (shown(x, y) && doomed(x, y)) hidden.push_back(at(x, y));
      }
    }
    for (const std::size_t cell : hidden) cells_[cell].shown = false;
  }

 private:
  static std::size_t at(int x, int y) { return std::size_t(y) * cols + x; }

  static Cell average(const std::vector<Sample>& samples, int x, int y) {
    int hits = 0, cuts = 0;
    double light = 0;
    int strand = -1, cutStrand = -1;
    for (int j = y * sy; j < (y + 1) * sy; ++j) {
      for (int i = x * sx; i < (x + 1) * sx; ++i) {
        const Sample& s = samples[std::size_t(j) * width + i];
        if (s.strand < 0) continue;
        if (s.cut) {
          ++cuts, cutStrand = s.strand;
          continue;
        }
        ++hits, strand = s.strand;
        light += brightness(s.normal);
      }
    }
    const double coverage = double(hits) / (sx * sy);
    // A quarter of the cell cut back is enough to count it as the gap of that strand.
    return {coverage, hits ? light / hits : 0, strand, 4 * cuts >= sx * sy ? cutStrand : -1,
            coverage >= filled};
  }

  std::vector<Cell> cells_;
};

// A cell that sticks out alone from the silhouette draws as a stray mark.
void dropSpikes(Cells& cells) {
  for (int pass = 0; pass < 2; ++pass) {
    cells.hideWhere([&](int x, int y) {
      return cells.shown(x - 1, y) + cells.shown(x + 1, y) + cells.shown(x, y - 1) +
                 cells.shown(x, y + 1) <=
             1;
    });
  }
}

// A strand cut back to a sliver a row or two high would draw as two outlines with nothing
// between them: keep only cells that belong to a block of three by three, which every whole
// strand holds.
void dropSlivers(Cells& cells) {
  auto block = [&](int x, int y) {
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        if (!cells.shown(x + i, y + j)) return false;
      }
    }
    return true;
  };
  cells.hideWhere([&](int x, int y) {
    for (int j = -2; j <= 0; ++j) {
      for (int i = -2; i <= 0; ++i) {
        if (block(x + i, y + j)) return false;
      }
    }
    return true;
  });
}

// The last row of a strand that covers little of its cells draws as a ragged fringe below it.
void dropHangingRows(Cells& cells) {
  cells.hideWhere([&](int x, int y) {
    return cells(x, y).coverage < 0.7 && !cells.shown(x, y + 1) && cells.shown(x, y - 1);
  });
}

// Scraps of a strand cut short on both sides by strands in front read as noise, even where
// they touch the strand in front, so a piece holds only cells of one stretch of the curve.
void dropScraps(Cells& cells) {
  std::vector<std::vector<bool>> seen(rows, std::vector<bool>(cols, false));
  std::vector<std::pair<int, int>> doomed;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      if (!cells.shown(x, y) || seen[y][x]) continue;
      std::vector<std::pair<int, int>> piece{{x, y}}, todo{{x, y}};
      seen[y][x] = true;
      while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int qx = px + dx, qy = py + dy;
          if (cells.shown(qx, qy) && !seen[qy][qx] &&
              sameStrand(cells(qx, qy).strand, cells(px, py).strand)) {
            seen[qy][qx] = true;
            piece.push_back({qx, qy});
            todo.push_back({qx, qy});
          }
        }
      }
      if (int(piece.size()) < smallestPiece)
        doomed.insert(doomed.end(), piece.begin(), piece.end());
    }
  }
  for (const auto& [x, y] : doomed) cells(x, y).shown = false;
}

std::vector<std::string> shaded(const Cells& cells) {
  std::vector<std::string> lines(rows, std::string(cols, ' '));
  const int n = int(ramp.size());
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      if (cells.shown(x, y)) lines[y][x] = ramp[std::clamp(int(cells(x, y).light * n), 0, n - 1)];
    }
  }
  return lines;
}

std::string frame(int k) {
  Cells cells(rasterise(turnOf(k)));
  dropSpikes(cells);
  dropSlivers(cells);
  dropHangingRows(cells);
  dropScraps(cells);
  dropSpikes(cells);
  std::vector<std::string> lines = shaded(cells);
  std::string text;
  for (int y = 0; y < rows; ++y) {
    std::string& line = lines[y];
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + (y + 1 < rows ? "\n" : "");
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string art;
  for (int k = 0; k < frameCount; ++k) art += (k ? "\n\f\n" : "") + frame(k);
  return writeOrCheck(argc, argv, artFile, art + "\n");
}
