// Renders frames/art/bnr.txt: two caped heroes running side by side, drawn as shaded
// silhouettes. Each figure is a skeleton posed from the run phase and dressed in ellipses,
// tapered limbs and polygons, rasterised with 4x8 samples per character cell.
// Run from the repository root; with --check it compares instead of writing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "raster.hpp"
#include "write_or_check.hpp"

namespace {

using namespace raster;

constexpr int cols = 400;
constexpr int rows = 174;
constexpr int frameCount = 10;
const char* const artFile = "frames/art/bnr.txt";

// ---------------------------------------------------------------------------------------------
// The run cycle.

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

// The ground passes this far each cycle; the pavement's joints scroll by as much, so a planted
// foot stays on its spot of pavement.
constexpr double groundPerCycle = 384;

struct Build {
  double height;  // standing height in units, soles to crown
  double headShare;
  double lean;
  double stance;  // the share of the cycle each foot is on the ground; the rest is flight
  double bob;     // how far the hips rise and fall, lowest at mid-stance, highest in flight
};

double thighOf(const Build& b) { return 0.25 * b.height; }
double shinOf(const Build& b) { return 0.225 * b.height; }
double footOf(const Build& b) { return 0.105 * b.height; }
// The ankle stands this high over the sole, the toe's tip this high.
double ankleLift(const Build& b) { return 0.035 * b.height; }
double toeLift(const Build& b) { return 0.012 * b.height; }
// Half the ground a planted foot travels under the hip.
double halfStride(const Build& b) { return groundPerCycle * b.stance / 2; }
// How far ahead of the hip the foot strikes: a runner lands close under himself and pushes off
// far behind.
double strikeAhead(const Build& b) { return 0.55 * halfStride(b); }

// How high the hip stands over the planted ankle at contact and push-off: the leg's reach
// there, a little short of straight.
double hipAtContact(const Build& b) {
  const double reach = 0.985 * (thighOf(b) + shinOf(b)), s = strikeAhead(b);
  return std::sqrt(reach * reach - s * s) - 0.007 * b.height;
}

// The hip's height over the ankles' line through the cycle: two smooth dips a cycle, one at
// each mid-stance, two rises, one in each flight, so the head never hitches.
double hipHeight(const Build& b, double phase) {
  const double flightMiddle = b.stance + (0.5 - b.stance) / 2;
  return hipAtContact(b) + b.bob * std::cos(4 * pi * (phase - flightMiddle));
}

// A curve through keys at times t, its tangents from the neighbouring keys (a Catmull-Rom spline
// over uneven steps).
struct Key2 {
  double t;
  Vec p;
};
Vec throughKeys(const std::vector<Key2>& keys, double t) {
  std::size_t i = 1;
  while (i + 2 < keys.size() && keys[i + 1].t < t) ++i;
  const Key2 &k0 = keys[i - 1], &k1 = keys[i], &k2 = keys[i + 1], &k3 = keys[i + 2];
  const double span = k2.t - k1.t, u = (t - k1.t) / span;
  const Vec m1 = (k2.p - k0.p) * (span / (k2.t - k0.t));
  const Vec m2 = (k3.p - k1.p) * (span / (k3.t - k1.t));
  const double u2 = u * u, u3 = u2 * u;
  return k1.p * (2 * u3 - 3 * u2 + 1) + m1 * (u3 - 2 * u2 + u) + k2.p * (-2 * u3 + 3 * u2) +
         m2 * (u3 - u2);
}

// A planted foot, `along` (0 at contact, 1 at push-off) through its stance: the toe keeps to its
// spot on the ground, which passes back under the hip at the ground's speed, and the heel rises
// off it in the last half. Returns the ankle against the hip, and the foot's angle below level.
Vec plantedAnkle(const Build& b, double u, double& footAngle) {
  const double along = u / b.stance;
  const double s = halfStride(b), f = footOf(b);
  const double flat = std::asin((ankleLift(b) - toeLift(b)) / f);
  const double rise = std::clamp((along - 0.55) / 0.45, 0.0, 1.0);
  footAngle = flat + (radians(42) - flat) * rise * rise * (3 - 2 * rise);
  const double ground = hipHeight(b, u) + ankleLift(b);  // from the hip down to the sole's line
  const Vec toe{strikeAhead(b) - 2 * s * along + f * std::cos(flat), ground - toeLift(b)};
  return toe - Vec{std::cos(footAngle), std::sin(footAngle)} * f;
}

// The knee of a leg reaching from hip to ankle, always bent forward.
Vec kneeBetween(Vec hip, Vec ankle, double thigh, double shin) {
  const Vec d = ankle - hip;
  const double reach = std::min(length(d), 0.999 * (thigh + shin));
  const Vec along = d * (1 / length(d)), forward{along.y, -along.x};
  const double a = (thigh * thigh - shin * shin + reach * reach) / (2 * reach);
  return hip + along * a + forward * std::sqrt(std::max(0.0, thigh * thigh - a * a));
}

// One leg at phase u of its own stride (0 when its foot strikes): planted through the stance,
// then the heel flicks up behind, the knee drives forward and high, and the shin reaches out and
// paws back to strike again.
Leg poseLeg(Vec hip, const Build& b, double u) {
  u -= std::floor(u);
  const double legReach = thighOf(b) + shinOf(b);
  double footAngle = 0;
  Vec ankle;
  if (u <= b.stance) {
    ankle = plantedAnkle(b, u, footAngle);
  } else {
    double a0, a1, a2, a3;
    const Vec before = plantedAnkle(b, b.stance - 0.04, a0);
    const Vec pushOff = plantedAnkle(b, b.stance, a1);
    const Vec strike = plantedAnkle(b, 0, a2);
    const Vec after = plantedAnkle(b, 0.04, a3);
    const double swing = 1 - b.stance;
    auto at = [&](double x, double y) { return Vec{x * legReach, y * legReach}; };
    const std::vector<Key2> path = {
        {-0.04 / swing, before},
        {0, pushOff},
        {0.18, at(-0.45, 0.56)},
        {0.4, at(0.02, 0.44)},
        {0.68, at(0.4, 0.62)},
        {0.87, Vec{strikeAhead(b), 0} + at(0.12, 0.85)},
        {1, strike},
        {1 + 0.04 / swing, after},
    };
    const double t = (u - b.stance) / swing;
    ankle = throughKeys(path, t);
    const std::vector<Key2> angles = {
        {-0.04 / swing, {a0, 0}},    {0, {a1, 0}},
        {0.2, {radians(75), 0}},     {0.5, {radians(55), 0}},
        {0.8, {radians(18), 0}},     {1, {a2, 0}},
        {1 + 0.04 / swing, {a3, 0}},
    };
    footAngle = throughKeys(angles, t).x;
  }
  Leg leg;
  leg.hip = hip;
  leg.ankle = hip + ankle;
  leg.knee = kneeBetween(hip, leg.ankle, thighOf(b), shinOf(b));
  leg.toe = leg.ankle + Vec{std::cos(footAngle), std::sin(footAngle)} * footOf(b);
  return leg;
}

// An arm at phase u of the leg on its side: it swings back as that leg reaches forward, and
// pumps on without a pause, the elbow closing as the hand comes up to the chest in front and
// opening as it drives back past the hip.
Arm poseArm(Vec shoulder, const Build& b, double u, double lean) {
  const double forward = std::cos(2 * pi * (u - 0.4));
  const double upper = lean - 10 + 55 * forward;
  const double elbow = 80 + 28 * forward;
  Arm arm;
  arm.shoulder = shoulder;
  arm.elbow = shoulder + hanging(upper) * (0.165 * b.height);
  arm.wrist = arm.elbow + hanging(upper + elbow) * (0.145 * b.height);
  arm.hand = arm.wrist + hanging(upper + elbow + 10) * (0.05 * b.height);
  return arm;
}

Skeleton pose(const Build& b, Vec base, double phase) {
  Skeleton s;
  s.lean = b.lean + 2 * std::sin(2 * pi * (2 * phase - 0.1));
  s.hip = {base.x, base.y - ankleLift(b) - hipHeight(b, phase)};
  const Vec up = {std::sin(radians(s.lean)), -std::cos(radians(s.lean))};
  s.neck = s.hip + up * (0.30 * b.height);
  const Vec headUp = {std::sin(radians(s.lean * 0.5)), -std::cos(radians(s.lean * 0.5))};
  s.head = s.neck + headUp * (b.headShare * b.height * 0.62);
  // The far hip sits a little behind the near one, so a thigh never hides the other whole.
  s.nearLeg = poseLeg(s.hip, b, phase);
  s.farLeg = poseLeg(s.hip + Vec{-0.045 * b.height, -0.01 * b.height}, b, phase + 0.5);
  const Vec shoulder = s.neck - up * (0.045 * b.height);
  s.nearArm = poseArm(shoulder, b, phase, s.lean);
  s.farArm = poseArm(shoulder + Vec{-0.035 * b.height, -0.004 * b.height}, b, phase + 0.5, s.lean);
  return s;
}

// ---------------------------------------------------------------------------------------------
// The figures.

// Light on a dark screen is dense ink: the skin and the eyes are the brightest of a face, so a
// face never reads as a hole, and a mask or a cowl is darker round it.
struct Dress {
  Material suit, far, boot, glove, cape, skin, belt, eye, mask, hair;
};

// A round-ended tube shaded as a cylinder across its axis even in its ends, so where two limbs
// meet at a joint the cloth turns smoothly rather than showing a ball.
void smoothLimb(Canvas& canvas, int part, Vec a, Vec b, double ra, double rb, Material m) {
  const Vec axis = b - a;
  const double len2 = std::max(dot(axis, axis), 1e-9);
  const Vec across = perp(axis) * (1 / std::sqrt(len2));
  auto radiusAt = [=](Vec p, Vec& centre) {
    const double t = std::clamp(dot(p - a, axis) / len2, 0.0, 1.0);
    centre = a + axis * t;
    return ra + (rb - ra) * t;
  };
  const double r = std::max(ra, rb);
  canvas.paint(
      part, {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r},
      {std::max(a.x, b.x) + r, std::max(a.y, b.y) + r},
      [=](Vec p) {
        Vec centre;
        const double radius = radiusAt(p, centre);
        return dot(p - centre, p - centre) <= radius * radius;
      },
      [=](Vec p) {
        Vec centre;
        const double radius = radiusAt(p, centre);
        const double side = std::clamp(dot(p - centre, across) / radius, -1.0, 1.0);
        return inkOf(m, across.x * side, across.y * side, std::sqrt(1 - side * side));
      });
}

// A leg is one piece of cloth, unseamed at the knee; its shading turns there with the limb.
void drawLeg(Canvas& canvas, int part, const Leg& leg, double h, const Material& cloth,
             const Material& boot) {
  smoothLimb(canvas, part, leg.hip, leg.knee, 0.062 * h, 0.044 * h, cloth);
  smoothLimb(canvas, part, leg.knee, leg.ankle, 0.043 * h, 0.03 * h, cloth);
  // The boot: a shaft over the lower shin and a foot with a heel.
  smoothLimb(canvas, part, lerp(leg.knee, leg.ankle, 0.55), leg.ankle, 0.038 * h, 0.034 * h, boot);
  smoothLimb(canvas, part, leg.ankle, leg.toe, 0.033 * h, 0.022 * h, boot);
}

void drawArm(Canvas& canvas, int part, const Arm& arm, double h, const Material& cloth,
             const Material& glove) {
  smoothLimb(canvas, part, arm.shoulder, arm.elbow, 0.04 * h, 0.032 * h, cloth);
  smoothLimb(canvas, part, arm.elbow, arm.wrist, 0.031 * h, 0.026 * h, cloth);
  smoothLimb(canvas, part, lerp(arm.elbow, arm.wrist, 0.45), arm.wrist, 0.033 * h, 0.028 * h,
             glove);
  smoothLimb(canvas, part, arm.wrist, arm.hand, 0.03 * h, 0.026 * h, glove);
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
  smoothLimb(canvas, part, s.hip, chestCentre, waist * h, chest * h, cloth);
  smoothLimb(canvas, part, chestCentre, s.neck - up * (0.035 * h), chest * h, chest * 0.8 * h,
             cloth);
  smoothLimb(canvas, part, s.neck - up * (0.03 * h), s.head, 0.034 * h, 0.034 * h, cloth);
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
    {0.78, 0.18},    // suit
    {0.58, 0.15},    // far limbs
    {0.92, 0.15},    // boots
    {0.90, 0.15},    // gloves
    {0.815, 0.085},  // cape: '#' and '%' alone
    {0.93, 0.06},    // skin
    {0.97, 0.0},     // belt
    {1.0, 0.0},      // eyes
    {0.60, 0.25},    // cowl
    {0.0, 0.0},      // no hair shows
};

const Dress smallDress = {
    {0.62, 0.18},  // tunic
    {0.52, 0.15},  // far leg
    {0.88, 0.15},  // boots
    {0.62, 0.15},  // gloves
    {0.60, 0.08},  // cape
    {0.9, 0.08},   // skin
    {0.97, 0.0},   // belt
    {1.0, 0.0},    // eyes
    {0.3, 0.1},    // domino mask
    {0.5, 0.25},   // hair
};

// The tall hero: a cowl with pointed ears, a half mask over the eyes, a scalloped cape.
void drawTallHero(Canvas& canvas, Vec base, double phase) {
  const Build b{300, 0.125, 14, 0.25, 5};
  const double h = b.height;
  const Dress& d = tallDress;
  const Skeleton s = pose(b, base, phase);
  // A blank edge round him, so a lamp post or the city behind never runs into a limb.
  const int halo = canvas.newHaloPart();
  drawCape(canvas, canvas.newPart(), s, h, 0.53, 0.08, 4, phase, d.cape);
  // The far arm hangs further from the viewer than the far leg, so the leg passes in front of it.
  drawArm(canvas, canvas.newPart(), s.farArm, h, d.far,
          Material{d.glove.ink - 0.2, d.glove.relief});
  drawLeg(canvas, canvas.newPart(), s.farLeg, h, d.far, Material{d.boot.ink - 0.3, d.boot.relief});
  // The near leg grows out of the body without a seam at the hip, and the belt lies on them.
  const int body = canvas.newPart();
  drawTorso(canvas, body, s, h, 0.108, 0.07, d.suit);
  drawLeg(canvas, body, s.nearLeg, h, d.suit, d.boot);
  drawBelt(canvas, canvas.newPlainPart(), s, h, 0.07, d.belt);

  // Head: the cowl, two ears, the bare jaw below the mask line, and a narrow eye.
  const int head = canvas.newPart();
  const double tilt = radians(s.lean * 0.5);
  const Vec up = {std::sin(tilt), -std::cos(tilt)};
  const Vec face = perp(up);
  const double hr = 0.5 * b.headShare * h;
  canvas.ellipse(head, s.head, hr * 0.86, hr, tilt, d.mask);
  for (double side : {-1.0, 1.0}) {
    const Vec root = s.head + up * (hr * 0.6) + face * (side * hr * 0.32 - hr * 0.12);
    const std::vector<Vec> ear = {root - face * (hr * 0.26),
                                  root + up * (hr * 0.85) + face * (hr * 0.05),
                                  root + face * (hr * 0.22)};
    canvas.polygon(head, ear, [=](Vec) { return d.mask.ink; });
  }
  const Vec jaw = s.head + face * (hr * 0.3) + up * (-hr * 0.35);
  const int skin = canvas.newPart();
  canvas.ellipse(skin, jaw, hr * 0.62, hr * 0.62, tilt, d.skin, [=](Vec p) {
    const Vec q = p - s.head;
    return dot(q, up) < -hr * 0.12 + dot(q, face) * 0.35 && dot(q, face) > -hr * 0.2 &&
           dot(q, q) < hr * hr * 0.95;
  });
  const Vec eye = s.head + face * (hr * 0.5) + up * (hr * 0.12);
  canvas.ellipse(canvas.newPart(), eye, hr * 0.26, hr * 0.11, tilt - 0.15, d.eye);

  drawArm(canvas, canvas.newPart(), s.nearArm, h, d.suit, d.glove);
  canvas.halo(halo, {2.5, 3.5});
}

// The small hero: spiky hair, a domino mask, a tunic and a short plain cape.
void drawSmallHero(Canvas& canvas, Vec base, double phase) {
  const Build b{230, 0.155, 12, 0.24, 4};
  const double h = b.height;
  const Dress& d = smallDress;
  const Skeleton s = pose(b, base, phase);
  // A blank edge round the whole of him where he runs across the tall hero's legs and the
  // city behind, which would otherwise run into him.
  const int halo = canvas.newHaloPart();
  drawCape(canvas, canvas.newPart(), s, h, 0.34, 0.12, 0, phase + 0.2, d.cape);
  const Material tights{0.70, 0.15};
  drawArm(canvas, canvas.newPart(), s.farArm, h, Material{d.skin.ink - 0.25, d.skin.relief},
          Material{d.glove.ink - 0.2, d.glove.relief});
  drawLeg(canvas, canvas.newPart(), s.farLeg, h, d.far, Material{d.boot.ink - 0.3, d.boot.relief});
  const int body = canvas.newPart();
  drawTorso(canvas, body, s, h, 0.085, 0.07, d.suit);
  drawLeg(canvas, body, s.nearLeg, h, tights, d.boot);
  drawBelt(canvas, canvas.newPlainPart(), s, h, 0.07, d.belt);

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
    return inkOf(d.hair, q.x, q.y, std::sqrt(std::max(0.0, 1 - dot(q, q))));
  });
  const int mask = canvas.newPart();
  const Vec brow = s.head + face * (hr * 0.42) + up * (hr * 0.1);
  canvas.ellipse(mask, brow, hr * 0.52, hr * 0.27, tilt, d.mask,
                 [=](Vec p) { return dot(p - s.head, face) < hr * 0.84; });
  canvas.ellipse(canvas.newPart(), brow + face * (hr * 0.16), hr * 0.2, hr * 0.11, tilt - 0.1,
                 d.eye);

  drawArm(canvas, canvas.newPart(), s.nearArm, h, d.skin, d.glove);
  canvas.halo(halo, {2.5, 3.5});
}

