/*
 * Checks layOutAntennaWindow, which turns a requested window size, the previous size and display
 * flags into a window size and rectangles for the dials, buttons and bearing boxes. It also checks
 * DialScale's mapping between needle angles and dial values. The table tests compare the returned
 * size with worked cases. The geometry tests check how rectangles relate, such as side by side,
 * under or at a corner, rather than every coordinate.
 */
#include "hub/ui/AntennaLayout.h"

#include <gtest/gtest.h>

#include "hub/forms/DialAppearance.h"

namespace kolt {
namespace {

// Sets both trailing flags, which shows the elevation dial. The previous size lets the layout tell
// whether the width or the height changed.
AntennaLayout withElevation(int w, int h, int lastW, int lastH) {
    return layOutAntennaWindow({w, h, lastW, lastH, true, true});
}

// Height that the with-elevation window adds under its dials: the chrome plus one row of bearing
// boxes. A window W wide is therefore W / 2 + kBelow high.
constexpr int kBelow = kLayoutChrome + kBoxRow;

// Whether a rectangle lies inside another.
bool inside(const Rect& r, const Rect& outer) {
    // Edges compare inclusively, so a rectangle that touches or equals the outer one still counts
    // as inside.
    return r.left >= outer.left && r.top >= outer.top &&
           r.left + r.width <= outer.left + outer.width &&
           r.top + r.height <= outer.top + outer.height;
}

// The box sits in the row under its dial, in the middle.
void expectBoxUnder(const Rect& box, const Rect& dial) {
    // The box starts at or below the dial's bottom, ends within one kBoxRow of it, and is centred
    // under the dial.
    EXPECT_GE(box.top, dial.top + dial.height);
    EXPECT_LE(box.top + box.height, dial.top + dial.height + kBoxRow);
    EXPECT_EQ(box.left + box.width / 2, dial.left + dial.width / 2);
    EXPECT_GE(box.width, 600);  // three digits and the frame
}

TEST(AntennaLayoutTest, WithElevationTheWindowKeepsTwoToOnePlusTheChrome) {
    // Case one changes only the width (7000 to 8000), so the dials get 8000 / 2 = 4000 and the
    // height becomes 4000 + kBelow. Case two changes only the height, so the dials get 6085 -
    // kBelow and the width is twice that, 10000. The last two cases clamp to kLayoutMinWidth and
    // derive the height from it.
    const struct {
        int w, h, lastW, lastH;
        int width, height;
    } cases[] = {
        {8000, 4000, 7000, 4000, 8000, 4000 + kBelow},   // wider: the height follows
        {8000, 6085, 8000, 4000, 10000, 6085},           // taller: the width follows
        {2000, 2400, 4000, 2400, kLayoutMinWidth, kLayoutMinWidth / 2 + kBelow},  // too narrow
        {8000, 1500, 8000, 2600, kLayoutMinWidth, kLayoutMinWidth / 2 + kBelow},  // too low
    };
    for (const auto& c : cases) {
        const AntennaLayout l = withElevation(c.w, c.h, c.lastW, c.lastH);
        EXPECT_EQ(l.width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(l.height, c.height) << c.w << "x" << c.h;
        EXPECT_EQ(l.height - kBelow, l.azDial.height);
    }
}

TEST(AntennaLayoutTest, WithElevationTheDialsStandSideBySideWithTheirButtonsAtTheCorners) {
    // Only the width changed, so it rules: each dial gets 4000 and the remaining 120 lies outside
    // the two dials.
    const AntennaLayout l = withElevation(8120, 3000, 8000, 3000);
    EXPECT_EQ(l.azDial.width, 4000);
    EXPECT_EQ(l.elDial.width, 4000);
    EXPECT_EQ(l.azDial.height, l.height - kBelow);
    EXPECT_EQ(l.elDial.top, l.azDial.top);
    EXPECT_GE(l.elDial.left, l.azDial.left + l.azDial.width);
    // "Go" at the lower left, "X" at the lower right, a fifth wide, a tenth high
    EXPECT_EQ(l.presetEl.width, 800);
    EXPECT_EQ(l.presetEl.height, l.elDial.height / 10);
    EXPECT_EQ(l.presetEl.left, l.elDial.left);
    EXPECT_EQ(l.presetEl.top + l.presetEl.height, l.elDial.top + l.elDial.height);
    EXPECT_EQ(l.stopEl.left + l.stopEl.width, l.elDial.left + l.elDial.width);
    EXPECT_EQ(l.stopAz.top, l.presetAz.top);
    // A bearing box under each dial.
    expectBoxUnder(l.txtPreset, l.azDial);
    expectBoxUnder(l.txtPresetEl, l.elDial);
}

TEST(AntennaLayoutTest, AnElevationAloneTakesTheWholeWidth) {
    AntennaLayoutRequest r{8120, 3000, 8000, 3000, true, true};
    // Cleared after initialisation, which leaves only the elevation dial.
    r.azimuthShown = false;
    const AntennaLayout l = layOutAntennaWindow(r);
    // Alone, the elevation dial spans the window less one kLayoutMargin on each side, and the
    // azimuth dial shrinks to zero width.
    EXPECT_EQ(l.elDial.left, kLayoutMargin);
    EXPECT_EQ(l.elDial.width, 8120 - 2 * kLayoutMargin);
    EXPECT_EQ(l.azDial.width, 0);
    expectBoxUnder(l.txtPresetEl, l.elDial);
}

TEST(AntennaLayoutTest, AzimuthAloneWithMemoryButtonsBesideASquareDial) {
    // The first flag false hides elevation and the second keeps the memory buttons. Because the
    // requested and previous sizes match, the size is taken as given.
    const AntennaLayout l = layOutAntennaWindow({7500, 5400, 7500, 5400, false, true});
    EXPECT_EQ(l.width, 7500);
    EXPECT_EQ(l.height, 5400);
    EXPECT_EQ(l.azDial.width, l.azDial.height);
    // Only kLayoutChrome is taken off: here the preset row sits beside the dial, not in a row
    // under it.
    EXPECT_EQ(l.azDial.height, 5400 - kLayoutChrome);
    // Buttons stack in rows a sixth of the dial's height: four memory rows, then the preset row,
    // all within the dial.
    const int row = l.azDial.height / 6;
    for (int i = 0; i < kMemoryButtonCount; ++i) {
        const Rect& b = l.memory[static_cast<std::size_t>(i)];
        EXPECT_EQ(b.height, row) << i;
        EXPECT_GT(b.left, l.azDial.left + l.azDial.width) << i;
        EXPECT_LE(b.left + b.width, l.width) << i;
        EXPECT_GE(b.width, 1100) << i;  // "Memory-8" fits
    }
    // Memories 1 to 4 on the left, 5 to 8 on the right, row by row.
    EXPECT_EQ(l.memory[0].left, l.memory[3].left);
    EXPECT_GT(l.memory[4].left, l.memory[0].left);
    EXPECT_EQ(l.memory[4].top, l.memory[0].top);
    EXPECT_EQ(l.memory[1].top, l.memory[0].top + row);
    // The preset row under the memories, inside the dial's height.
    EXPECT_GE(l.txtPreset.top, l.memory[3].top + row);
    EXPECT_LE(l.cmdGo.top + l.cmdGo.height, l.azDial.top + l.azDial.height);
    EXPECT_EQ(l.cmdStop.top, l.cmdGo.top);
    EXPECT_FALSE(l.narrowMenus);
}

// No size is smaller than the one at which the menus, the dial's numbers and
// the memory captions all show.
TEST(AntennaLayoutTest, AzimuthAloneLimits) {
    // The first case shows an upper bound as well: 12000 x 9000 comes back as 10000 x 8700. Each
    // side that is too small is raised on its own to its minimum, with or without memory buttons.
    const struct {
        int w, h;
        bool memory;
        int width, height;
    } cases[] = {
        {12000, 9000, true, 10000, 8700},
        {7000, 500, true, 7000, kLayoutMinHeight},
        {2000, 4000, true, kLayoutMinWidth, 4000},
        {2000, 4000, false, kLayoutMinWidth, 4000},
        {800, 2460, false, kLayoutMinWidth, kLayoutMinHeight},
    };
    for (const auto& c : cases) {
        const AntennaLayout l = layOutAntennaWindow({c.w, c.h, c.w, c.h, false, c.memory});
        EXPECT_EQ(l.width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(l.height, c.height) << c.w << "x" << c.h;
        EXPECT_FALSE(l.narrowMenus) << c.w << "x" << c.h;
        EXPECT_GE(l.azDial.height, 2400) << c.w << "x" << c.h;  // its numbers still read
    }
}

TEST(AntennaLayoutTest, WithoutMemoryButtonsTheDialTakesTheWidthAndThePresetRowGoesUnder) {
    // Without memory buttons, 8120 wide gives an 8000-wide dial that is 5000 - kBelow high, so the
    // dial is not square.
    const AntennaLayout l = layOutAntennaWindow({8120, 5000, 8120, 5000, false, false});
    EXPECT_EQ(l.azDial.width, 8000);
    EXPECT_EQ(l.azDial.height, 5000 - kBelow);
    const Rect window{0, 0, l.width, l.height - kLayoutChrome + kLayoutTop + kBoxRow};
    for (const Rect* r : {&l.txtPreset, &l.cmdGo, &l.cmdStop}) {
        EXPECT_GE(r->top, l.azDial.top + l.azDial.height);
        EXPECT_TRUE(inside(*r, window));
    }
    // The preset box, Go and Stop form one row from left to right, with no overlap.
    EXPECT_EQ(l.cmdGo.top, l.txtPreset.top);
    EXPECT_GE(l.cmdGo.left, l.txtPreset.left + l.txtPreset.width);
    EXPECT_GE(l.cmdStop.left, l.cmdGo.left + l.cmdGo.width);
}

TEST(DialScaleTest, ValuesAndAnglesOnBothDials) {
    // Azimuth values equal angles modulo 360, so -90 reads 270. Elevation maps angles -90 to 90
    // onto values 0 to 180. An angle past the arc reads its nearer end: 170 is 80 past 90 and
    // reads 180, while 190 is 80 short of 270 (that is, -90) and reads 0.
    const DialScale az = azimuthDialAppearance().scale;
    const DialScale el = elevationDialAppearance().scale;
    const struct {
        const DialScale* scale;
        double angle;
        double value;
    } cases[] = {
        {&az, 0, 0},     {&az, 90, 90}, {&az, 359, 359}, {&az, -90, 270},
        {&el, -90, 0},   {&el, 0, 90},  {&el, 90, 180},  {&el, 45, 135},
        {&el, 170, 180}, {&el, 190, 0},  // below the arc: the nearer end
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.scale->valueAt(c.angle), c.value) << c.angle;
    // angleOf inverts valueAt: elevation 90 sits at angle 0 and azimuth 180 at angle 180.
    EXPECT_DOUBLE_EQ(el.angleOf(90), 0);
    EXPECT_DOUBLE_EQ(az.angleOf(180), 180);
}

}  // namespace
}  // namespace kolt
