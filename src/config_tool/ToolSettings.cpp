/*
 * Reads and writes the "General" section of koltconf.ini and runs the "Com Port properties" form.
 * ToolSettings::read applies the stored line settings and port number to the SerialPort. When no
 * settings are stored, it writes the port's current settings to the file instead. It also caches
 * the auto-connect flag and the upper-cased password. PortProperties::open probes ports 1 to
 * kHighestPort to fill the port list, and shows the port's line settings in controls the
 * constructor disables. On save it moves the port to the chosen number and writes the settings and
 * number back through ToolSettings.
 */
#include "config_tool/ToolSettings.h"

#include <algorithm>
#include <cctype>

#include "common/CommandText.h"
#include "common/NumericText.h"

namespace kolt {

ToolSettings::ToolSettings(std::filesystem::path file) : file_(std::move(file)) {}

void ToolSettings::read(SerialPort& port, Dialogs& dialogs) {
    // An empty result means nothing is stored, since the default is empty; the text is limited to
    // kBufferSize characters.
    const std::string settings = file_.readString(kSection, "Port Setting", "", kBufferSize);
    if (!settings.empty()) {
        // A rejected settings string shows its error and returns before the port number,
        // auto-connect flag and password are read, so those keep whatever they held before.
        if (const auto error = port.setSettings(settings)) {
            dialogs.message({error->description, "", MessageButtons::Ok, MessageIcon::Exclamation});
            return;
        }
    } else {
        // With nothing stored, the port's current settings are written so the next read finds them
        // in the file.
        file_.writeString(kSection, "Port Setting", port.settings());
    }
    const std::string com = file_.readString(kSection, "Port COM", "", kBufferSize);
    if (!com.empty()) {
        // When toWholeInt16 yields no value, the port number is left as it was.
        if (const auto n = toWholeInt16(readNumber(com))) port.setPortNumber(*n);
    }
    // Only the exact text "1" turns auto-connect on; "0", empty or any other text leaves it off.
    autoConnect_ = file_.readString(kSection, "Auto Connection", "", kBufferSize) == "1";
    // The unit keeps its password in upper case, and a file from before
    // may hold it as typed.
    password_ = upperCase(file_.readString(kSection, "Password", "", kBufferSize));
}

void ToolSettings::writeAutoConnection(bool on) {
    file_.writeString(kSection, "Auto Connection", on ? "1" : "0");
}

void ToolSettings::writePassword(const std::string& password) {
    // The cache is upper-cased before the write, so password() and the file hold the same text.
    password_ = upperCase(password);
    file_.writeString(kSection, "Password", password_);
}

void ToolSettings::writePort(const std::string& settings, int port) {
    file_.writeString(kSection, "Port Setting", settings);
    // The number is stored as decimal text, which read turns back into a number through readNumber
    // and toWholeInt16.
    file_.writeString(kSection, "Port COM", std::to_string(port));
}

PortProperties::PortProperties(SerialPort& port, Dialogs& dialogs, ToolSettings& settings)
    : port_(port), dialogs_(dialogs), settings_(settings) {
    form.caption = "Com Port properties";
    form.centred = true;
    lblPort.caption = "Port:";
    frameSpeed.caption = "Speed";
    framePreferences.caption = "Preferences";
    frameEcho.caption = "&Echo";
    frameControl.caption = "Control";
    optEchoDisabled.caption = "Disabled";
    optEchoEnabled.caption = "Enabled";
    // The four captions follow optFlow's order: None, Xon/Xoff, RTS, Xon/RTS.
    const char* flows[] = {"None", "Xon/Xoff", "RTS", "Xon/RTS"};
    for (std::size_t i = 0; i < optFlow.size(); ++i)
        optFlow[i].caption = flows[i];
    cmdSave.caption = "Save";
    cmdCancel.caption = "Cancel";
    // Shown for what they are; the line settings are not the operator's to change.
    for (Control* c : std::initializer_list<Control*>{
             &cboSpeed, &cboDataBits, &cboParity, &cboStopBits, &frameSpeed, &framePreferences,
             &frameEcho, &frameControl, &optEchoDisabled, &optEchoEnabled, &optFlow[0], &optFlow[1],
             &optFlow[2], &optFlow[3]})
        c->enabled = false;
    cmdSave.onClick = [this] { save(); };
    cmdCancel.onClick = [this] { cancel(); };
}

void PortProperties::listComPorts() {
    // Kept because the probe below moves the port through every number from 1 to kHighestPort.
    const int before = port_.portNumber();
    cboPort.clear();
    // Each port is opened and at once closed. Ports that open are listed as "COMn", and busy ones
    // as "COMn (used)". Any other error leaves the number out, so the list can have gaps.
    for (int n = 1; n <= kHighestPort; ++n) {
        port_.setPortNumber(n);
        const auto error = port_.open();
        if (!error) {
            port_.close();
            cboPort.addItem("COM" + std::to_string(n));
        } else if (comm::isBusyError(error->code)) {
            cboPort.addItem("COM" + std::to_string(n) + " (used)");
        }
    }
    // Restoring the number leaves the port's selection as it was before the probe.
    port_.setPortNumber(before);
    cboPort.text = "COM" + std::to_string(before);
    // The item equal to "COMn" for the current port is chosen. If that port was neither openable
    // nor busy, no item matches, and the text alone shows it.
    for (std::size_t i = 0; i < cboPort.items.size(); ++i) {
        if (cboPort.items[i] == cboPort.text) cboPort.listIndex = static_cast<int>(i);
    }
}

namespace {

// The list shows its text as its chosen item.
void select(ListControl& list, const std::string& text) {
    list.text = text;
    const auto at = std::find(list.items.begin(), list.items.end(), text);
    // The index is -1 when the text is not among the items, so the list shows the text with no
    // item chosen.
    list.listIndex = at == list.items.end() ? -1 : static_cast<int>(at - list.items.begin());
}

}  // namespace

void PortProperties::open() {
    listComPorts();
    cboSpeed.clear();
    for (const char* s : {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
                          "28800", "38400", "56000", "57600", "115200", "128000", "256000"})
        cboSpeed.addItem(s);
    cboDataBits.clear();
    for (const char* s : {"4", "5", "6", "7", "8"})
        cboDataBits.addItem(s);
    cboParity.clear();
    for (const char* s : {"Even", "Odd", "None", "Mark", "Space"})
        cboParity.addItem(s);
    cboStopBits.clear();
    for (const char* s : {"1", "1.5", "2"})
        cboStopBits.addItem(s);
    const std::string settings = port_.settings();
    // The speed is the text before the first comma, so "9600,N,8,1" gives "9600". With no comma,
    // the whole string is used.
    select(cboSpeed, settings.substr(0, settings.find(',')));
    // If the settings do not parse, the data-bit, parity and stop-bit lists are left as clear()
    // left them.
    if (const auto line = LineSettings::parse(settings)) {
        select(cboDataBits, std::to_string(line->dataBits));
        const char parity =
            static_cast<char>(std::toupper(static_cast<unsigned char>(line->parity)));
        // Parity letters are compared upper-cased, so 'e' shows "Even". Any letter other than E,
        // O, M or S shows "None".
        select(cboParity, parity == 'E'   ? "Even"
                          : parity == 'O' ? "Odd"
                          : parity == 'M' ? "Mark"
                          : parity == 'S' ? "Space"
                                          : "None");
        // Any stop-bit value other than 1.5 or 2 shows as "1".
        select(cboStopBits, line->stopBits == 1.5 ? "1.5" : line->stopBits == 2 ? "2" : "1");
    }
    optEchoDisabled.value = true;
    for (std::size_t i = 0; i < optFlow.size(); ++i)
        optFlow[i].value = i == 0;  // the tool never uses flow control
    form.visible = true;
}

void PortProperties::save() {
    const std::string chosen = cboPort.text;
    // Text that does not start with "COM" keeps the current port number but still writes the
    // settings below.
    if (chosen.rfind("COM", 0) == 0) {
        // A port that another program holds stays unchosen: it could not be opened.
        if (chosen.find("(used)") != std::string::npos) {
            // "COM3 (used)" becomes "COM3 is used by another program". Nothing is written and the
            // form stays open.
            dialogs_.message({chosen.substr(0, chosen.find(' ')) + " is used by another program",
                              "", MessageButtons::Ok, MessageIcon::Exclamation});
            return;
        }
        // The digits after "COM" are read, so "COM12" gives 12. A non-number or zero keeps the
        // current port.
        const auto n = toWholeInt16(readNumber(std::string_view(chosen).substr(3)));
        if (n && *n > 0 && *n != port_.portNumber()) port_.setPortNumber(*n);
    }
    // This runs even when the port is unchanged, so the file ends up matching the port's present
    // settings.
    settings_.writePort(port_.settings(), port_.portNumber());
    form.visible = false;
}

void PortProperties::cancel() {
    // Only save changes the port, so cancelling needs nothing undone.
    form.visible = false;
}

}  // namespace kolt