// ---------------------------------------------------------------------------------------------

constexpr double groundY = 332;
// The pavement's joints and the lamp posts scroll back as fast as a planted foot, by whole
// periods over the cycle so the loop closes; the road's dashes are nearer and pass faster.
// Each moves well under half its period a frame, so it reads as moving the right way.
constexpr int jointPeriod = 192, jointsPerCycle = 2;
constexpr int dashPeriod = 160, dashesPerCycle = 3;
constexpr int lampPeriod = 384;
static_assert(jointPeriod * jointsPerCycle == int(groundPerCycle) &&
              lampPeriod == int(groundPerCycle));

// How far a pattern of `period` columns has scrolled back by `frame`, within one period.
int scrolled(int period, int perCycle, int frame) {
  return period * perCycle * frame / frameCount % period;
}

// A full moon high on the right, clear of the top edge and over the lamps, lit, its seas a shade
// darker and soft-edged.
void drawMoon(Canvas& canvas) {
  const Vec moon{352, 17};
  canvas.ellipse(canvas.newPart(), moon, 9, 9, 0, Material{0.58, 0.04});
  const int seas = canvas.newPlainPart();
  const Material sea{0.44, 0.02};
  canvas.ellipse(seas, moon + Vec{-3.5, -2.8}, 3.8, 2.8, 0.3, sea);
  canvas.ellipse(seas, moon + Vec{3.8, 1.8}, 2.8, 3.5, -0.4, sea);
  canvas.ellipse(seas, moon + Vec{-1.8, 4.2}, 2.2, 1.8, 0.1, sea);
}

