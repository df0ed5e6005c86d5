/*
 * Brings a contest logger's window to the front after the hub points or stops the antenna. The two
 * Auto Focus menu items choose DXLog or Win-Test. A click looks for the logger among the running
 * programs by the name taken from the settings and keeps its process id in target_. activateLogger
 * then acts only while an item is checked and a target is known. Without loadSettings the built-in
 * default names are searched. showMenu shows only the items whose logger box is ticked in the IP
 * Setup dialog.
 */
#include "hub/loggers/AutoFocus.h"

#include <algorithm>
#include <cctype>

namespace kolt {

namespace {

// The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values.
std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

struct ModeTexts {
    const char* caption;
    const char* message;
};

ModeTexts textsOf(AutoFocus::Mode mode) {
    if (mode == AutoFocus::Mode::DxLog)
        return {"DXLog Auto-Focus",
                "DXLog is not running!\r\nFirst you must run it! Later try again"};
    return {"WinTest Auto-Focus", "WT is not running!\r\nFirst you must run it! Later try again"};
}

}  // namespace

int findLoggerProcess(const std::vector<RunningProgram>& programs, const std::string& upperName) {
    for (const RunningProgram& p : programs) {
        // A pid of 0 is skipped, since 0 is the "none found" answer.
        if (p.pid == 0) continue;
        // Both must contain the name: "WT.EXE" matches path "C:\WT\WT.EXE" with base name
        // "WT.EXE".
        if (upper(p.path).find(upperName) != std::string::npos &&
            upper(p.baseName).find(upperName) != std::string::npos)
            return p.pid;
    }
    return 0;
}

AutoFocus::AutoFocus(SettingsFile& ini, AntennaWindow& antennaWindow, IpSetupDialog& ipDialog,
                     Processes& processes, Dialogs& dialogs)
    : ini_(ini), antenna_(antennaWindow), ip_(ipDialog), processes_(processes), dialogs_(dialogs) {
    antenna_.mnuFocusDxLog.onClick = [this] { itemClicked(Mode::DxLog); };
    antenna_.mnuFocusWinTest.onClick = [this] { itemClicked(Mode::WinTest); };
    antenna_.mnuAutoFocus.enabled = true;
    antenna_.mnuFocusDxLog.caption = textsOf(Mode::DxLog).caption;
    antenna_.mnuFocusWinTest.caption = textsOf(Mode::WinTest).caption;
}

void AutoFocus::loadSettings() {
    // A missing key is written back with its default, so the file then shows the name to edit.
    const auto name = [this](const char* section, const char* key, const char* defaultName) {
        std::string value = ini_.readString(section, key);
        if (value.empty()) {
            value = defaultName;
            ini_.writeString(section, key, value);
        }
        return upper(value);
    };
    dxlogProgram_ = name("DXLOG", "DXLOG program name", "DXLog.net.exe");
    winTestProgram_ = name("WT", "WT program name", "WT.EXE");
}

void AutoFocus::showMenu() {
    const bool dxlog = ip_.chkDXLog.value;
    const bool winTest = ip_.chkWT.value;
    antenna_.mnuAutoFocus.visible = dxlog || winTest;
    antenna_.mnuFocusDxLog.visible = dxlog;
    antenna_.mnuFocusWinTest.visible = winTest;
}

void AutoFocus::itemClicked(Mode mode) {
    MenuItem& item = mode == Mode::DxLog ? antenna_.mnuFocusDxLog : antenna_.mnuFocusWinTest;
    MenuItem& other = mode == Mode::DxLog ? antenna_.mnuFocusWinTest : antenna_.mnuFocusDxLog;
    const ModeTexts texts = textsOf(mode);
    // Clicking a checked item turns focus off: it is unchecked, the target is cleared, and the
    // caption loses its process id.
    if (item.checked) {
        item.checked = false;
        target_ = 0;
        item.caption = texts.caption;
        return;
    }
    mode_ = mode;
    // Only one of the two items is ever left checked.
    other.checked = false;
    item.checked = true;
    target_ = findLoggerProcess(processes_.runningPrograms(), programName(mode));
    if (target_ != 0) {
        // For example "WinTest Auto-Focus (4120)".
        item.caption = std::string(texts.caption) + " (" + std::to_string(target_) + ")";
        return;
    }
    // When no process is found, an error box appears and the item goes back to unchecked.
    dialogs_.message({texts.message, "", MessageButtons::Ok, MessageIcon::Critical});
    item.checked = false;
    item.caption = texts.caption;
}

void AutoFocus::activateLogger() {
    // For DXLog the call gets the text "DXLog.net" and no process id; for Win-Test it gets an
    // empty text and the stored id.
    if (target_ == 0 || !(antenna_.mnuFocusDxLog.checked || antenna_.mnuFocusWinTest.checked))
        return;
    // The window is looked for anew each time: the logger may have opened
    // another since.
    if (mode_ == Mode::DxLog) {
        (void)processes_.activateWindow("DXLog.net", 0);
    } else {
        (void)processes_.activateWindow("", target_);
    }
}

}  // namespace kolt
