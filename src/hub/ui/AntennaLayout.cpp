/*
 * Works out, in twips, where each control of the antenna window goes for a requested size, and the
 * size the window should actually take. With elevation shown, bothDials holds the width at about
 * twice the dial height and lets the side the operator dragged drive the other. Otherwise
 * azimuthAlone clamps each side on its own and puts either a wide dial over a row of box and
 * buttons, or a square dial beside two columns of memory buttons.
 */
#include "hub/ui/AntennaLayout.h"

#include <algorithm>
#include <cstdlib>

namespace kolt {

namespace {

// Two columns of buttons that hold "Memory-8" need this much.
constexpr int kMinMemoryColumns = 2400;
constexpr int kColumnGap = 30;
constexpr int kBoxWidth = 900;
constexpr int kRowButtonWidth = 700;

// "Go" and "X" at the dial's lower corners.
void cornerButtons(const Rect& dial, Rect& go, Rect& stop) {
    // A 3940 by 4000 dial gives buttons 788 wide and 400 high, sitting inside its bottom corners.
    const int w = dial.width / 5;
    const int h = dial.height / 10;
    go = Rect{dial.left, dial.top + dial.height - h, w, h};
    stop = Rect{dial.left + dial.width - w, dial.top + dial.height - h, w, h};
}

// The bearing box in the row under a dial, in its middle.
Rect boxUnder(const Rect& dial) {
    const int w = std::min(kBoxWidth, dial.width);
    // The box is centred 15 twips under the dial and is 330 high, which leaves 15 at the foot of
    // the 360 row.
    return Rect{dial.left + (dial.width - w) / 2, dial.top + dial.height + 15, w, kBoxRow - 30};
}

void bothDials(AntennaLayout& out, const AntennaLayoutRequest& r) {
    constexpr int kBelow = kLayoutChrome + kBoxRow;
    constexpr int kMinHeight = kLayoutMinWidth / 2 + kBelow;
    int w = r.width;
    int h = r.height;
    // Whichever side changed more drives the other. If the width drives, it is at least 6900 and
    // the height is width/2 + 1085, so 8000 wide gives 5085 high. If the height drives, anything
    // below 4535 snaps to 6900 by 4535, and otherwise the width is twice the height less 1085, so
    // 6085 high gives 10000 wide.
    if (std::abs(w - r.lastWidth) > std::abs(h - r.lastHeight)) {
        w = std::max(w, kLayoutMinWidth);
        h = w / 2 + kBelow;
    } else if (h < kMinHeight) {
        h = kMinHeight;
        w = kLayoutMinWidth;
    } else {
        w = (h - kBelow) * 2;
    }
    out.width = w;
    out.height = h;
    const int dialHeight = h - kBelow;
    if (!r.azimuthShown) {
        out.elDial = Rect{kLayoutMargin, kLayoutTop, w - 2 * kLayoutMargin, dialHeight};
        cornerButtons(out.elDial, out.presetEl, out.stopEl);
        out.txtPresetEl = boxUnder(out.elDial);
        return;
    }
    // Three margins share the row with the two dials, so 8000 wide gives dials 3940 wide and 4000
    // high.
    const int dialWidth = (w - 3 * kLayoutMargin) / 2;
    out.azDial = Rect{kLayoutMargin, kLayoutTop, dialWidth, dialHeight};
    out.elDial = Rect{2 * kLayoutMargin + dialWidth, kLayoutTop, dialWidth, dialHeight};
    cornerButtons(out.azDial, out.presetAz, out.stopAz);
    cornerButtons(out.elDial, out.presetEl, out.stopEl);
    out.txtPreset = boxUnder(out.azDial);
    out.txtPresetEl = boxUnder(out.elDial);
}

void azimuthAlone(AntennaLayout& out, const AntennaLayoutRequest& r) {
    // Each side is clamped on its own; the last size plays no part in this branch.
    const int w = std::clamp(r.width, kLayoutMinWidth, 10000);
    const int h = std::clamp(r.height, kLayoutMinHeight, 8700);
    out.width = w;
    out.height = h;
    if (!r.memoryButtons) {
        // The dial takes the width; the preset box, "Go" and "Stop" the row under it.
        const int dialHeight = h - kLayoutChrome - kBoxRow;
        out.azDial = Rect{kLayoutMargin, kLayoutTop, w - 3 * kLayoutMargin, dialHeight};
        cornerButtons(out.azDial, out.presetAz, out.stopAz);
        const int rowWidth = kBoxWidth + 2 * (kColumnGap + kRowButtonWidth);
        // Box, Go and Stop with two gaps make a row 2360 wide, centred under the dial: at 6900
        // wide the dial is 6780 wide and the row starts at 2250.
        const int left = out.azDial.left + (out.azDial.width - rowWidth) / 2;
        const int top = kLayoutTop + dialHeight + 15;
        const int height = kBoxRow - 30;
        out.txtPreset = Rect{left, top, kBoxWidth, height};
        out.cmdGo = Rect{left + kBoxWidth + kColumnGap, top, kRowButtonWidth, height};
        out.cmdStop = Rect{out.cmdGo.left + kRowButtonWidth + kColumnGap, top, kRowButtonWidth,
                           height};
        return;
    }
    const int dialHeight = h - kLayoutChrome;
    // A square dial with the buttons in two columns beside it: four memories
    // each, then the preset box and its "Go" and "Stop", a sixth of the dial high.
    const int side = std::max(0, std::min(dialHeight, w - 3 * kLayoutMargin - kMinMemoryColumns));
    out.azDial = Rect{kLayoutMargin, kLayoutTop, side, side};
    cornerButtons(out.azDial, out.presetAz, out.stopAz);
    const int left = 2 * kLayoutMargin + side;
    const int region = w - left - kLayoutMargin;
    const int column = (region - kColumnGap) / 2;
    const int row = side / 6;
    for (int i = 0; i < kMemoryButtonCount; ++i) {
        // Button i goes to column i/4 and row i%4, so index 5 lands in the second column, second
        // row.
        const int c = i / 4;
        out.memory[static_cast<std::size_t>(i)] =
            Rect{left + c * (column + kColumnGap), kLayoutTop + (i % 4) * row, column, row};
    }
    out.txtPreset = Rect{left, kLayoutTop + 4 * row, region, row};
    out.cmdGo = Rect{left, kLayoutTop + 5 * row, column, row};
    out.cmdStop = Rect{left + column + kColumnGap, kLayoutTop + 5 * row, column, row};
}

}  // namespace

AntennaLayout layOutAntennaWindow(const AntennaLayoutRequest& request) {
    AntennaLayout out;
    if (request.elevationShown) {
        bothDials(out, request);
    } else {
        azimuthAlone(out, request);
    }
    return out;
}

}  // namespace kolt
