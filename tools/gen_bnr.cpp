// Renders frames/art/bnr.txt: two caped heroes running side by side, drawn as shaded
// silhouettes. Each figure is a skeleton posed from the run phase and dressed in ellipses,
// tapered limbs and polygons, rasterised with 4x8 samples per character cell.
// Run from the repository root; with --check it compares instead of writing.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "artfile.hpp"
#include "raster.hpp"

namespace {

using namespace raster;

constexpr int cols = 400;
constexpr int rows = 174;
constexpr int frameCount = 10;
const char* const artFile = "frames/art/bnr.txt";

Vec bezier(Vec a, Vec b, Vec c, Vec d, double t) {
  const double s = 1 - t;
  return a * (s * s * s) + b * (3 * s * s * t) + c * (3 * s * t * t) + d * (t * t * t);
}

// Appends a cubic curve to an outline, leaving out its first point.
void appendCurve(std::vector<Vec>& outline, Vec a, Vec b, Vec c, Vec d, int steps = 40) {
  for (int i = 1; i <= steps; ++i) outline.push_back(bezier(a, b, c, d, double(i) / steps));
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
const std::vector<double> thighKeys = {24, 6, -14, -30, -22, 14, 48, 42};
const std::vector<double> kneeKeys = {16, 34, 26, 34, 88, 112, 78, 30};
// How far the toes point down from square to the shin.
const std::vector<double> ankleKeys = {-4, -10, 4, 30, 38, 26, 12, 0};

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
  double stride;  // how far the thighs swing, against the tall hero's; a shorter runner
                  // reaches further to keep pace with the ground
};

Leg poseLeg(Vec hip, const Build& b, double phase) {
  const double stride = loopSpline(thighKeys, phase);
  const double thigh = stride + (b.stride - 1) * (stride - 9);
  const double knee = loopSpline(kneeKeys, phase);
  const double ankle = loopSpline(ankleKeys, phase);
  Leg leg;
  leg.hip = hip;
  leg.knee = hip + hanging(thigh) * (0.25 * b.height);
  leg.ankle = leg.knee + hanging(thigh - knee) * (0.225 * b.height);
  leg.toe = leg.ankle + hanging(thigh - knee + 90 - ankle) * (0.105 * b.height);
  return leg;
}

Arm poseArm(Vec shoulder, const Build& b, double phase) {
  // The arm swings against the leg on its side: back while that thigh comes forward.
  const double thigh = loopSpline(thighKeys, phase);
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
  s.lean = b.lean + 3 * std::sin(2 * pi * (2 * phase - 0.1));
  // Pose with the hip at the origin, then lift the body so the lower foot meets the ground.
  const Leg nearLeg = poseLeg({0, 0}, b, phase), farLeg = poseLeg({0, 0}, b, phase + 0.5);
  auto lowest = [&](const Leg& leg) {
    return std::max({leg.ankle.y + 0.035 * b.height, leg.toe.y + 0.012 * b.height});
  };
  // Both feet leave the ground briefly after each push-off.
  const double flight = std::pow(std::max(0.0, std::cos(4 * pi * (phase - 0.44))), 2);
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

// A cape streaming back from the shoulders in the wind of the run: a sheet between an upper and
// a lower edge, each point of it named by how far along it lies (0 at the shoulders, 1 at the
// hem) and how far across (0 on the upper edge, 1 on the lower). A wave runs along it once per
// cycle.
struct CapeSheet {
  Vec top, low, topDir, lowDir;
  double span, drop, wave, phase;

  // Both edges swell the same way, so the sheet keeps its width out to the hem.
  Vec at(double along, double across) const {
    auto edge = [&](Vec start, Vec dir) {
      return start + dir * (span * along) + Vec{0, drop * along * along};
    };
    const Vec swell =
        perp(topDir + lowDir) *
        (0.5 * wave * along * std::sin(2 * pi * (1.25 * along - phase - 0.04 * across)));
    return lerp(edge(top, topDir), edge(low, lowDir), across) + swell;
  }

  // The (along, across) of a point on the sheet, found by Newton's method.
  Vec coordinatesOf(Vec p) const {
    double along = 0.5, across = 0.5;
    constexpr double e = 1e-4;
    for (int k = 0; k < 8; ++k) {
      const Vec miss = at(along, across) - p;
      const Vec dAlong = (at(along + e, across) - at(along - e, across)) * (0.5 / e);
      const Vec dAcross = (at(along, across + e) - at(along, across - e)) * (0.5 / e);
      const double det = cross(dAlong, dAcross);
      if (std::abs(det) < 1e-12) break;
      along -= cross(miss, dAcross) / det;
      across -= cross(dAlong, miss) / det;
    }
    return {along, std::clamp(across, 0.0, 1.0)};
  }
};

// `points` cuts the hem into scallops between points, or leaves it straight when zero. The
// outline runs along the sheet's edges and hem, so however the wave bends it, it never crosses
// itself. The shading belongs to the cloth, folds running its length and light on the slopes of
// the wave, and travels with it; it stays within two neighbouring shades, so the cloth's motion
// never steps a cell's brightness far.
void drawCape(Canvas& canvas, int part, const Skeleton& s, double h, double reach, double drop,
              int points, double phase, const Material& cloth) {
  const Vec up = {std::sin(radians(s.lean)), -std::cos(radians(s.lean))};
  const Vec back = perp(up) * -1.0;  // pointing behind the runner
  CapeSheet sheet;
  sheet.top = s.neck + back * (0.035 * h) + up * (0.01 * h);
  sheet.low = s.neck - up * (0.2 * h) + back * (0.07 * h);
  sheet.topDir = Vec{-std::cos(radians(18)), std::sin(radians(18))};
  sheet.lowDir = Vec{-std::cos(radians(33)), std::sin(radians(33))};
  sheet.span = reach * h;
  sheet.drop = drop * h;
  sheet.wave = 0.055 * h;
  sheet.phase = phase;
  // The hem sweeps back from the lower corner to the upper one, so it meets the lower edge at an
  // open angle however the wave bends the sheet, and no corner thins to a splinter.
  constexpr double hemSweep = 0.3;
  const double scallopDepth =
      points > 0 ? 0.45 * length(sheet.at(1, 0) - sheet.at(1 - hemSweep, 1)) / points / sheet.span
                 : 0;
  auto hemAt = [&](double across) {
    const double k = points * across;
    return 1 - hemSweep * across - scallopDepth * std::sin(pi * (k - std::floor(k)));
  };
  std::vector<Vec> outline;
  constexpr int edgeSteps = 60, hemSteps = 64;
  for (int i = 0; i <= edgeSteps; ++i) outline.push_back(sheet.at(double(i) / edgeSteps, 0));
  for (int i = 1; i < hemSteps; ++i) {
    const double across = double(i) / hemSteps;
    outline.push_back(sheet.at(hemAt(across), across));
  }
  for (int i = edgeSteps; i >= 0; --i)
    outline.push_back(sheet.at((1 - hemSweep) * i / edgeSteps, 1));
  canvas.polygon(part, outline, [=](Vec p) {
    const Vec c = sheet.coordinatesOf(p);
    const double fold = std::sin(2 * pi * 3 * c.y);
    const double slope = std::cos(2 * pi * (1.25 * c.x - phase - 0.04 * c.y));
    return std::clamp(cloth.ink + cloth.relief * (0.6 * fold + 0.4 * slope), 0.0, 1.0);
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

const Dress tallDress = {
    {0.80, 0.30},    // suit
    {0.58, 0.25},    // far limbs
    {0.92, 0.15},    // boots
    {0.90, 0.15},    // gloves
    {0.815, 0.085},  // cape: '#' and '%' alone
    {0.12, 0.18},    // skin
    {0.30, 0.25},    // belt
    {0.0, 0.0},      // eye
};

const Dress smallDress = {
    {0.46, 0.30},  // tunic
    {0.50, 0.25},  // far limbs
    {0.88, 0.15},  // boots
    {0.84, 0.15},  // gloves
    {0.36, 0.09},  // cape
    {0.12, 0.18},  // skin
    {0.22, 0.25},  // belt
    {0.0, 0.0},    // eye
};

// The tall hero: a cowl with pointed ears, a half mask over the eyes, a scalloped cape.
void drawTallHero(Canvas& canvas, Vec base, double phase) {
  const Build b{300, 0.125, 14, 44, 1};
  const double h = b.height;
  const Dress& d = tallDress;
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
  const Build b{214, 0.155, 12, 40, 1.3};
  const double h = b.height;
  const Dress& d = smallDress;
  const Skeleton s = pose(b, base, phase);
  // A blank edge round the cape where it streams across the tall hero's legs, which would
  // otherwise run into it.
  const int halo = canvas.newHaloPart();
  drawCape(canvas, canvas.newPart(), s, h, 0.5, 0.14, 0, phase + 0.2, d.cape);
  canvas.halo(halo, {1.5, 2.5});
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

constexpr double groundY = 332;
// The pavement joints scroll back as fast as the tall hero's planted foot, by whole periods
// over the cycle so the loop closes; the road's dashes are nearer and pass faster. Each moves
// well under half its period a frame, so it reads as moving the right way.
constexpr int jointPeriod = 120, jointsPerCycle = 3;
constexpr int dashPeriod = 160, dashesPerCycle = 3;

// How far a pattern of `period` columns has scrolled back by `frame`, within one period.
int scrolled(int period, int perCycle, int frame) {
  return period * perCycle * frame / frameCount % period;
}

void drawBackground(Canvas& canvas, int frame) {
  // A full moon high on the right, with a few faint seas.
  const Vec moon{352, 58};
  canvas.ellipse(canvas.newPart(), moon, 36, 36, 0, Material{0.08, 0.1});
  canvas.ellipse(canvas.newPart(), moon + Vec{-10, -8}, 9, 7, 0.3, Material{0.22, 0.05});
  canvas.ellipse(canvas.newPart(), moon + Vec{12, 10}, 7, 5, -0.4, Material{0.22, 0.05});
  canvas.ellipse(canvas.newPart(), moon + Vec{-4, 18}, 5, 4, 0, Material{0.22, 0.05});
  // The pavement, its joints running toward a vanishing point far up the street, then the
  // kerb and the road.
  constexpr double kerbY = groundY + 10, bottom = 2.0 * rows + 1;
  const int pavement = canvas.newPart();
  canvas.polygon(pavement, {{-1, groundY}, {cols + 1, groundY}, {cols + 1, kerbY}, {-1, kerbY}},
                 [](Vec) { return 0.0; });
  const int joints = scrolled(jointPeriod, jointsPerCycle, frame);
  for (double x = 14 - joints; x < cols + 40; x += jointPeriod) {
    canvas.line(pavement, {x, groundY}, {x + (x - cols / 2.0) * (kerbY - groundY) / 180, kerbY});
  }
  canvas.polygon(canvas.newPart(),
                 {{-1, kerbY}, {cols + 1, kerbY}, {cols + 1, bottom}, {-1, bottom}},
                 [](Vec) { return 0.0; });
  // Dashes down the middle of the road.
  const int dashes = scrolled(dashPeriod, dashesPerCycle, frame);
  for (double x = 30 - dashes - dashPeriod; x < cols; x += dashPeriod)
    canvas.line(canvas.parts(), {x, kerbY + 3.5}, {x + 48, kerbY + 3.5});
}

std::string render() {
  std::string art;
  for (int f = 0; f < frameCount; ++f) {
    const double phase = double(f) / frameCount;
    Canvas canvas(cols, rows);
    drawBackground(canvas, f);
    drawTallHero(canvas, {176, groundY}, phase);
    drawSmallHero(canvas, {307, groundY}, phase + 0.3);
    if (f > 0) art += "\f\n";
    for (const std::string& line : canvas.text()) art += line + "\n";
  }
  return art;
}

}  // namespace

int main(int argc, char** argv) { return writeOrCheck(argc, argv, artFile, render()); }
