/*
 * Drives the antenna window's own behaviour and the digital azimuth window beside it. ensureLoaded
 * runs once: it sets up menus and the active antenna, restores the stored geometry and ends with a
 * layout. resized and layOut build a request for layOutAntennaWindow, and apply copies the result
 * onto the controls and records the size as the last one, which the next resize compares against.
 * Window options are written to the settings file's "Graphic" section as they change, and
 * savePosition and saveDigitalPosition store positions that ensureLoaded reads back.
 */
#include "hub/ui/AntennaWindowControl.h"

#include <cstdio>

#include "common/NumericText.h"
#include "hub/controller/units/UnitModels.h"

namespace kolt {

namespace {
constexpr Rgb kRemoteRed{255, 0, 0};
constexpr Rgb kLocalBlue{0, 0, 255};
// Between the antenna window and the digital azimuth beside it.
constexpr int kDigitalGapTwips = 150;
}  // namespace

// The size steps with the dial's width: a dial 3940 wide gets 30, and anything 6000 or wider gets
// 40.
float dialCaptionSize(int w) {
    if (w < 2000) return 22;
    if (w < 3000) return 26;
    if (w < 4000) return 30;
    if (w < 6000) return 34;
    return 40;
}

AntennaWindowControl::AntennaWindowControl(RotatorState& state, SettingsFile& ini,
                                           MainWindow& mainWindow, AntennaWindow& antennaWindow,
                                           DigitalAzimuthWindow& digital, HubTimers& timers,
                                           AntennaDisplay& display, MemoriesAndParking& memories,
                                           AntennaSelection& antennas, ControllerPorts& ports)
    : state_(state),
      ini_(ini),
      main_(mainWindow),
      window_(antennaWindow),
      digital_(digital),
      timers_(timers),
      display_(display),
      memories_(memories),
      antennas_(antennas),
      ports_(ports) {
    wireHandlers();
}

AntennaWindowControl::~AntennaWindowControl() {
    // The timer's handler captures this object, so it is cleared before the object goes.
    timers_.Timer1->setHandler({});
}

void AntennaWindowControl::wireHandlers() {
    window_.mnuDefaultSize.onClick = [this] { defaultSize(); };
    window_.mnuAlwaysActive.onClick = [this] { toggleAlwaysActive(); };
    window_.mnuHide.onClick = [this] { hideWindow(); };
    window_.mnuGeneralSetup.onClick = [this] { main_.form.visible = true; };
    window_.mnuOnlyAzimuth.onClick = [this] { toggleAzimuthOnly(); };
    window_.mnuShowAz.onClick = [this] { toggleDigitalAzimuth(); };
    digital_.onToggleKey = [this] { hideDigitalAzimuth(); };
    digital_.form.onCloseRequest = [this] {
        hideDigitalAzimuth();
        return true;
    };
    timers_.Timer1->setHandler([this] { refreshDigitalAzimuth(); });
    // The memories call back here when the window needs laying out again.
    memories_.hooks.layOut = [this] { layOut(); };
}

void AntennaWindowControl::ensureLoaded(bool firstStart) {
    // Runs once; later calls do nothing, whatever firstStart says.
    if (loaded_) return;
    loaded_ = true;
    antennas_.activateAntennas();
    // Selecting the stored antenna also writes its number back and redraws the dial.
    antennas_.select(state_.activeAntenna);
    display_.updateElevation();
    memories_.showMemoryNames();
    window_.mnuAlwaysActive.checked = ini_.readString("Graphic", "On Top") == "1";
    window_.form.stayOnTop = window_.mnuAlwaysActive.checked;
    FormState& f = window_.form;
    const auto stored = [this](const char* key) {
        // A missing or unreadable key counts as 0.
        const auto v = toWholeInt32(readNumber(ini_.readString("Graphic", key)));
        return v ? *v : 0;
    };
    // Positions count only when positive and sizes only above 1500, so a missing key leaves the
    // form's current value.
    if (const int v = stored("Left"); v > 0) f.left = v;
    if (const int v = stored("Top"); v > 0) f.top = v;
    if (const int v = stored("Width"); v > 1500) f.width = v;
    if (const int v = stored("Height"); v > 1500) f.height = v;
    window_.AG_Az.connectionColour = modelRow(state_.model).remoteSite ? kRemoteRed : kLocalBlue;
    // A first start overrides any stored size, since the stored one was applied just before.
    if (firstStart) {
        f.width = AntennaWindow::kDefaultWidth;
        f.height = AntennaWindow::kDefaultHeight;
    }
    loadDigitalPosition();
    // Laid out last, so the controls follow the size just settled.
    layOut();
}

// Where the operator last put the digital azimuth, if anywhere.
void AntennaWindowControl::loadDigitalPosition() {
    const auto left = toWholeInt32(readNumber(ini_.readString("Graphic", "Digital Left")));
    const auto top = toWholeInt32(readNumber(ini_.readString("Graphic", "Digital Top")));
    // Both values must read. A position with both at or below zero counts as none, while left 0
    // with top 200 is kept. Marking it placed keeps toggleDigitalAzimuth from moving it.
    if (!left || !top || (*left <= 0 && *top <= 0)) return;
    digital_.form.left = *left;
    digital_.form.top = *top;
    digital_.placed = true;
}

void AntennaWindowControl::resized(int width, int height) {
    // A minimized window's size is never laid out.
    if (window_.form.windowState == WindowState::Minimized) return;
    AntennaLayoutRequest r;
    r.width = width;
    r.height = height;
    // The last laid-out size is what lets the layout tell which side was dragged.
    r.lastWidth = lastWidth_;
    r.lastHeight = lastHeight_;
    r.elevationShown = state_.elevationShown;
    r.azimuthShown = modelRow(state_.model).azimuthControls;
    r.memoryButtons = window_.mnuButton.checked;
    apply(layOutAntennaWindow(r));
}

void AntennaWindowControl::layOut() {
    // The present size counts as the last one, so nothing is taken as a drag.
    AntennaLayoutRequest r;
    r.width = r.lastWidth = window_.form.width;
    r.height = r.lastHeight = window_.form.height;
    r.elevationShown = state_.elevationShown;
    r.azimuthShown = modelRow(state_.model).azimuthControls;
    r.memoryButtons = window_.mnuButton.checked;
    // The width now differs by one and the height by none, so bothDials takes its width branch and
    // an 8000-wide window becomes 5085 high. With both differences zero, the height would drive
    // instead.
    if (r.elevationShown) r.lastWidth -= 1;  // the height follows the width
    apply(layOutAntennaWindow(r));
}

void AntennaWindowControl::apply(const AntennaLayout& l) {
    // The layout may return a size other than the one asked for, clamped or held to the dials'
    // proportions. The form takes that size, and it becomes the last size for the next resize.
    window_.form.width = lastWidth_ = l.width;
    window_.form.height = lastHeight_ = l.height;
    window_.AG_Az.rect = l.azDial;
    window_.cmdPresetAz.rect = l.presetAz;
    window_.CmdStopAz.rect = l.stopAz;
    window_.txtPreset.rect = l.txtPreset;
    window_.txtPresetEl.rect = l.txtPresetEl;
    window_.cmdGo.rect = l.cmdGo;
    window_.CmdStop.rect = l.cmdStop;
    for (std::size_t i = 0; i < l.memory.size(); ++i)
        window_.CmdMemo[i].rect = l.memory[i];
    const bool el = state_.elevationShown;
    // With elevation hidden, its dial and buttons keep their old rectangles.
    if (el) {
        window_.AG_EL.rect = l.elDial;
        window_.cmdPresetEl.rect = l.presetEl;
        window_.CmdStopEl.rect = l.stopEl;
    }
    window_.mnuParkEl.visible = window_.mnuSetParkingEl.visible = el;
    for (MenuItem* m : {&window_.mnuOptions, &window_.mnuMemory, &window_.mnuProgram})
        m->visible = !l.narrowMenus;
    // Called after the memory rectangles are set.
    memories_.showMemoryButtons();
    // Every layout has a box to type a bearing in, for each axis it shows.
    const bool az = modelRow(state_.model).azimuthControls;
    window_.txtPreset.visible = az;
    // Go and Stop show only beside an azimuth dial standing alone; with both dials shown, each
    // bearing box stands alone.
    window_.cmdGo.visible = window_.CmdStop.visible = az && !el;
    window_.txtPresetEl.visible = el;
}

void AntennaWindowControl::modelApplied() {
    // Laid out first, so the caption's font size follows the new dial width.
    layOut();
    setDialCaption();
    window_.mnuOnlyAzimuth.visible = azimuthOnlyOfferedFor(state_);
    window_.mnuOnlyAzimuth.checked = state_.forceAzimuthOnly;
}

void AntennaWindowControl::setDialCaption() {
    std::string text;
    // The rotor name comes first while the logger link is on. Next comes the library rotator's
    // name, or "Hamlib" when it is empty. Last comes the model's caption, or the unit label when
    // the model has none.
    if (winTestLinkOn) {
        text = state_.rotorName;
    } else if (modelRow(state_.model).libraryRotator) {
        text = state_.libraryRotatorName.empty() ? "Hamlib" : state_.libraryRotatorName;
    } else {
        const char* caption = modelRow(state_.model).dialCaption;
        text = caption ? caption : state_.unitLabel;
    }
    window_.AG_Az.setCaption(text, dialCaptionSize(window_.AG_Az.rect.width), false);
}

void AntennaWindowControl::defaultSize() {
    window_.form.windowState = WindowState::Normal;
    window_.form.width = AntennaWindow::kDefaultWidth;
    window_.form.height = AntennaWindow::kDefaultHeight;
    layOut();
}

void AntennaWindowControl::toggleAlwaysActive() {
    MenuItem& item = window_.mnuAlwaysActive;
    item.checked = !item.checked;
    window_.form.stayOnTop = item.checked;
    // Written as "1" or "0", which ensureLoaded reads back at start.
    ini_.writeString("Graphic", "On Top", item.checked ? "1" : "0");
}

void AntennaWindowControl::hideWindow() {
    // The main window's check box is cleared too, so it agrees with the hidden window.
    main_.chkGraphic.setValue(false);
    window_.form.visible = false;
}

void AntennaWindowControl::toggleAzimuthOnly() {
    state_.forceAzimuthOnly = !state_.forceAzimuthOnly;
    ini_.writeString("General", "Force to Display Only Azimuth",
                     state_.forceAzimuthOnly ? "1" : "0");
    // The setting is written first; the model is then applied again through the ports so the
    // choice takes effect.
    ports_.applyModel();
}

void AntennaWindowControl::toggleDigitalAzimuth() {
    window_.mnuShowAz.checked = !window_.mnuShowAz.checked;
    digital_.form.visible = window_.mnuShowAz.checked;
    if (!digital_.form.visible) return;
    // The first time beside the antenna window, not in a corner of the screen.
    if (!digital_.placed) {
        const FormState& a = window_.form;
        // With the antenna window at left 1000 and 6900 wide, the digital azimuth goes to left
        // 8050.
        digital_.form.left = a.left + a.width + kDigitalGapTwips;
        digital_.form.top = a.top;
        digital_.placed = true;
    }
    refreshDigitalAzimuth();
}

void AntennaWindowControl::hideDigitalAzimuth() {
    digital_.form.visible = false;
    window_.mnuShowAz.checked = false;
}

void AntennaWindowControl::refreshDigitalAzimuth() {
    const int az = state_.shownAzimuth;
    char big[16];
    // Padded to three digits: 45 shows as "045º" in the big label and as "45" in the small label
    // and the caption.
    std::snprintf(big, sizeof big, "%03d", az);
    digital_.lblBig.caption = std::string(big) + "º";
    digital_.lblSmall.caption = std::to_string(az);
    digital_.form.caption = std::to_string(az);
    // An azimuth outside 0..360 leaves the progress value as it was.
    if (az >= 0 && az <= 360) digital_.progressValue = az;
}

void AntennaWindowControl::savePosition() {
    const FormState& f = window_.form;
    ini_.writeString("Graphic", "Left", std::to_string(f.left));
    ini_.writeString("Graphic", "Top", std::to_string(f.top));
    ini_.writeString("Graphic", "Width", std::to_string(f.width));
    ini_.writeString("Graphic", "Height", std::to_string(f.height));
}

void AntennaWindowControl::saveDigitalPosition() {
    // A digital window that was never placed leaves the stored position untouched.
    if (!digital_.placed) return;
    ini_.writeString("Graphic", "Digital Left", std::to_string(digital_.form.left));
    ini_.writeString("Graphic", "Digital Top", std::to_string(digital_.form.top));
}

}  // namespace kolt
