#pragma once

#include <array>

#include "hub/controller/units/UnitCodec.h"
#include "hub/core/RotatorState.h"

namespace kolt {

// When the azimuth dial stands alone in the antenna window.
enum class AzimuthAlone {
    Never,
    Always,
    UnlessTheRemoteHasElevation,   // or the operator forces the azimuth alone
    UnlessTheBoardRunsTwoAxes,     // or the operator forces the azimuth alone
    UnlessTheUnitHasElevation,     // or the operator forces the azimuth alone
    UnlessTheLibraryHasElevation,  // or the operator forces the azimuth alone
};

// When the menu offers to show the azimuth alone.
enum class AzimuthOnlyOffered {
    Never,
    Always,
    WhenTheBoardHasTwo,
    WhenTheUnitHasOne,
    WhenTheLibraryHasOne,
};

// When a model shows the elevation.
enum class ElevationShown {
    Never,
    Always,
    WhenTheRemoteHasOne,   // the remote station said it has an elevation
    WhenTheBoardHasTwo,    // two axes chosen for the board, not forced off
    WhenTheUnitHasOne,     // the unit's firmware flag, not forced off
    WhenTheLibraryHasOne,  // the library's model turns in elevation
};

// What each rotator model is made of: the ports it uses, how its controls
// are captioned and sized, when it shows an elevation, and the codec of its
// unit (none for the board).
struct ModelRow {
    bool azimuthPort = false;
    bool elevationPort = false;
    // Both axes on the azimuth port's one line.
    bool comboPort = false;
    // The caption of the azimuth port's row; null for the unit's own caption.
    const char* azimuthPortLabel = "Azim. serial port:";
    // The azimuth dial's caption; null for the unit's own label.
    const char* dialCaption = "";
    bool configButton = false;
    // The unit says who it is, keeps the parameters the configuration tool
    // edits, and takes both axes' commands on its one port.
    bool unitWithMemory = false;
    // The rotator is another hub's, reached over the network.
    bool remoteSite = false;
    bool boardControls = false;
    // The rotator is driven through the rotator library, not by the hub's
    // own codecs; its backend keeps its rotator's habits.
    bool libraryRotator = false;
    // The azimuth's own controls in the main window.
    bool azimuthControls = true;
    // The unit says when an axis turns; for the others the window takes a
    // needle that moved since the last report as turning.
    bool reportsBusy = false;
    ElevationShown elevation = ElevationShown::Never;
    AzimuthAlone azimuthAlone = AzimuthAlone::Never;
    AzimuthOnlyOffered azimuthOnlyOffered = AzimuthOnlyOffered::Never;
    // The model line of the control server, without and with an elevation.
    std::array<const char*, 2> serverModel = {"", ""};
    // The setup dialog's size, in twips.
    int setupWidth = 4800;
    int setupHeight = 3000;
    const UnitCodec* codec = nullptr;
};

// The row of a model; a model the list does not have is shown with the
// single controllers' codec and no ports.
const ModelRow& modelRow(RotatorModel model);

// Whether the elevation is shown, by the model's rule.
bool elevationShownFor(const RotatorState& state);
// Whether the rotator has an elevation axis to point, shown or not: a unit
// that has not said it has one has none.
bool elevationAxisFor(const RotatorState& state);
// Whether the azimuth dial stands alone, by the model's rule.
bool azimuthAloneFor(const RotatorState& state);
// Whether the menu offers the azimuth alone, by the model's rule.
bool azimuthOnlyOfferedFor(const RotatorState& state);

}  // namespace kolt
