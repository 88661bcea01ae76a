// Renders frames/art/spidyswing.txt: a masked hero swinging on a web line over a city
// skyline. The camera travels with him, so the city scrolls under him while he swings on one
// web and flies on to the next; he is a skeleton posed from the swing and dressed in
// ellipses and tapered limbs, rasterised with 4x8 samples per character cell.
// Run from the repository root; with --check it compares instead of writing.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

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

// Rows of windows on a block, lined up with the character cells so every window is crisp.
double windowInk(Vec p, double left, double top, std::uint32_t lit) {
  const int col = int(std::floor(p.x - left)), row = int(std::floor((p.y - top) / 2));
  if (col < 2 || row < 1 || col % 5 > 2 || col % 5 == 0 || row % 3 != 1) return 0.0;
  const std::uint32_t hash =
      (std::uint32_t(col / 5) * 73856093u) ^ (std::uint32_t(row / 3) * 19349663u) ^ lit;
  return hash % 7 < 4 ? 0.5 : 0.2;
}

// Each layer of the city repeats along the street and scrolls by one repeat over the cycle, so
// the last frame runs on into the first: the blocks ten columns a frame, the haze of towers
// behind them half as fast.
struct Layer {
  int period;  // columns; the layer moves period / frameCount columns a frame
  std::uint32_t seed;
  double narrowest, widest;  // of a block, in columns
  double highest, lowest;    // rows of the tops of its blocks
  double tanks, storeys;     // how many of its blocks carry a water tank, or an upper storey
};
const Layer blocks{80, 7u, 22, 34, 125, 159, 0.3, 0.3};
constexpr int hazePeriod = 40;

// One period of hazy towers from `origin`: one silhouette, a light hatch with no outline.
void drawHaze(Canvas& canvas, int part, double origin) {
  Dice dice(20240611u);
  for (double x = 0; x < hazePeriod;) {
    const double left = origin + x, width = std::min(dice.roll(8, 15), hazePeriod - x + 2);
    const double top = dice.roll(170, 240);
    canvas.polygon(part,
                   {{left, top}, {left + width, top}, {left + width, groundY}, {left, groundY}},
                   [](Vec p) { return int(std::floor(p.y / 2)) % 2 ? 0.14 : 0.0; });
    x += width + dice.roll(0, 3);
  }
}

