// Renders frames/art/spidyswing.txt: a masked hero swinging on a web line over a city at night.
// The camera travels with him, so the nearer blocks scroll under him, each row at its own speed,
// past a far skyline, a bridge and the moon that stand still, while he swings on one web and
// flies on to the next; he is a skeleton posed from the swing and dressed in ellipses and
// tapered limbs, the web of his suit drawn over its red, rasterised with 4x8 samples per
// character cell.
// Run from the repository root; with --check it compares instead of writing.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "artfile.hpp"
#include "raster.hpp"

namespace {

using namespace raster;

constexpr int cols = 500;
constexpr int rows = 184;
constexpr int frameCount = 8;
const char* const artFile = "frames/art/spidyswing.txt";

// ---------------------------------------------------------------------------------------------
// The city.

constexpr double groundY = 2.0 * rows;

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
// bridge on the right and the moon over it. A light stipple of dots in every other column, so
// it reads as farther than the rows of hatch in front of it.
double farInk(Vec p) { return int(std::floor(p.x)) % 2 ? 0.0 : 0.12; }

// The moon's top left cell, and the moon: a lit disc with its seas and craters.
constexpr Vec moonAt{414, 12};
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
// last frame runs on into the first. Their repeats differ, 80 columns for the blocks in front,
// ten a frame, and 56 for the hazy towers behind, seven a frame, so the two come round together
// only every 560 columns, more than the width.
constexpr int hazePeriod = 56;
constexpr int blockPeriod = 80;

// One period of hazy towers from `origin`: a light hatch with no outline.
void drawHaze(Canvas& canvas, int part, double origin) {
  Dice dice(20240611u);
  for (double x = 0; x < hazePeriod;) {
    const double left = origin + x, width = std::min(dice.roll(7, 14), hazePeriod - x + 1);
    const double top = 2 * std::floor(dice.roll(112, 140));
    canvas.polygon(part,
                   {{left, top}, {left + width, top}, {left + width, groundY}, {left, groundY}},
                   [](Vec p) { return int(std::floor(p.y / 2)) % 2 ? 0.14 : 0.0; });
    x += width + dice.roll(0, 3);
  }
}

// The blocks in front, one period of them drawn by hand: each of its own height, windows and
// roof, and none with a mark that stands out, so the repeat is hard to find.
enum class Roof { flat, storey, steps, cornice };
struct Block {
  double left, width, top;  // columns, and the row of its roof
  Roof roof;
  Windows windows;
  std::uint32_t lit;
};
constexpr std::array<Block, 5> street = {{
    {0, 17, 146, Roof::storey, {5, 3}, 11u},
    {19, 13, 158, Roof::flat, {4, 2}, 23u},
    {34, 18, 141, Roof::steps, {5, 2}, 37u},
    {54, 11, 153, Roof::cornice, {3, 3}, 41u},
    {67, 12, 149, Roof::flat, {4, 3}, 59u},
}};

void drawBlocks(Canvas& canvas, double origin) {
  for (const Block& b : street) {
    const double left = origin + b.left, width = b.width, top = 2 * b.top;
    const int block = canvas.newPart();
    canvas.polygon(block,
                   {{left, top}, {left + width, top}, {left + width, groundY}, {left, groundY}},
                   [=](Vec p) { return windowInk(p, left, top, b.lit, b.windows); });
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
            [=](Vec p) { return windowInk(p, left + 4, top - 12, b.lit + 1, b.windows); });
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

void drawSkyline(Canvas& canvas, int frame) {
  drawFarCity(canvas);
  const int haze = canvas.newPlainPart();
  const int hazeShift = hazePeriod * frame / frameCount;
  for (int copy = -1; copy * hazePeriod - hazeShift < cols; ++copy)
    drawHaze(canvas, haze, copy * hazePeriod - hazeShift);
  const int shift = blockPeriod * frame / frameCount;
  for (int copy = -1; copy * blockPeriod - shift < cols; ++copy)
    drawBlocks(canvas, copy * blockPeriod - shift);
  // The street along the bottom.
  canvas.polygon(
      canvas.newPart(),
      {{-1, groundY - 6}, {cols + 1, groundY - 6}, {cols + 1, groundY + 1}, {-1, groundY + 1}},
      [](Vec) { return 0.0; });
}

// ---------------------------------------------------------------------------------------------
// The hero.

// The red of the suit is an even '%', so the web drawn over it stands out, the blue a lighter
// hatch; the lenses and the spider on the chest are the brightest of him.
const Material redSuit{0.86, 0.0};
const Material blueSuit{0.5, 0.08};
const Material spiderInk{0.96, 0.0};

constexpr double height = 250;
// The swing: on the web for the first half of the cycle, then a flight to the next web. The
// body's middle keeps its column and hangs at swingCentre at the bottom of the swing; it drops
// there from the height where it caught the web, rises as far again to let go, and its flight
// arcs up as high above that and down to the next web.
constexpr Vec swingCentre{236, 212};
constexpr double handToCentre = 0.5 * height;
constexpr double swingReach = 30;  // degrees the body swings either side of straight down
constexpr double swingDrop = 40;   // from the ends of the swing to its bottom
const double pivotToCentre = swingDrop / (1 - std::cos(radians(swingReach)));
const double pivotY = swingCentre.y - pivotToCentre;
// The webs hang from roofs above the picture at the hero's own distance, far nearer than the
// blocks below, so the camera that keeps him in his column carries their anchors past much
// faster than the blocks: one anchor to the next each cycle.
const double pivotTravel = 4 * pivotToCentre * std::sin(radians(swingReach));
// Rising at the speed he lets go with, he arcs this high above it; close to the drop, so the
// loop of heights runs smoothly through both ends of the swing.
const double flightRise = pivotTravel * std::tan(radians(swingReach)) / 8;

struct Swing {
  double angle;  // of the body, degrees from straight down, forward positive
  double speed;  // from -1 (turning back in flight) to 1 (swinging forward)
  double lift;   // 1 at the forward end of the swing, -1 at the back end
  Vec shoulder;  // of the arm that holds or shoots the web
  Vec elbow, hand;
  Vec webEnd;  // the web runs from here to the hand; none early in the flight
};

double headingOf(Vec v) { return std::atan2(v.x, -v.y); }  // radians from straight up

Swing swingAt(double phase) {
  constexpr double armLength = 0.31 * height;
  Swing s;
  s.speed = std::sin(2 * pi * phase);
  const bool onWeb = phase <= 0.5;
  const double flight = onWeb ? 0 : 2 * (phase - 0.5);
  Vec centre, pivot;
  if (onWeb) {
    pivot = {swingCentre.x + pivotTravel * (0.25 - phase), pivotY};
    s.angle = std::asin((swingCentre.x - pivot.x) / pivotToCentre) * 180 / pi;
    centre = pivot + hanging(s.angle) * pivotToCentre;
  } else {
    // The next web's anchor, coming towards him.
    pivot = {swingCentre.x + pivotTravel * (1.25 - phase), pivotY};
    s.angle = swingReach * std::cos(pi * flight);
    centre = {swingCentre.x, swingCentre.y - swingDrop - 4 * flightRise * flight * (1 - flight)};
  }
  s.lift = s.angle / swingReach;
  // The shoulder hangs below the hand on the web, trailing the swing a little.
  s.shoulder =
      centre - hanging(s.angle) * handToCentre + hanging(s.angle - 6 * s.speed) * armLength;
  double heading = headingOf(pivot - s.shoulder), reach = 0.995;
  if (!onWeb) {
    // In flight the arm turns from the old web to aim the next one.
    const double aim = std::min(1.0, flight / 0.75);
    const Swing release = swingAt(0.5);
    const double from = headingOf(release.hand - release.shoulder);
    heading = from + (heading - from) * aim * aim * (3 - 2 * aim);
    reach = 1 - 0.1 * std::sin(pi * aim);
  }
  const Vec along{std::sin(heading), -std::cos(heading)};
  s.hand = s.shoulder + along * (armLength * reach);
  s.elbow = s.shoulder + along * (armLength * reach / 2) +
            perp(along) * (armLength / 2 * std::sqrt(1 - reach * reach));
  // The next web shoots out late in the flight.
  const double shot = onWeb ? 1 : std::clamp(1.4 * (flight - 0.5), 0.0, 1.0);
  s.webEnd = lerp(s.hand, pivot, shot);
  return s;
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
  webRosette(canvas, mask, bridge + down * (hr * 0.1), hr * 0.5, hr * 0.5, tilt, 2, 10, pi / 10);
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
  webRosette(canvas, front, emblem, 0.055 * h, 0.06 * h, tilt, 2, 10, pi / 10);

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

void drawHero(Canvas& canvas, const Swing& swing) {
  const double h = height;
  const int halo = canvas.newHaloPart();
  if (length(swing.webEnd - swing.hand) > 1) canvas.line(halo, swing.webEnd, swing.hand);

  // The body trails the swing a little; the legs trail it more and tuck at the forward end.
  const double body = swing.angle - 8 * swing.speed;
  const Vec down = hanging(body), face = perp(down) * -1.0;
  const Vec shoulder = swing.shoulder;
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
  auto drawLeg = [&](const std::array<Vec, 3>& joints, double shade) {
    const Material blue{blueSuit.ink - shade, blueSuit.relief},
        red{redSuit.ink - shade, redSuit.relief};
    const int part = canvas.newPart();
    canvas.limb(part, hip, joints[0], 0.058 * h, 0.043 * h, blue);
    canvas.limb(part, joints[0], joints[1], 0.042 * h, 0.03 * h, blue);
    const int boot = canvas.newPart();
    const Vec top = lerp(joints[0], joints[1], 0.6);
    canvas.limb(boot, top, joints[1], 0.036 * h, 0.032 * h, red);
    canvas.limb(boot, joints[1], joints[2], 0.03 * h, 0.021 * h, red);
    webAlongLimb(canvas, boot, top, joints[1], 0.038 * h, 1);
  };
  auto drawArm = [&](Vec from, Vec elbow, Vec wrist, double shade) {
    const Material red{redSuit.ink - shade, redSuit.relief};
    const int part = canvas.newPart();
    canvas.limb(part, from, elbow, 0.038 * h, 0.03 * h, red);
    canvas.limb(part, elbow, wrist, 0.03 * h, 0.025 * h, red);
    canvas.ellipse(part, wrist, 0.031 * h, 0.029 * h, 0, red);
    webAlongLimb(canvas, part, from, elbow, 0.04 * h, 2);
    webAlongLimb(canvas, part, elbow, wrist, 0.032 * h, 2);
  };

  // The far leg, the arm on the web and the free arm, the body, the near leg and the head: the
  // free arm reaches forward from the far side, so it leaves the spider on the chest in view.
  drawLeg(leg(16 - 8 * swing.speed + 14 * swing.lift, 50 + 14 * swing.lift), 0.16);
  drawArm(shoulder, swing.elbow, swing.hand, 0.16);
  const Vec freeShoulder = neck + down * (0.045 * h);
  const Vec freeElbow = freeShoulder + hanging(body + 40 + 15 * swing.speed) * (0.16 * h);
  const Vec freeWrist = freeElbow + hanging(body + 115 + 15 * swing.speed) * (0.14 * h);
  drawArm(freeShoulder, freeElbow, freeWrist, 0.08);

  const int torso = canvas.newPart();
  canvas.limb(torso, chest, pelvis, 0.075 * h, 0.06 * h, blueSuit);
  canvas.ellipse(torso, pelvis, 0.068 * h, 0.06 * h, tilt, blueSuit);
  drawChest(canvas, chest, neck, h, tilt, face, down);

  drawLeg(leg(44 - 12 * swing.speed + 20 * swing.lift, 84 + 22 * swing.lift), 0);

  drawMask(canvas, head, 0.078 * h, tilt, face, down);
  canvas.halo(halo, {1.5, 2.5});
}

std::string render() {
  std::string art;
  for (int f = 0; f < frameCount; ++f) {
    Canvas canvas(cols, rows);
    drawSkyline(canvas, f);
    drawHero(canvas, swingAt(double(f) / frameCount));
    if (f > 0) art += "\f\n";
    std::vector<std::string> lines = canvas.text();
    // The moon, behind whatever is drawn over it.
    for (std::size_t r = 0; r < moon.size(); ++r) {
      std::string& line = lines[std::size_t(moonAt.y) + r];
      const std::string_view row = moon[r];
      const std::size_t first = row.find_first_not_of(' ');
      line.resize(std::max(line.size(), std::size_t(moonAt.x) + row.size()), ' ');
      for (std::size_t c = first; c < row.size(); ++c) {
        char& cell = line[std::size_t(moonAt.x) + c];
        if (cell == ' ') cell = row[c];
      }
    }
    for (const std::string& line : lines) art += line + "\n";
  }
  return art;
}

}  // namespace

int main(int argc, char** argv) { return writeOrCheck(argc, argv, artFile, render()); }