// The city across the street, far off: hazy towers in a sparse hatch, dim enough that the
// runners' far limbs stand out against it, their windows a scatter
// of dots. It passes at a third of the street's pace, one period a cycle, so the loop closes.
constexpr int cityPeriod = 120;

void drawCityPeriod(Canvas& canvas, int part, double origin) {
  Dice dice(4711u);
  for (double x = 0; x < cityPeriod - 4;) {
    const double left = origin + x;
    const double width = std::min(std::floor(dice.roll(14, 34)), cityPeriod - x);
    const double top = 2 * std::floor(dice.roll(96, 146));
    const std::uint32_t lit = std::uint32_t(dice.roll(0, 1 << 20));
    canvas.polygon(
        part, {{left, top}, {left + width, top}, {left + width, groundY}, {left, groundY}},
        [=](Vec p) {
          const int col = int(std::floor(p.x - left)), row = int(std::floor(p.y / 2));
          const bool window = col % 4 == 2 && row % 3 == 1 && ((col * 7 + row * 13 + lit) % 5) < 2;
          return window ? 0.3 : (row % 2 && col % 2 ? 0.13 : 0.0);
        });
    x += width + std::floor(dice.roll(1, 5));
  }
}

void drawSkyline(Canvas& canvas, int frame) {
  const int city = canvas.newPlainPart();
  const int shift = scrolled(cityPeriod, 1, frame);
  for (double x = -shift; x < cols; x += cityPeriod) drawCityPeriod(canvas, city, x);
}