// One period of a layer of blocks with windows from `origin`, a whole column.
void drawBlocks(Canvas& canvas, const Layer& layer, int origin) {
  Dice dice(layer.seed);
  for (double x = 0; x < layer.period;) {
    // Blocks start on cell edges so their windows fill whole cells.
    const double width = std::floor(dice.roll(layer.narrowest, layer.widest));
    const double top = 2 * std::floor(dice.roll(layer.highest, layer.lowest));
    const int block = canvas.newPart();
    const std::uint32_t lit = std::uint32_t(dice.roll(0, 1e6));
    const double left = origin + std::floor(x);
    canvas.polygon(block,
                   {{left, top}, {left + width, top}, {left + width, groundY}, {left, groundY}},
                   [=](Vec p) { return windowInk(p, left, top, lit); });
    const double feature = dice.roll(0, 1);
    if (feature < layer.tanks) {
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
    } else if (feature < layer.tanks + layer.storeys) {
      // A narrower upper storey and an aerial.
      const double inset = std::floor(width * dice.roll(0.18, 0.3)), rise = dice.roll(14, 30);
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
    x += width + dice.roll(0, 6);
  }
}

void drawSkyline(Canvas& canvas, int frame) {
  const int haze = canvas.newPlainPart();
  const int hazeShift = hazePeriod * frame / frameCount;
  for (int copy = -1; copy * hazePeriod - hazeShift < cols; ++copy)
    drawHaze(canvas, haze, copy * hazePeriod - hazeShift);
  const int shift = blocks.period * frame / frameCount;
  for (int copy = -1; copy * blocks.period - shift < cols; ++copy)
    drawBlocks(canvas, blocks, copy * blocks.period - shift);
  // The street along the bottom.
  canvas.polygon(
      canvas.newPart(),
      {{-1, groundY - 6}, {cols + 1, groundY - 6}, {cols + 1, groundY + 1}, {-1, groundY + 1}},
      [](Vec) { return 0.0; });
}

// ---------------------------------------------------------------------------------------------
// The hero.

const Material redSuit{0.8, 0.26};
const Material blueSuit{0.56, 0.3};

constexpr double height = 200;
// The swing: on the web for the first half of the cycle, then a flight to the next web. The
// body's middle keeps its column and hangs at swingCentre at the bottom of the swing; it drops
// there from the height where it caught the web, rises as far again to let go, and its flight
// arcs up as high above that and down to the next web.
constexpr Vec swingCentre{236, 200};
constexpr double handToCentre = 0.5 * height;
constexpr double swingReach = 30;  // degrees the body swings either side of straight down
constexpr double swingDrop = 32;   // from the ends of the swing to its bottom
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
  auto drawLeg = [&](int part, const std::array<Vec, 3>& joints, double shade) {
    const Material blue{blueSuit.ink - shade, blueSuit.relief},
        red{redSuit.ink - shade, redSuit.relief};
    canvas.limb(part, hip, joints[0], 0.058 * h, 0.043 * h, blue);
    canvas.limb(part, joints[0], joints[1], 0.042 * h, 0.03 * h, blue);
    const int boot = canvas.newPart();
    canvas.limb(boot, lerp(joints[0], joints[1], 0.6), joints[1], 0.036 * h, 0.032 * h, red);
    canvas.limb(boot, joints[1], joints[2], 0.03 * h, 0.021 * h, red);
  };
  auto drawArm = [&](int part, Vec from, Vec elbow, Vec wrist, double shade) {
    const Material red{redSuit.ink - shade, redSuit.relief};
    canvas.limb(part, from, elbow, 0.038 * h, 0.03 * h, red);
    canvas.limb(part, elbow, wrist, 0.03 * h, 0.025 * h, red);
    canvas.ellipse(part, wrist, 0.031 * h, 0.029 * h, 0, red);
  };

  // The far leg, then the arm on the web, the body, the near leg, the head and the free arm.
  drawLeg(canvas.newPart(), leg(16 - 8 * swing.speed + 14 * swing.lift, 50 + 14 * swing.lift),
          0.16);
  drawArm(canvas.newPart(), shoulder, swing.elbow, swing.hand, 0.12);

  const int torso = canvas.newPart();
  canvas.limb(torso, chest, pelvis, 0.07 * h, 0.062 * h, blueSuit);
  canvas.ellipse(torso, pelvis, 0.07 * h, 0.062 * h, tilt, blueSuit);
  // The red front of the suit over the blue sides.
  const int front = canvas.newPart();
  canvas.ellipse(front, chest, 0.085 * h, 0.11 * h, tilt, redSuit, [=](Vec p) {
    return dot(p - chest, face) > -0.045 * h + 0.2 * dot(p - chest, down);
  });
  canvas.limb(front, chest - down * (0.04 * h), neck, 0.06 * h, 0.04 * h, redSuit);

  drawLeg(canvas.newPart(), leg(44 - 12 * swing.speed + 20 * swing.lift, 84 + 22 * swing.lift), 0);

  // The masked head with one large white lens.
  const double hr = 0.075 * h;
  canvas.ellipse(canvas.newPart(), head, hr * 0.86, hr, tilt, redSuit);
  const Vec brow = head + face * (hr * 0.6) - down * (hr * 0.05);
  canvas.ellipse(canvas.newPart(), brow - face * (hr * 0.1) - down * (hr * 0.12), hr * 0.44,
                 hr * 0.28, tilt - 0.5, Material{0.0, 0.0});

  const Vec freeShoulder = neck + down * (0.045 * h);
  const Vec freeElbow = freeShoulder + hanging(body + 40 + 15 * swing.speed) * (0.16 * h);
  const Vec freeWrist = freeElbow + hanging(body + 115 + 15 * swing.speed) * (0.14 * h);
  drawArm(canvas.newPart(), freeShoulder, freeElbow, freeWrist, 0);
  canvas.halo(halo, {1.5, 2.5});
}

std::string render() {
  std::string art;
  for (int f = 0; f < frameCount; ++f) {
    Canvas canvas(cols, rows);
    drawSkyline(canvas, f);
    drawHero(canvas, swingAt(double(f) / frameCount));
    if (f > 0) art += "\f\n";
    for (const std::string& line : canvas.text()) art += line + "\n";
  }
  return art;
}

}  // namespace

int main(int argc, char** argv) { return writeOrCheck(argc, argv, artFile, render()); }
