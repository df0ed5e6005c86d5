/*
 * Joins the antenna window's memory and parking menus and buttons, the memory setup dialog and the
 * auto-parking timer to the settings and the settings file. Recalling a memory or parking points
 * an axis through the pointing port. Setting a value asks for a number in a dialog, checks its
 * range, stores it in the settings, sets the caption and writes the file. Auto-parking counts
 * timer ticks in the state and parks both axes when the count reaches the delay.
 */
#include "hub/ui/Memories.h"

#include <cmath>

#include "common/NumericText.h"
#include "hub/controller/units/UnitModels.h"

namespace kolt {

namespace {

constexpr int kMemoryHelpTopic = 2200;

// The nearest whole number of a needle or an answer, as the boxes take it.
int wholeNumber(double value) {
    // When no whole 32-bit number comes back, 0 stands.
    const auto v = toWholeInt32(value);
    return v ? *v : 0;
}

// The file's keys count from 1, so slot 0 is written as "Name-1" and "Angle-1".
std::string number1(std::size_t index) {
    return std::to_string(index + 1);
}

}  // namespace

MemoryDialog::MemoryDialog() {
    form.caption = "Memory Setup";
    form.width = 5400;
    form.height = 3000;
    // Names take up to 12 characters and angles 3, enough for 360.
    for (auto& box : txtMemory)
        box.maxLength = 12;
    for (auto& box : txtAngle)
        box.maxLength = 3;
    cmdOK.caption = "OK";
    cmdCancel.caption = "Cancel";
    lblHelp.caption = "F1 Help";
    // Hidden until the help ships: F1 leads nowhere yet.
    lblHelp.visible = false;
}

MemoriesAndParking::MemoriesAndParking(RotatorState& state, HubSettings& settings,
                                       SettingsFile& ini, AntennaWindow& antennaWindow,
                                       HubTimers& timers, PointingPort& pointing, Dialogs& dialogs,
                                       EventLoop& loop)
    : state_(state),
      settings_(settings),
      ini_(ini),
      window_(antennaWindow),
      timers_(timers),
      pointing_(pointing),
      dialogs_(dialogs),
      loop_(loop) {
    wireHandlers();
}

MemoriesAndParking::~MemoriesAndParking() {
    // The timer's handler captures this, so it is cleared before the object goes.
    timers_.TmrAutoParking->setHandler({});
}

void MemoriesAndParking::wireHandlers() {
    for (std::size_t i = 0; i < kMemoryCount; ++i) {
        // The index is captured by value, so each button and menu item recalls its own slot.
        const int index = static_cast<int>(i);
        window_.CmdMemo[i].onClick = [this, index] { recallMemory(index); };
        window_.mnuMemo[i].onClick = [this, index] { recallMemory(index); };
    }
    window_.mnuEdit.onClick = [this] { openDialog(); };
    window_.mnuButton.onClick = [this] { memoryButtonsClicked(); };
    window_.mnuParkAz.onClick = [this] { parkAzimuth(); };
    window_.mnuParkEl.onClick = [this] { parkElevation(); };
    window_.mnuSetParking.onClick = [this] { configureAzimuthParking(); };
    window_.mnuSetParkingEl.onClick = [this] { configureElevationParking(); };
    window_.mnuAutoParking.onClick = [this] { configureAutoParkingDelay(); };
    dialog_.cmdOK.onClick = [this] { acceptDialog(); };
    dialog_.cmdCancel.onClick = [this] { cancelDialog(); };
    // Closing the window does what Cancel does: the boxes are refilled from the settings and the
    // dialog is hidden.
    dialog_.form.onCloseRequest = [this] {
        cancelDialog();
        return true;
    };
    dialog_.form.onActivate = [this] {
        dialog_.helpTopic = kMemoryHelpTopic;
        dialog_.form.centred = true;
    };
    timers_.TmrAutoParking->setHandler([this] { autoParkingTick(); });
}

void MemoriesAndParking::recallMemory(int index) {
    // An index outside the memories is ignored, and nothing is pointed.
    if (index < 0 || index >= kMemoryCount) return;
    pointing_.point(Axis::Azimuth, settings_.memoryAngles[static_cast<std::size_t>(index)]);
}

void MemoriesAndParking::showMemoryNames() {
    for (std::size_t i = 0; i < kMemoryCount; ++i) {
        window_.CmdMemo[i].caption = settings_.memoryNames[i];
        window_.mnuMemo[i].caption =
            settings_.memoryNames[i] + " @ " + std::to_string(settings_.memoryAngles[i]);
    }
}

void MemoriesAndParking::saveMemories() {
    for (std::size_t i = 0; i < kMemoryCount; ++i) {
        ini_.writeString("Memory", "Name-" + number1(i), settings_.memoryNames[i]);
        ini_.writeString("Memory", "Angle-" + number1(i),
                         blankNumberText(settings_.memoryAngles[i]));
    }
}

bool MemoriesAndParking::azimuthDialAlone() const {
    return azimuthAloneFor(state_);
}

void MemoriesAndParking::showMemoryButtons() {
    const bool alone = azimuthDialAlone();
    // The buttons need both a lone azimuth dial and the menu checked, while the menu item and its
    // separator follow the dial alone.
    const bool shown = alone && window_.mnuButton.checked;
    for (Button& b : window_.CmdMemo)
        b.visible = shown;
    window_.mnuButton.visible = window_.mnuButtonSeparator.visible = alone;
}

void MemoriesAndParking::memoryButtonsClicked() {
    window_.mnuButton.checked = !window_.mnuButton.checked;
    // The leading blank in " 1" does not matter when loadMemoryButtons reads it back, because that
    // reads the leading number.
    ini_.writeString("General", "Button", window_.mnuButton.checked ? " 1" : " 0");
    fireEvent(hooks.layOut);
    showMemoryButtons();
}

void MemoriesAndParking::loadMemoryButtons() {
    const std::string text = ini_.readString("General", "Button");
    bool on = true;
    // When the key is missing the buttons are on, and "1" is written so the file holds the
    // default.
    if (text.empty()) {
        ini_.writeString("General", "Button", "1");
    } else {
        on = wholeNumber(leadingNumber(text)) != 0;
    }
    window_.mnuButton.checked = on;
    fireEvent(hooks.layOut);
    showMemoryButtons();
}

void MemoriesAndParking::parkAzimuth() {
    pointing_.point(Axis::Azimuth, settings_.azimuthParking);
}

void MemoriesAndParking::parkElevation() {
    pointing_.point(Axis::Elevation, settings_.elevationParking);
}

std::optional<int> MemoriesAndParking::askNumber(const std::string& prompt,
                                                 const std::string& title, int current) {
    // The box starts with the current value, so OK alone keeps it.
    const auto answer = dialogs_.input({prompt, title, std::to_string(current)});
    // Cancel keeps the setting; an empty answer and one that is no number
    // read as 0.
    if (!answer) return std::nullopt;
    const auto value = toWholeInt32(readNumber(*answer));
    // An answer that gives no whole number also leaves the setting as it was.
    if (!value) return std::nullopt;
    return *value;
}

void MemoriesAndParking::configureAzimuthParking() {
    // Language 2 gives the Spanish prompts; any other value gives the English ones.
    const bool es = language == 2;
    const auto v = askNumber(
        es ? "Introduce un nuevo valor de Parking Acimut: " : "Enter a new Azimuth Parking Value: ",
        es ? "Puesta Parking" : "Parking Set", settings_.azimuthParking);
    // The range is 0 to 360 inclusive: 400, or Cancel, returns with nothing changed, and any value
    // that passes fits the int16 field.
    if (!v || *v < 0 || *v > 360) return;
    settings_.azimuthParking = static_cast<std::int16_t>(*v);
    window_.mnuParkAz.caption = azimuthWord + ": " + std::to_string(*v);
    saveParking();
}

void MemoriesAndParking::configureElevationParking() {
    const bool es = language == 2;
    const auto v = askNumber(es ? "Introduce un nuevo valor de Parking Elevacion: "
                                : "Enter a new Elevation Parking Value: ",
                             es ? "Puesta Parking" : "Parking Set", settings_.elevationParking);
    // Elevation takes 0 to 180.
    if (!v || *v < 0 || *v > 180) return;
    settings_.elevationParking = static_cast<std::int16_t>(*v);
    window_.mnuParkEl.caption = elevationWord + ": " + std::to_string(*v);
    saveParking();
}

void MemoriesAndParking::configureAutoParkingDelay() {
    const bool es = language == 2;
    const auto v = askNumber(es ? "Introduce el temporizador para realizar el auto-parking: "
                                : "Enter the timer for auto-parking: ",
                             es ? "Temporizador para el auto parking automático (0-999 seg)"
                                : "Parking Timer (0-999) in seconds",
                             settings_.autoParkingDelay);
    // The delay is in seconds, 0 to 999.
    if (!v || *v < 0 || *v > 999) return;
    settings_.autoParkingDelay = *v;
    captionAutoParking();
    saveParking();
    // With the idle count equal to the delay, autoParkingTick returns at once, so no park fires
    // until the count is lowered; for example a delay of 30 sets the count to 30.
    state_.autoParkingIdle = settings_.autoParkingDelay;
}

void MemoriesAndParking::saveParking() {
    ini_.writeString("General", "Azimuth Parking", blankNumberText(settings_.azimuthParking));
    ini_.writeString("General", "Elevation Parking", blankNumberText(settings_.elevationParking));
    ini_.writeString("General", "Auto Parking Timer", blankNumberText(settings_.autoParkingDelay));
}

void MemoriesAndParking::captionAutoParking() {
    window_.mnuAutoParking.caption =
        "Auto Parking ON (" + std::to_string(settings_.autoParkingDelay) + ")";
}

void MemoriesAndParking::loadParkingCaptions() {
    window_.mnuParkAz.caption = "Azimuth: " + std::to_string(settings_.azimuthParking);
    window_.mnuParkEl.caption = "Elevation: " + std::to_string(settings_.elevationParking);
}

void MemoriesAndParking::loadAutoParking() {
    // The timer runs, and the menu item shows, only while auto-parking is on.
    if (settings_.autoParking) {
        timers_.TmrAutoParking->start();
        window_.mnuAutoParking.visible = true;
        captionAutoParking();
    } else {
        timers_.TmrAutoParking->stop();
        window_.mnuAutoParking.visible = false;
    }
}

void MemoriesAndParking::autoParkingTick() {
    // Counting stops once the count reaches the delay, so the antenna parks once for each idle
    // run.
    if (!settings_.autoParking || state_.autoParkingIdle >= settings_.autoParkingDelay) return;
    ++state_.autoParkingIdle;
    // With a delay of 3 the count goes 1, 2, 3, and the park happens on the third tick; the next
    // tick returns at the first check.
    if (state_.autoParkingIdle != settings_.autoParkingDelay) return;
    parkAzimuth();
    // The loop pauses between the two point commands, so they are not sent back to back.
    loop_.pause(200);
    parkElevation();
}

void MemoriesAndParking::fillDialog() {
    for (std::size_t i = 0; i < kMemoryCount; ++i) {
        dialog_.txtMemory[i].text = settings_.memoryNames[i];
        dialog_.txtAngle[i].text = std::to_string(settings_.memoryAngles[i]);
    }
}

void MemoriesAndParking::openDialog() {
    // The boxes are refilled from the settings each time the dialog opens.
    fillDialog();
    dialogs_.showWindow(dialog_.form);
}

void MemoriesAndParking::acceptDialog() {
    // A bearing out of range is refused, the dialog left open with nothing
    // stored: taken as 0 it would turn the antenna north unasked. A box with
    // no number in it still reads as 0.
    std::array<int, kMemoryCount> angles{};
    // The first pass only checks the boxes: nothing is stored until every box passes, so one bad
    // angle leaves all the memories as they were.
    for (std::size_t i = 0; i < kMemoryCount; ++i) {
        const auto angle = toWholeInt32(leadingNumber(dialog_.txtAngle[i].text));
        angles[i] = angle.value_or(0);
        if (angle && (*angle < 0 || *angle > 360)) {
            dialogs_.message({"Memory-" + std::to_string(i + 1) + ": the angle must be 0 to 360",
                              "Memory Setup", MessageButtons::Ok, MessageIcon::Exclamation});
            return;
        }
    }
    // Names are stored as typed; the boxes' maxLength is the only limit on them.
    for (std::size_t i = 0; i < kMemoryCount; ++i) {
        settings_.memoryNames[i] = dialog_.txtMemory[i].text;
        settings_.memoryAngles[i] = static_cast<std::int16_t>(angles[i]);
    }
    // The captions are set and the file is written before the dialog hides.
    showMemoryNames();
    saveMemories();
    dialogs_.hideWindow(dialog_.form);
}

void MemoriesAndParking::cancelDialog() {
    // Refilling throws away the edits, so the boxes match the settings again.
    fillDialog();
    dialogs_.hideWindow(dialog_.form);
}

}  // namespace kolt