// Lamp posts along the back of the pavement, taller than the runners, so a lamp passes over
// their heads rather than through them: a post, an arm reaching over the pavement, and the
// lamp, below the moon.
void drawLampPost(Canvas& canvas, double x) {
  const int post = canvas.newPart();
  const Material iron{0.42, 0.15};
  canvas.limb(post, {x, groundY}, {x, 37}, 2.6, 1.8, iron);
  canvas.limb(post, {x, 39}, {x + 10, 28}, 1.6, 1.6, iron);
  canvas.limb(post, {x + 10, 28}, {x + 24, 30}, 1.6, 1.6, iron);
  canvas.ellipse(post, {x + 24, 35}, 5, 5, 0, Material{0.95, 0.0});
}

void drawBackdrop(Canvas& canvas, int frame) {
  drawMoon(canvas);
  drawSkyline(canvas, frame);
  // Placed so that no frame shows a lamp whose post has already left the picture.
  const int lamps = scrolled(lampPeriod, 1, frame);
  for (double x = 160 - lamps; x < cols + 30; x += lampPeriod) drawLampPost(canvas, x);
}

// The pavement, its joints running toward a vanishing point far up the street, then the kerb
// and the road. Drawn over the runners' soles, so a planted foot stands on it.
void drawGround(Canvas& canvas, int frame) {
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
    drawBackdrop(canvas, f);
    drawTallHero(canvas, {155, groundY}, phase);
    drawSmallHero(canvas, {319, groundY}, phase + 0.3);
    drawGround(canvas, f);
    if (f > 0) art += "\f\n";
    for (const std::string& line : canvas.text()) art += line + "\n";
  }
  return art;
}

}  // namespace

int main(int argc, char** argv) { return writeOrCheck(argc, argv, artFile, render()); }
