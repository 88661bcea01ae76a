// Renders frames/art/spidyswing.txt: a masked hero swinging through a city at night, from the
// mast of one tower to the next. The camera travels with him, so the towers and the blocks
// along the street pass fast and the hazy towers behind them slower, before a far skyline, a
// bridge and the moon that stand still; he is a skeleton posed from the swing and dressed in
// ellipses and tapered limbs, the web of his suit drawn over its red, rasterised with 4x8
// samples per character cell.
// Run from the repository root; with --check it compares instead of writing.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "raster.hpp"
#include "write_or_check.hpp"

namespace {

using namespace raster;

constexpr int cols = 500;
constexpr int rows = 184;
constexpr int frameCount = 8;
const char* const artFile = "frames/art/spidyswing.txt";

// ---------------------------------------------------------------------------------------------
// The city.

constexpr double groundY = 2.0 * rows;

// Rows of windows on a block, lined up with the character cells so every window is crisp:
// two cells wide every `across` columns (one cell when that is 3), on every `down`-th row.
struct Windows {
  int across, down;
};

double windowInk(Vec p, double left, double top, std::uint32_t lit, Windows w = {5, 3}) {
  const int col = int(std::floor(p.x - left)), row = int(std::floor((p.y - top) / 2));
  const int inRow = col % w.across;
  if (col < 2 || row < 1 || inRow == 0 || inRow > std::min(2, w.across - 2) || row % w.down != 1)
    return 0.0;
  const std::uint32_t hash =
      (std::uint32_t(col / w.across) * 73856093u) ^ (std::uint32_t(row / w.down) * 19349663u) ^ lit;
  return hash % 7 < 4 ? 0.5 : 0.2;
}

// The farthest city stands still, as if at the horizon, and is drawn once across the whole
// width, so nothing in it repeats: a skyline of towers, a tall spire on the left, a suspension
// bridge on the right and the moon over it. A sparse stipple of dots, every other column of
// every other row, so it reads as fainter and farther than the rows of hatch that pass in
// front of it.
double farInk(Vec p) {
  return int(std::floor(p.x)) % 2 || int(std::floor(p.y / 2)) % 2 ? 0.0 : 0.12;
}

// The moon's top left cell, and the moon: a lit disc with its seas and craters, high enough
// that the towers passing below it never reach it.
constexpr Vec moonAt{414, 0};
constexpr std::array<std::string_view, 13> moon = {{
    "        _.-''''''-._",
    "     .-'::::::::::::'-.",
    "   .'::::.-.::::___::::'.",
    " /::::::(   )::.'   '.::::\\",
    "|::::::::'-':::|     |:::::|",
    "|:::___:::::::::'._.'::::::|",
    "|::(   ):::::::::::::::::::|",
    "|:::'-'::::::::::__::::::::|",
    "|::::::::_::::::(  ):::::::|",
    " \\::::::(_):::::'':::_::::/",
    "   '.:::::::::::::::(_).'",
    "     '-.::::::::::::.-'",
    "        '-.______.-'",
}};

void drawFarCity(Canvas& canvas) {
  // A few stars, fixed, in the open sky.
  const int stars = canvas.newPlainPart();
  Dice starDice(5150u);
  for (int k = 0; k < 46; ++k) {
    const Vec at{std::floor(starDice.roll(2, cols - 2)) + 0.5,
                 2 * std::floor(starDice.roll(2, 70)) + 1};
    const double ink = starDice.roll(0, 1) < 0.15 ? 0.3 : 0.12;
    canvas.polygon(stars,
                   {{at.x - 0.4, at.y - 0.8},
                    {at.x + 0.4, at.y - 0.8},
                    {at.x + 0.4, at.y + 0.8},
                    {at.x - 0.4, at.y + 0.8}},
                   [=](Vec) { return ink; });
  }
  // The moon is drawn by hand over the finished picture (moonAt); here it only hides the
  // stars behind it.
  canvas.ellipse(canvas.newPlainPart(), {moonAt.x + 14, 2 * moonAt.y + 13}, 14, 13, 0,
                 Material{0.0, 0.0});

  const int far = canvas.newPlainPart();
  auto tower = [&](double left, double width, double top) {
    canvas.polygon(
        far, {{left, top}, {left + width, top}, {left + width, groundY}, {left, groundY}}, farInk);
  };
  Dice dice(1931u);
  for (double x = -2; x < cols;) {
    const double width = std::floor(dice.roll(5, 14));
    // Lower under the bridge, where the river opens the view.
    const bool river = x > 360;
    tower(x, width, 2 * std::floor(river ? dice.roll(100, 118) : dice.roll(80, 112)));
    x += width + std::floor(dice.roll(-1, 3));
  }
  // The spire: setbacks narrowing to a needle.
  const double spire = 64;
  tower(spire - 8, 16, 2 * 80);
  tower(spire - 6, 12, 2 * 70);
  tower(spire - 4, 8, 2 * 62);
  tower(spire - 2, 4, 2 * 56);
  canvas.line(far, {spire, 2 * 40}, {spire, 2 * 56});
  // A second tall block with a stepped crown, right of the hero.
  tower(336, 12, 2 * 76);
  tower(338, 8, 2 * 71);
  canvas.line(far, {342, 2 * 60}, {342, 2 * 71});
  // The bridge: two towers, the main cable sagging between them and down to the banks, and the
  // deck with its hangers.
  const double deck = 2 * 100, towerTop = 2 * 84, west = 396, east = 476, bank = 366;
  auto cable = [&](double x) {
    if (x < west) return towerTop + (deck - 2 - towerTop) * (west - x) / (west - bank);
    if (x > east) return towerTop + (deck - 2 - towerTop) * (x - east) / (west - bank);
    const double t = (x - west) / (east - west);
    return towerTop + (deck - 4 - towerTop) * 4 * t * (1 - t);
  };
  // The cable in pieces long enough that each row of it takes one stroke.
  for (double x = bank; x < west; x = west) canvas.line(far, {x, cable(x)}, {west, cable(west)});
  for (double x = west; x < east; x += 8) canvas.line(far, {x, cable(x)}, {x + 8, cable(x + 8)});
  canvas.line(far, {east, cable(east)}, {cols + 1, cable(cols + 1)});
  for (double x = bank + 4; x < cols; x += 5) {
    if (std::abs(x - west) > 2 && std::abs(x - east) > 2)
      canvas.line(far, {x, cable(x) + 2}, {x, deck});
  }
  canvas.line(far, {bank - 4, deck}, {cols + 1, deck});
  for (const double at : {west, east}) {
    canvas.line(far, {at - 1.5, towerTop - 2}, {at - 1.5, deck + 24});
    canvas.line(far, {at + 1.5, towerTop - 2}, {at + 1.5, deck + 24});
    canvas.line(far, {at - 1.5, towerTop + 8}, {at + 1.5, towerTop + 8});
  }
}

// The nearer layers repeat along the street and scroll by one repeat over the cycle, so the
// last frame runs on into the first. The towers he swings from and the blocks below him stand
// at his own distance and pass fastest, one tower to the next each cycle; the hazy towers
// behind are farther and slower.
constexpr int hazePeriod = 56;
constexpr int blockPeriod = 160;
constexpr int towerPeriod = 160;

// One period of hazy towers from `origin`: a light hatch with no outline.
void drawHaze(Canvas& canvas, int part, double origin) {
  Dice dice(20240611u);
  for (double x = 0; x < hazePeriod;) {
    const double left = origin + x, width = std::min(dice.roll(7, 14), hazePeriod - x + 1);
    const double top = 2 * std::floor(dice.roll(104, 132));
    canvas.polygon(part,
                   {{left, top}, {left + width, top}, {left + width, groundY}, {left, groundY}},
                   [](Vec p) { return int(std::floor(p.y / 2)) % 2 ? 0.12 : 0.0; });
    x += width + dice.roll(0, 3);
  }
}

// The blocks below him, along the street at the towers' distance: each of its own width,
// height, windows and roof, drawn from a fixed roll of the dice, so the repeat is long and
// nothing in it stands out.
enum class Roof { flat, storey, steps, cornice };
struct Block {
  double left, width, top;  // columns, and the row of its roof
  Roof roof;
  Windows windows;
  std::uint32_t lit;
};

std::vector<Block> streetBlocks() {
  std::vector<Block> blocks;
  Dice dice(77003u);
  constexpr std::array<Roof, 4> roofs = {Roof::flat, Roof::storey, Roof::steps, Roof::cornice};
  for (double x = 0; x < blockPeriod - 8;) {
    const double width = std::min(std::floor(dice.roll(9, 19)), blockPeriod - 2 - x);
    const double top = std::floor(dice.roll(118, 148));
    const Roof roof = roofs[std::size_t(dice.roll(0, 4))];
    const Windows windows{int(dice.roll(3, 6)), int(dice.roll(2, 4))};
    blocks.push_back({x, width, top, roof, windows, std::uint32_t(dice.roll(1, 1000))});
    x += width + std::floor(dice.roll(1, 4));
  }
  return blocks;
}

// The blocks' windows are dim, so the hero's legs stand out against them.
double dimWindowInk(Vec p, double left, double top, std::uint32_t lit, Windows w) {
  return 0.5 * windowInk(p, left, top, lit, w);
}

void drawBlocks(Canvas& canvas, double origin) {
  static const std::vector<Block> street = streetBlocks();
  for (const Block& b : street) {
    const double left = origin + b.left, width = b.width, top = 2 * b.top;
    const int block = canvas.newPart();
    canvas.polygon(block,
                   {{left, top}, {left + width, top}, {left + width, groundY}, {left, groundY}},
                   [=](Vec p) { return dimWindowInk(p, left, top, b.lit, b.windows); });
    switch (b.roof) {
      case Roof::flat:
        break;
      case Roof::storey: {
        // A narrower upper storey.
        const int storey = canvas.newPart();
        canvas.polygon(
            storey,
            {{left + 4, top - 12},
             {left + width - 4, top - 12},
             {left + width - 4, top},
             {left + 4, top}},
            [=](Vec p) { return dimWindowInk(p, left + 4, top - 12, b.lit + 1, b.windows); });
        break;
      }
      case Roof::steps: {
        // Two setbacks.
        const int steps = canvas.newPart();
        canvas.polygon(steps,
                       {{left + 2, top - 8},
                        {left + width - 2, top - 8},
                        {left + width - 2, top},
                        {left + 2, top}},
                       [](Vec) { return 0.0; });
        canvas.polygon(steps,
                       {{left + 5, top - 14},
                        {left + width - 5, top - 14},
                        {left + width - 5, top - 8},
                        {left + 5, top - 8}},
                       [](Vec) { return 0.0; });
        break;
      }
      case Roof::cornice: {
        // A cornice a little wider than the block.
        const int cornice = canvas.newPart();
        canvas.polygon(cornice,
                       {{left - 1, top - 4},
                        {left + width + 1, top - 4},
                        {left + width + 1, top},
                        {left - 1, top}},
                       [](Vec) { return 0.0; });
        break;
      }
    }
  }
}

// The towers he swings from: tall and dark, a setback crown and a mast at the top, where the
// web takes hold. `mast` is the tip of the mast.
constexpr double towerHalf = 21, towerRoof = 2 * 22, crownHalf = 12, crownRoof = 2 * 17;
constexpr double mastTop = 2 * 15;

void drawTower(Canvas& canvas, double mast) {
  const int tower = canvas.newPart();
  const double left = mast - towerHalf, right = mast + towerHalf;
  canvas.polygon(tower, {{left, towerRoof}, {right, towerRoof}, {right, groundY}, {left, groundY}},
                 [=](Vec p) {
                   return dimWindowInk(p, left, towerRoof, 83u, {6, 4});
                 });
  const int crown = canvas.newPart();
  canvas.polygon(crown,
                 {{mast - crownHalf, crownRoof},
                  {mast + crownHalf, crownRoof},
                  {mast + crownHalf, towerRoof},
                  {mast - crownHalf, towerRoof}},
                 [](Vec) { return 0.0; });
  canvas.line(crown, {mast, mastTop}, {mast, crownRoof});
}

void drawSkyline(Canvas& canvas, int frame) {
  drawFarCity(canvas);
  const int haze = canvas.newPlainPart();
  const int hazeShift = hazePeriod * frame / frameCount;
  for (int copy = -1; copy * hazePeriod - hazeShift < cols; ++copy)
    drawHaze(canvas, haze, copy * hazePeriod - hazeShift);
  const int shift = blockPeriod * frame / frameCount;
  for (int copy = -1; copy * blockPeriod - shift < cols; ++copy)
    drawBlocks(canvas, copy * blockPeriod - shift);
}

// ---------------------------------------------------------------------------------------------
// The hero.

// The red of the suit is an even '%', so the web drawn over it stands out, the blue a lighter
// hatch; the lenses and the spider on the chest are the brightest of him.
const Material redSuit{0.86, 0.0};
const Material blueSuit{0.8, 0.08};
const Material spiderInk{0.96, 0.0};

constexpr double height = 200;
constexpr double crotchGap = 6;  // the narrowest gap between the thighs left open
constexpr double armLength = 0.31 * height;

// The swing, seen by a camera that travels at his mean speed: the towers pass at towerPeriod a
// cycle. For the first half of the cycle he hangs from the mast of one tower, a pendulum of
// reach `fromMast` that the passing tower carries from ahead of him to behind. As a pendulum does,
// he slows at the ends of the arc and is fastest through its bottom, so he runs ahead of the camera
// there; he lets go at the forward end, rises in his flight and drops back before he takes hold of
// the next mast.
constexpr double middleX = 232;
constexpr double fromMast = 150;                 // mast tip to shoulder
constexpr double swingReach = 54;                // the shoulder's lead on the mast at the ends
constexpr double flightRise[4] = {0, 9, 12, 8};  // above the ends of the swing, frames 4-7
constexpr int lastOnWeb = 4;

double mastAt(int frame) {
  return middleX + towerPeriod / 4.0 - double(towerPeriod) * frame / frameCount;
}
// How far the shoulder stands ahead of the mast, on the web: a pendulum's sine in time.
double leadOnWeb(int frame) {
  return swingReach * std::sin(pi * (double(frame) / lastOnWeb - 0.5));
}
double shoulderX(int frame) {
  if (frame <= lastOnWeb) return mastAt(frame) + leadOnWeb(frame);
  // In flight, an even drift from where he lets go to where he takes hold again.
  const double release = shoulderX(lastOnWeb), grip = shoulderX(0);
  return release + (grip - release) * (frame - lastOnWeb) / double(frameCount - lastOnWeb);
}

// A strand of web as a polyline.
using Strand = std::vector<Vec>;

struct Pose {
  Vec shoulder;  // of the arm that holds or shoots the web
  Vec armRoot;   // where that arm leaves the body: forward of the shoulder as it reaches ahead
  Vec webHand;   // that arm's hand
  double body;   // degrees the body leans from hanging straight, feet forward positive
  double farThigh, farKnee, nearThigh, nearKnee;  // against the body, forward positive
  double freeArm;                                 // how far the free arm swings forward
  bool onWeb = false;
  std::vector<Strand> webs;  // the one he holds or shoots, and those left hanging behind
};

// Per frame: the body's lean, close to the web's on the swing, and the legs, which trail
// through its bottom, tuck at its forward end and reach for the next catch; each changes a
// little at a time, so the swing flows.
struct Key {
  double body, farThigh, farKnee, nearThigh, nearKnee, freeArm;
};
constexpr Key keys[frameCount] = {
    {-19, 32, 52, -6, 16, 0.8}, {-10, 38, 62, 0, 24, 0.5},   {0, 48, 74, 10, 36, 0.0},
    {10, 60, 88, 22, 52, -0.5}, {18, 72, 100, 34, 66, -0.8}, {14, 76, 104, 40, 70, -0.6},
    {3, 64, 90, 28, 52, -0.1},  {-9, 46, 70, 10, 32, 0.5},
};

Vec towards(Vec from, Vec to, double reach) {
  const Vec d = to - from;
  return from + d * (reach / length(d));
}

// A curve from a to b bowed sideways by `bow` at its middle.
Strand bowed(Vec a, Vec b, double bow) {
  const Vec control = lerp(a, b, 0.5) + perp(b - a) * (bow / length(b - a));
  Strand points;
  for (int k = 0; k <= 16; ++k) {
    const double t = k / 16.0;
    points.push_back(a * ((1 - t) * (1 - t)) + control * (2 * t * (1 - t)) + b * (t * t));
  }
  return points;
}

// A web he let go of `age` frames ago, hanging from its mast: flung on forward at first,
// trailing a bow, then falling back and swaying slack to and fro, its middle lagging behind
// its end, as it settles.
Strand hangingWeb(Vec mast, int age) {
  struct Fall {
    double degrees, shorten, bow;  // from straight down, forward positive
  };
  constexpr Fall falls[3] = {{42, 0.9, -14}, {20, 0.88, 10}, {7, 0.96, 5}};
  constexpr std::array<double, 10> sway = {7, -5, -9, -6, 0, 5, 6, 2, -2, -3};
  const double reach = fromMast - armLength;
  if (age < 3) {
    const Fall fall = falls[age];
    return bowed(mast, mast + hanging(fall.degrees) * (reach * fall.shorten), fall.bow);
  }
  const std::size_t at = std::min(std::size_t(age) - 2, sway.size() - 2);
  const double degrees = sway[at], lag = 0.5 * (sway[at + 1] - sway[at - 1]);
  return bowed(mast, mast + hanging(degrees) * (reach * 0.97), lag);
}

// A unit vector `degrees` forward of straight up.
Vec rising(double degrees) { return {std::sin(radians(degrees)), -std::cos(radians(degrees))}; }

Pose poseAt(int frame) {
  Pose p;
  const Key& k = keys[frame];
  p.body = k.body;
  p.farThigh = k.farThigh, p.farKnee = k.farKnee, p.nearThigh = k.nearThigh,
  p.nearKnee = k.nearKnee;
  p.freeArm = k.freeArm;
  p.onWeb = frame <= lastOnWeb;
  const double top = mastTop;
  const double lead = mastAt(0) - shoulderX(0);  // the mast's lead when he takes hold
  const double endY = top + std::sqrt(fromMast * fromMast - lead * lead);
  const Vec mast{mastAt(frame), top}, next = mast + Vec{double(towerPeriod), 0};
  if (p.onWeb) {
    const double dx = shoulderX(frame) - mast.x;
    p.shoulder = {shoulderX(frame), top + std::sqrt(fromMast * fromMast - dx * dx)};
    // The arm that holds on rises from behind his head, so it shows whole beside it.
    const Vec down = hanging(p.body), face = perp(down) * -1.0;
    p.armRoot = p.shoulder - face * (0.07 * height);
    p.webHand = towards(p.armRoot, mast, armLength);
    p.webs.push_back({p.webHand, mast});
  } else {
    p.shoulder = {shoulderX(frame), endY - flightRise[frame - lastOnWeb]};
    // Let go, the arm follows through forward and up; then it fires a web at the next mast,
    // which takes hold there. Reaching ahead, it leaves the body forward of the shoulder, below
    // his chin, clear of his head.
    const double reach = frame == 7 ? 0.5 : 1.0;
    const Vec down = hanging(p.body), face = perp(down) * -1.0;
    p.armRoot = p.shoulder + face * (0.045 * height * reach) + down * (0.03 * height * reach);
    if (frame == 5) p.webHand = p.armRoot + rising(40) * (armLength * 0.95);
    if (frame == 6) {
      p.webHand = p.armRoot + rising(50) * armLength;
      p.webs.push_back({p.webHand, lerp(p.webHand, next, 0.6)});
    }
    if (frame == 7) {
      p.webHand = towards(p.armRoot, next, armLength);
      p.webs.push_back({p.webHand, next});
    }
    p.webs.push_back(hangingWeb(mast, frame - 5));
  }
  // The web let go of one swing earlier hangs from the tower behind until it passes.
  p.webs.push_back(hangingWeb(mast - Vec{double(towerPeriod), 0}, frame + 3));
  return p;
}

// The suit's web: thin lines drawn over one part alone, so they end at its edge.
void webLine(Canvas& canvas, int part, Vec a, Vec b) { canvas.line(part, a, b, true); }

// Rings of web round `centre`, each an ellipse of `rx` by `ry` turned by `turn`, in short
// strokes, and spokes from the centre out past the last ring.
void webRosette(Canvas& canvas, int part, Vec centre, double rx, double ry, double turn, int rings,
                int spokes, double spokeTurn) {
  const Vec u{std::cos(turn), std::sin(turn)}, v = perp(u);
  auto at = [&](double angle, double scale) {
    return centre + u * (std::cos(angle) * rx * scale) + v * (std::sin(angle) * ry * scale);
  };
  for (int k = 0; k < spokes; ++k) {
    const double angle = spokeTurn + 2 * pi * k / spokes;
    webLine(canvas, part, at(angle, 0.15), at(angle, 2.0));
  }
  for (int ring = 1; ring <= rings; ++ring) {
    const double scale = double(ring) / rings;
    constexpr int strokes = 20;
    for (int k = 0; k < strokes; ++k) {
      webLine(canvas, part, at(2 * pi * k / strokes, scale), at(2 * pi * (k + 1) / strokes, scale));
    }
  }
}

// Web along a limb from a to b of `radius`: a seam down its middle and rings across it.
void webAlongLimb(Canvas& canvas, int part, Vec a, Vec b, double radius, int rings) {
  const Vec side = perp(b - a) * (radius / std::max(length(b - a), 1e-9));
  webLine(canvas, part, a, b);
  for (int k = 1; k <= rings; ++k) {
    const Vec c = lerp(a, b, double(k) / (rings + 1));
    webLine(canvas, part, c - side, c + side);
  }
}

// The masked head in three-quarter view, facing forward: two large white lenses, each in a black
// rim, the near one wider, on a mask laced with web from the bridge of the nose.
void drawMask(Canvas& canvas, Vec head, double hr, double tilt, Vec face, Vec down) {
  const int mask = canvas.newPart();
  canvas.ellipse(mask, head, hr * 0.86, hr, tilt, redSuit);
  const Vec bridge = head + face * (hr * 0.38) + down * (hr * 0.05);
  webRosette(canvas, mask, bridge + down * (hr * 0.1), hr * 0.55, hr * 0.55, tilt, 1, 8, pi / 8);
  auto lens = [&](double side, double width, double grow) {
    // A teardrop: broad and high at the outer end, narrowing to the nose.
    const Vec inner = bridge + face * (side * hr * 0.06) + down * (hr * 0.14);
    const Vec outer = bridge + face * (side * width) - down * (hr * 0.3);
    const Vec middle = lerp(inner, outer, 0.55) + down * (hr * 0.05);
    std::vector<Vec> shape;
    constexpr int steps = 24;
    for (int k = 0; k <= steps; ++k) {
      const double t = double(k) / steps, bulge = std::sin(pi * t);
      shape.push_back(lerp(inner, outer, t) - down * (bulge * hr * 0.26));
    }
    for (int k = steps; k >= 0; --k) {
      const double t = double(k) / steps, bulge = std::sin(pi * t);
      shape.push_back(lerp(inner, outer, t) + down * (bulge * (0.22 + 0.26 * t) * hr));
    }
    for (Vec& p : shape) p = middle + (p - middle) * grow;
    return shape;
  };
  for (const auto& [side, width] : {std::pair{-1.0, 0.74 * hr}, std::pair{1.0, 0.44 * hr}}) {
    canvas.polygon(canvas.newPart(), lens(side, width, 1.3), [](Vec) { return 0.0; });
    canvas.polygon(canvas.newPart(), lens(side, width, 1.0), [](Vec) { return 0.96; });
  }
}

// The red front of the suit over the blue sides, tapering to the belt, with the web spreading
// from the spider on the chest: a body and a head with four legs a side, bent at the knee.
void drawChest(Canvas& canvas, Vec chest, Vec neck, double h, double tilt, Vec face, Vec down) {
  const int front = canvas.newPart();
  canvas.ellipse(front, chest, 0.088 * h, 0.12 * h, tilt, redSuit, [=](Vec p) {
    return dot(p - chest, face) > -0.05 * h + 0.25 * dot(p - chest, down);
  });
  canvas.limb(front, chest - down * (0.04 * h), neck, 0.062 * h, 0.04 * h, redSuit);
  const Vec emblem = chest + face * (0.02 * h) - down * (0.01 * h);
  webRosette(canvas, front, emblem, 0.06 * h, 0.065 * h, tilt, 1, 8, pi / 8);

  const double size = 0.042 * h;
  const int spider = canvas.newPart();
  canvas.ellipse(spider, emblem + down * (size * 0.3), size * 0.26, size * 0.5, tilt, spiderInk);
  canvas.ellipse(spider, emblem - down * (size * 0.42), size * 0.2, size * 0.24, tilt, spiderInk);
  for (double side : {-1.0, 1.0}) {
    for (int k = 0; k < 4; ++k) {
      const double rise = 0.7 - 0.45 * k;  // the front legs reach up, the back ones down
      const Vec root = emblem + down * (size * (0.05 * k - 0.1));
      const Vec knee = root + face * (side * size * 0.8) - down * (size * (0.3 + 0.4 * rise));
      const Vec foot = knee + face * (side * size * 0.4) + down * (size * (1.2 - 0.5 * rise));
      canvas.limb(spider, root, knee, 0.8, 0.7, spiderInk);
      canvas.limb(spider, knee, foot, 0.7, 0.5, spiderInk);
    }
  }
}

void drawHero(Canvas& canvas, const Pose& pose) {
  const double h = height;
  const int halo = canvas.newHaloPart();

  const Vec down = hanging(pose.body), face = perp(down) * -1.0;
  const Vec shoulder = pose.shoulder;
  const Vec neck = shoulder - down * (0.035 * h) + face * (0.015 * h);
  const Vec head = neck - down * (0.09 * h) + face * (0.03 * h);
  const Vec chest = neck + down * (0.1 * h) + face * (0.012 * h);
  const Vec pelvis = neck + down * (0.26 * h);
  const Vec hip = neck + down * (0.28 * h);
  const double tilt = std::atan2(-down.x, down.y);

  // How far down the thighs, as a fraction, the gap between them stays a sliver.
  auto crotchDepth = [&](Vec knee, Vec otherKnee) {
    for (double t = 0; t < 1; t += 0.05) {
      const double apart = length(lerp(hip, knee, t) - lerp(hip, otherKnee, t));
      const double girths = (0.06 - 0.014 * t) * h * 1.9;
      if (apart - girths > crotchGap) return t;
    }
    return 1.0;
  };
  auto leg = [&](double thigh, double knee) {
    const Vec k = hip + hanging(pose.body + thigh) * (0.24 * h);
    const Vec a = k + hanging(pose.body + thigh - knee) * (0.23 * h);
    const Vec t = a + hanging(pose.body + thigh - knee + 70) * (0.09 * h);
    return std::array<Vec, 3>{k, a, t};
  };
  // The far leg is a little slimmer, as it is farther; the cleft between the thighs is filled
  // from the hip down to where the gap between them opens wider than a sliver.
  auto drawLeg = [&](const std::array<Vec, 3>& joints, double shade, double girth, Vec cleft) {
    // The far leg is flat, so its shading never crosses into the near leg's character.
    const double relief = shade > 0 ? 0.0 : blueSuit.relief;
    const Material blue{blueSuit.ink - shade, relief}, red{redSuit.ink - shade, redSuit.relief};
    const int part = canvas.newPart();
    canvas.limb(part, hip, joints[0], 0.06 * h * girth, 0.046 * h * girth, blue);
    canvas.limb(part, joints[0], joints[1], 0.045 * h * girth, 0.033 * h * girth, blue);
    const Vec reach = lerp(hip, joints[0], crotchDepth(joints[0], cleft));
    const Vec beside = lerp(hip, cleft, crotchDepth(joints[0], cleft));
    canvas.polygon(part, {hip, reach, beside}, [&](Vec) { return blue.ink; });
    const int boot = canvas.newPart();
    const Vec top = lerp(joints[0], joints[1], 0.6);
    canvas.limb(boot, top, joints[1], 0.038 * h * girth, 0.034 * h * girth, red);
    canvas.limb(boot, joints[1], joints[2], 0.032 * h * girth, 0.023 * h * girth, red);
  };
  auto drawArm = [&](Vec from, Vec elbow, Vec wrist, double shade) {
    const Material red{redSuit.ink - shade, redSuit.relief};
    const int part = canvas.newPart();
    canvas.limb(part, from, elbow, 0.04 * h, 0.032 * h, red);
    canvas.limb(part, elbow, wrist, 0.032 * h, 0.027 * h, red);
    canvas.ellipse(part, wrist, 0.033 * h, 0.031 * h, 0, red);
    webAlongLimb(canvas, part, from, elbow, 0.042 * h, 1);
    webAlongLimb(canvas, part, elbow, wrist, 0.034 * h, 1);
  };

  // The far leg, the arm on the web and the free arm, the body, the near leg and the head: the
  // free arm reaches forward from the far side, so it leaves the spider on the chest in view.
  const std::array<Vec, 3> farLeg = leg(pose.farThigh, pose.farKnee),
                           nearLeg = leg(pose.nearThigh, pose.nearKnee);
  drawLeg(farLeg, 0.1, 0.9, nearLeg[0]);
  const Vec elbow = lerp(pose.armRoot, pose.webHand, 0.5) +
                    perp(pose.webHand - pose.armRoot) * (pose.onWeb ? -0.08 : -0.12);
  drawArm(pose.armRoot, elbow, pose.webHand, 0.12);
  const Vec freeShoulder = neck + down * (0.045 * h);
  const Vec freeElbow = freeShoulder + hanging(pose.body + 40 + 30 * pose.freeArm) * (0.16 * h);
  const Vec freeWrist = freeElbow + hanging(pose.body + 110 + 30 * pose.freeArm) * (0.14 * h);
  drawArm(freeShoulder, freeElbow, freeWrist, 0.06);

  const int torso = canvas.newPart();
  canvas.limb(torso, chest, pelvis, 0.078 * h, 0.062 * h, blueSuit);
  canvas.ellipse(torso, pelvis, 0.07 * h, 0.062 * h, tilt, blueSuit);
  drawChest(canvas, chest, neck, h, tilt, face, down);

  drawLeg(nearLeg, 0, 1.0, nearLeg[0]);

  drawMask(canvas, head, 0.095 * h, tilt, face, down);
  canvas.halo(halo, {1.5, 2.5});
}

// The webs are bold strokes, two cells wide, in a blank channel cut through whatever lies behind
// them, so they never read as part of a tower; the hero, drawn after, hides them.
void cutWebChannels(Canvas& canvas, const std::vector<Strand>& webs) {
  const int channel = canvas.newPlainPart();
  for (const Strand& web : webs) {
    for (std::size_t k = 0; k + 1 < web.size(); ++k)
      canvas.limb(channel, web[k], web[k + 1], 2.6, 2.6, Material{0.0, 0.0});
  }
}

void drawWeb(std::vector<std::string>& lines, const Strand& web) {
  for (std::size_t k = 0; k + 1 < web.size(); ++k) {
    Vec a = web[k], b = web[k + 1];
    if (a.y > b.y) std::swap(a, b);
    for (int y = int(std::floor(a.y / 2)); y <= int(std::floor(b.y / 2)); ++y) {
      if (y < 0 || y >= int(lines.size())) continue;
      const double y0 = std::max(a.y, 2.0 * y), y1 = std::min(b.y, 2.0 * y + 2);
      if (y1 < y0) continue;
      auto xAt = [&](double yy) {
        return a.x + (b.x - a.x) * (yy - a.y) / std::max(b.y - a.y, 1e-9);
      };
      const double x0 = std::min(xAt(y0), xAt(y1)), x1 = std::max(xAt(y0), xAt(y1));
      const int from = int(std::floor(x0 - 0.45)),
                to = std::max(from + 1, int(std::floor(x1 + 0.45)));
      std::string& line = lines[std::size_t(y)];
      for (int x = std::max(0, from); x <= std::min(cols - 1, to); ++x) {
        if (std::size_t(x) >= line.size()) line.resize(std::size_t(x) + 1, ' ');
        if (line[std::size_t(x)] == ' ') line[std::size_t(x)] = '#';
      }
    }
  }
}

// Whether a tower whose mast stands at `mast` hides the cell: the moon shows only round it.
bool towerHides(double mast, int col, int row) {
  const double x = col + 0.5, y = 2 * row + 1;
  return (std::abs(x - mast) <= towerHalf + 1 && y >= towerRoof - 2) ||
         (std::abs(x - mast) <= crownHalf + 1 && y >= crownRoof - 2) ||
         (std::abs(x - mast) <= 1.5 && y >= mastTop - 2);
}

void drawMoon(std::vector<std::string>& lines, int frame) {
  for (std::size_t r = 0; r < moon.size(); ++r) {
    const int row = int(moonAt.y) + int(r);
    std::string& line = lines[std::size_t(row)];
    const std::string_view text = moon[r];
    const std::size_t first = text.find_first_not_of(' ');
    line.resize(std::max(line.size(), std::size_t(moonAt.x) + text.size()), ' ');
    for (std::size_t c = first; c < text.size(); ++c) {
      const int col = int(moonAt.x) + int(c);
      bool hidden = false;
      for (int copy = -1; copy <= 3; ++copy)
        hidden = hidden || towerHides(mastAt(frame) + copy * towerPeriod, col, row);
      char& cell = line[std::size_t(col)];
      if (cell == ' ' && !hidden) cell = text[c];
    }
  }
}

std::string render() {
  std::string art;
  for (int f = 0; f < frameCount; ++f) {
    Canvas canvas(cols, rows);
    drawSkyline(canvas, f);
    const Pose pose = poseAt(f);
    for (int copy = -1; copy * towerPeriod + mastAt(f) - towerHalf < cols; ++copy)
      drawTower(canvas, mastAt(f) + copy * towerPeriod);
    cutWebChannels(canvas, pose.webs);
    drawHero(canvas, pose);
    if (f > 0) art += "\f\n";
    std::vector<std::string> lines = canvas.text();
    for (const Strand& web : pose.webs) drawWeb(lines, web);
    drawMoon(lines, f);
    for (std::string& line : lines) {
      line.erase(line.find_last_not_of(' ') + 1);
      art += line + "\n";
    }
  }
  return art;
}

}  // namespace

int main(int argc, char** argv) { return writeOrCheck(argc, argv, artFile, render()); }
