// The heroine: a small mage girl in a red and white outfit with a staff.
// One parametric drawing covers the 19 action pictures and the shooting
// poses, so every sheet shares the same body and proportions.
#include "art.h"

#include <cmath>
#include <numbers>

namespace art {
namespace {

constexpr int heroCells = 32; // drawn at half the 64-pixel frame
constexpr int heroFrameCount = 19;
constexpr int sheetColumns = 5;
constexpr int sheetRows = 4;

enum class Aim { None, Level, Up, Down };

struct HeroPose {
    double drop = 0;          // body lowered by breathing or crouching
    Point backFoot{14.5, 31}; // bottom of each boot
    Point frontFoot{18.5, 31};
    double kneeForward = 0; // bends both knees forward (crouch, jump)
    double tailSwing = 0;   // ponytail: negative trails further back
    double tailLift = 0;    // ponytail: negative rises (falling)
    double skirtFlare = 0;
    double staffTilt = 0;  // idle staff lean, radians
    Point walkShift{0, 0}; // the muzzle moves with the walking body
};

HeroPose poseOf(int frame) {
    HeroPose p;
    if (frame <= 2) { // standing, breathing
        p.drop = frame == 2 ? 1 : 0;
        p.tailSwing = -0.5 * frame;
    } else if (frame <= 8) { // walking, a six-step cycle
        double phase = (frame - 3) / 6.0 * 2 * std::numbers::pi;
        double stride = 3.5 * std::sin(phase);
        p.frontFoot = {17 + stride, 31 - std::max(0.0, -2.0 * std::cos(phase))};
        p.backFoot = {16 - stride, 31 - std::max(0.0, 2.0 * std::cos(phase))};
        p.drop = (frame % 3 == 1) ? 1 : 0;
        p.tailSwing = -1.0 - std::abs(std::sin(phase));
        p.staffTilt = 0.15 * std::sin(phase);
        p.walkShift = {2.5, 1};
    } else if (frame <= 11) { // rising
        int k = frame - 9;
        p.backFoot = {14 - 0.5 * k, 31.0 - k};
        p.frontFoot = {19 + 0.5 * k, 30 - 1.5 * k};
        p.kneeForward = 1 + k;
        p.tailSwing = -1;
        p.tailLift = 1 + k;
        p.staffTilt = 0.1;
    } else if (frame <= 14) { // falling
        int k = frame - 12;
        p.backFoot = {13.5 - 0.5 * k, 31};
        p.frontFoot = {19 + 0.5 * k, 30 - 0.5 * k};
        p.tailSwing = -0.5;
        p.tailLift = -2 - k;
        p.skirtFlare = 0.5 + 0.5 * k;
        p.staffTilt = -0.2;
    } else { // crouching: 15 is the half-way picture
        p.drop = frame == 15 ? 4 : 7;
        if (frame == 17) p.drop = 8;
        p.backFoot = {13.5, 31};
        p.frontFoot = {19.5, 31};
        p.kneeForward = frame == 15 ? 2 : 4;
        p.tailSwing = frame == 18 ? -1.5 : -1;
    }
    return p;
}

Point lerp(Point a, Point b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

void drawLeg(Canvas& c, Point hip, Point foot, double kneeForward) {
    Point knee{(hip.x + foot.x) / 2 + kneeForward, (hip.y + foot.y) / 2};
    c.line(hip.x, hip.y, knee.x, knee.y, pal("shadow"), 2.2);
    c.line(knee.x, knee.y, foot.x, foot.y - 1.5, pal("shadow"), 2.2);
    // boot with the toe forward
    c.fillRect(int(std::floor(foot.x - 1)), int(std::floor(foot.y - 2.5)), 3, 2, pal("brown"));
    c.fillRect(int(std::floor(foot.x + 1)), int(std::floor(foot.y - 1.5)), 1, 1, pal("brown"));
}

struct Staff {
    Point hand;
    Point gem;
};

Staff idleStaff(const HeroPose& p, double oy) {
    Point hand{22, 19 + oy};
    double len = 9.5;
    return {hand, {hand.x + std::sin(p.staffTilt + 0.12) * len, hand.y - std::cos(p.staffTilt + 0.12) * len}};
}

// The gem sits where the game lets the shot leave, so the shot appears to
// come out of the staff.
Staff aimedStaff(Aim aim, const HeroPose& p, double oy) {
    Point shift{p.walkShift.x, p.walkShift.y + oy};
    switch (aim) {
    case Aim::Up:
        return {{23 + shift.x, 13 + shift.y}, {26 + shift.x, 3.5 + shift.y}};
    case Aim::Down:
        return {{21 + shift.x, 16.5 + shift.y}, {25 + shift.x, 21.5 + shift.y}};
    default:
        return {{23 + shift.x, 14 + shift.y}, {29 + shift.x, 9.5 + shift.y}};
    }
}

void drawStaff(Canvas& c, Staff s, bool glowing) {
    double dx = s.gem.x - s.hand.x, dy = s.gem.y - s.hand.y;
    double len = std::hypot(dx, dy);
    double ux = dx / len, uy = dy / len;
    Point butt{s.hand.x - ux * 8, s.hand.y - uy * 8};
    c.line(butt.x, butt.y, s.gem.x - ux * 1.5, s.gem.y - uy * 1.5, pal("wood"), 1.6);
    c.fillCircle(s.gem.x, s.gem.y, glowing ? 2.2 : 1.7, glowing ? pal("magic") : pal("staff_gem"));
    c.put(int(std::floor(s.gem.x)), int(std::floor(s.gem.y - 0.8)), pal("white"));
}

void drawArm(Canvas& c, Point shoulder, Point hand) {
    // a red sleeve with a white cuff, so the arm does not read as a sash
    double dx = hand.x - shoulder.x, dy = hand.y - shoulder.y;
    double len = std::hypot(dx, dy);
    Point cuff{hand.x - dx / len * 1.5, hand.y - dy / len * 1.5};
    c.line(shoulder.x, shoulder.y, cuff.x, cuff.y, pal("red_dark"), 2.2);
    c.line(cuff.x, cuff.y, cuff.x + dx / len * 0.6, cuff.y + dy / len * 0.6, pal("white"), 2.2);
    c.fillCircle(hand.x, hand.y, 1.2, pal("skin"));
}

void drawHead(Canvas& c, const HeroPose& p, double oy) {
    // ponytail first, behind the head
    Point tip{7.5 + p.tailSwing, 14 + p.tailLift + oy};
    c.fillPolygon({{11, 6 + oy}, {13, 9 + oy}, {tip.x + 2, tip.y + 1}, {tip.x, tip.y}}, pal("hair"));
    c.fillRect(10, int(6 + oy), 2, 2, pal("red"));
    c.fillEllipse(15.5, 8.5 + oy, 6, 5.5, pal("hair"));
    c.fillEllipse(17.6, 9.9 + oy, 4.2, 3.9, pal("skin"));
    // fringe over the forehead
    c.fillPolygon({{12, 4.5 + oy},
                   {22, 4.5 + oy},
                   {22.2, 7.5 + oy},
                   {20, 6.8 + oy},
                   {18.5, 7.8 + oy},
                   {16.8, 6.8 + oy},
                   {14.5, 8.5 + oy}},
                  pal("hair"));
    c.fillRect(14, int(5 + oy), 3, 1, pal("hair_light"));
    c.fillRect(17, int(9 + oy), 1, 2, pal("eye"));
    c.fillRect(20, int(9 + oy), 1, 2, pal("eye"));
    c.put(21, int(11 + oy), pal("blush"));
    c.put(16, int(11 + oy), pal("blush"));
    // beret with a white band and a gold pin
    c.fillEllipse(15, 3.8 + oy, 5.6, 2.3, pal("red"));
    c.fillRect(11, int(5 + oy), 9, 1, pal("white"));
    c.put(18, int(2 + oy), pal("gold"));
}

void drawBody(Canvas& c, const HeroPose& p, double oy) {
    double flare = p.skirtFlare;
    c.fillPolygon({{13, 14 + oy}, {19.5, 14 + oy}, {20.5, 20 + oy}, {12, 20 + oy}}, pal("red"));
    c.fillPolygon({{14, 14 + oy}, {18.5, 14 + oy}, {16.3, 17.2 + oy}}, pal("white"));
    c.fillPolygon({{12, 20 + oy}, {20.5, 20 + oy}, {22 + flare, 24.5 + oy}, {10.5 - flare, 24.5 + oy}},
                  pal("red"));
    c.line(10.5 - flare, 24 + oy, 22 + flare, 24 + oy, pal("white"));
    c.fillRect(12, int(19 + oy), 9, 1, pal("brown_dark"));
    c.put(16, int(19 + oy), pal("gold"));
}

Canvas drawHero(int frame, Aim aim, bool firing) {
    HeroPose p = poseOf(frame);
    double oy = p.drop;
    Canvas c(heroCells, heroCells);
    Point hip{16, 22 + oy};
    drawLeg(c, {hip.x - 1.5, hip.y}, p.backFoot, p.kneeForward);
    drawBody(c, p, oy);
    drawLeg(c, {hip.x + 1.5, hip.y}, p.frontFoot, p.kneeForward);
    drawHead(c, p, oy);

    Point shoulder{17, 15.5 + oy};
    Staff staff = idleStaff(p, oy);
    if (aim != Aim::None) {
        Staff target = aimedStaff(aim, p, oy);
        // the first sheet shows the staff on its way, the second at full aim
        double t = firing ? 1.0 : 0.55;
        staff = {lerp(staff.hand, target.hand, t), lerp(staff.gem, target.gem, t)};
    }
    drawStaff(c, staff, aim != Aim::None && firing);
    drawArm(c, shoulder, staff.hand);

    c.outline(pal("outline"));
    if (aim != Aim::None && firing) {
        // sparkle of gathered magic around the gem
        int gx = int(std::floor(staff.gem.x)), gy = int(std::floor(staff.gem.y));
        for (int d = 3; d <= 4; ++d) {
            c.put(gx + d, gy, pal("white"));
            c.put(gx, gy - d, pal("magic"));
            c.put(gx, gy + d, pal("magic"));
        }
    }
    return c.enlarged(pixelScale);
}

Canvas heroSheet(Aim aim, bool firing) {
    std::vector<Canvas> frames;
    for (int f = 0; f < heroFrameCount; ++f) frames.push_back(drawHero(f, aim, firing));
    return makeSheet(frames, sheetColumns, sheetRows);
}

} // namespace

Canvas heroPicture(int frame) {
    return drawHero(frame, Aim::None, false);
}

void writeHeroPictures(Output& out) {
    out.png("pat_player.png", heroSheet(Aim::None, false));
    const Aim aims[] = {Aim::Level, Aim::Up, Aim::Down};
    for (int i = 0; i < 3; ++i) {
        std::string base = "pat_player_shot" + std::to_string(i + 1);
        out.png(base + "a.png", heroSheet(aims[i], false));
        out.png(base + "b.png", heroSheet(aims[i], true));
    }
}

} // namespace art
