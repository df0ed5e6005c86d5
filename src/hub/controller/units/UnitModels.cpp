/*
 * Holds one table row per rotator model, built once, and answers from it, together with the
 * current RotatorState, what the hub shows and runs for that model. Each row names the codec its
 * units speak and sets policy enums; the For functions switch on those enums and read state fields
 * such as the remote's, board's, unit's or library's elevation report. elevationShownFor and
 * azimuthAloneFor both consult azimuthOnlyOfferedFor, so the operator's azimuth-only choice takes
 * effect only for models whose row offers it.
 */
#include "hub/controller/units/UnitModels.h"

#include <array>

#include "hub/controller/units/RemoteUnitCodec.h"

namespace kolt {

namespace {

// Rows sit at the index of their RotatorModel value, so each block below edits the row of one
// model; any field it leaves alone keeps the value ModelRow starts with.
std::array<ModelRow, 8> makeRows() {
    std::array<ModelRow, 8> rows{};
    // A plain controller is named by its model, as the model list shows it.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].dialCaption = kModelCaptions[i];
    ModelRow& both = rows[static_cast<std::size_t>(RotatorModel::AzimuthElevation)];
    both.azimuthPort = both.elevationPort = true;
    both.elevation = ElevationShown::Always;
    both.codec = &singleUnitCodec();
    both.azimuthOnlyOffered = AzimuthOnlyOffered::Always;
    both.reportsBusy = true;

    ModelRow& azimuth = rows[static_cast<std::size_t>(RotatorModel::Azimuth)];
    azimuth.azimuthPort = true;
    azimuth.codec = &singleUnitCodec();
    azimuth.azimuthAlone = AzimuthAlone::Always;
    azimuth.reportsBusy = true;
    // Both names of the pair are the same here, while the board, KOLT-USB and library pairs differ
    // by Az. and AzEl.
    azimuth.serverModel = {"Az Prosistel", "Az Prosistel"};

    ModelRow& elevation = rows[static_cast<std::size_t>(RotatorModel::Elevation)];
    elevation.elevationPort = true;
    elevation.azimuthControls = false;
    elevation.reportsBusy = true;
    elevation.elevation = ElevationShown::Always;
    elevation.codec = &singleUnitCodec();

    ModelRow& combo = rows[static_cast<std::size_t>(RotatorModel::Combo)];
    combo.azimuthPort = true;
    combo.comboPort = true;
    combo.reportsBusy = true;
    combo.azimuthOnlyOffered = AzimuthOnlyOffered::Always;
    combo.azimuthPortLabel = "Combo serial port:";
    combo.elevation = ElevationShown::Always;
    combo.codec = &comboUnitCodec();

    ModelRow& remote = rows[static_cast<std::size_t>(RotatorModel::RemoteTcp)];
    remote.remoteSite = true;
    remote.elevation = ElevationShown::WhenTheRemoteHasOne;
    remote.azimuthAlone = AzimuthAlone::UnlessTheRemoteHasElevation;
    remote.azimuthOnlyOffered = AzimuthOnlyOffered::Always;
    remote.serverModel = {"Remote", "Remote"};
    remote.setupWidth = 5400;
    remote.setupHeight = 4200;
    remote.codec = &remoteUnitCodec();
    remote.dialCaption = "Remote";

    ModelRow& board = rows[static_cast<std::size_t>(RotatorModel::ZebSe)];
    board.boardControls = true;
    board.configButton = true;
    board.elevation = ElevationShown::WhenTheBoardHasTwo;
    board.azimuthAlone = AzimuthAlone::UnlessTheBoardRunsTwoAxes;
    board.azimuthOnlyOffered = AzimuthOnlyOffered::WhenTheBoardHasTwo;
    board.serverModel = {"ZEB Board interface-Az.", "ZEB Board interface-AzEl."};
    board.setupHeight = 3300;
    board.dialCaption = "ZEBX";

    ModelRow& kolt = rows[static_cast<std::size_t>(RotatorModel::KoltUsb)];
    kolt.azimuthPort = true;
    // nullptr here, unlike the combo row's text label.
    kolt.azimuthPortLabel = nullptr;
    kolt.configButton = true;
    kolt.unitWithMemory = true;
    kolt.elevation = ElevationShown::WhenTheUnitHasOne;
    kolt.azimuthAlone = AzimuthAlone::UnlessTheUnitHasElevation;
    kolt.azimuthOnlyOffered = AzimuthOnlyOffered::WhenTheUnitHasOne;
    kolt.serverModel = {"KOLT-USB interface Model: Az.", "KOLT-USB interface Model: AzEl."};
    kolt.codec = &koltUsbCodec();
    kolt.dialCaption = nullptr;

    ModelRow& library = rows[static_cast<std::size_t>(RotatorModel::Hamlib)];
    library.libraryRotator = true;
    library.azimuthControls = true;
    library.elevation = ElevationShown::WhenTheLibraryHasOne;
    library.azimuthAlone = AzimuthAlone::UnlessTheLibraryHasElevation;
    library.azimuthOnlyOffered = AzimuthOnlyOffered::WhenTheLibraryHasOne;
    library.serverModel = {"Hamlib rotator: Az.", "Hamlib rotator: AzEl."};
    library.setupWidth = 6600;
    library.setupHeight = 5400;
    library.dialCaption = nullptr;
    return rows;
}

}  // namespace

const ModelRow& modelRow(RotatorModel model) {
    static const std::array<ModelRow, 8> rows = makeRows();
    // A model value past the table gets a row with defaults and the single controllers' codec, so
    // a caller always receives a row with a codec.
    static const ModelRow unknown = [] {
        ModelRow r;
        r.codec = &singleUnitCodec();
        return r;
    }();
    const auto index = static_cast<std::size_t>(model);
    // Example: with eight rows, index 8 or more falls to the unknown row.
    return index < rows.size() ? rows[index] : unknown;
}

bool elevationAxisFor(const RotatorState& state) {
    switch (modelRow(state.model).elevation) {
        case ElevationShown::Never:
            return false;
        case ElevationShown::Always:
            return true;
        case ElevationShown::WhenTheRemoteHasOne:
            return state.remoteHasElevation;
        case ElevationShown::WhenTheBoardHasTwo:
            return state.boardAxes == 2;
        case ElevationShown::WhenTheUnitHasOne:
            // Only a second firmware flag of exactly 1 counts as an elevation axis.
            return state.firmwareFlags[1] == 1;
        case ElevationShown::WhenTheLibraryHasOne:
            return state.libraryElevation;
    }
    // Reached when the row holds a value none of the cases names.
    return false;
}

// The operator may hide the elevation of a board or a unit that has one.
// "Display only Azimuth" hides the elevation of every model that offers it.
bool elevationShownFor(const RotatorState& state) {
    // Example: an azimuth-elevation row with forceAzimuthOnly set has an axis, offers
    // azimuth-only, and so hides the elevation.
    return elevationAxisFor(state) && !(azimuthOnlyOfferedFor(state) && state.forceAzimuthOnly);
}

bool azimuthAloneFor(const RotatorState& state) {
    const bool force = state.forceAzimuthOnly;
    // The operator's choice wins first, but only where the row offers it; otherwise force is still
    // read in the cases below.
    if (force && azimuthOnlyOfferedFor(state)) return true;
    switch (modelRow(state.model).azimuthAlone) {
        case AzimuthAlone::Never:
            return false;
        case AzimuthAlone::Always:
            return true;
        case AzimuthAlone::UnlessTheRemoteHasElevation:
            // For the remote row, which always offers azimuth-only, a set force already returned
            // above, so this is true exactly when the remote has no elevation.
            return !(state.remoteHasElevation && !force);
        case AzimuthAlone::UnlessTheBoardRunsTwoAxes:
            // Example: a running board with two axes and no force gives false; a stopped board
            // gives true whatever its axes.
            return !state.boardRunning || state.boardAxes == 1 || force;
        case AzimuthAlone::UnlessTheUnitHasElevation:
            return !(state.firmwareFlags[1] == 1 && !force);
        case AzimuthAlone::UnlessTheLibraryHasElevation:
            return !(state.libraryElevation && !force);
    }
    return false;
}

bool azimuthOnlyOfferedFor(const RotatorState& state) {
    switch (modelRow(state.model).azimuthOnlyOffered) {
        case AzimuthOnlyOffered::Never:
            return false;
        case AzimuthOnlyOffered::Always:
            return true;
        case AzimuthOnlyOffered::WhenTheBoardHasTwo:
            return state.boardAxes == 2;
        case AzimuthOnlyOffered::WhenTheUnitHasOne:
            return state.firmwareFlags[1] == 1;
        case AzimuthOnlyOffered::WhenTheLibraryHasOne:
            return state.libraryElevation;
    }
    return false;
}

}  // namespace kolt
