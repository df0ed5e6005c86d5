/*
 * Connects DXLog's UDP rotor datagrams to the antenna pointing. Its settings live in the "DXLog"
 * section: loadSettings reads them and writes defaults for missing keys, then sets the link box.
 * The options dialog is filled from the members whenever it comes to the front. saveDialog copies
 * the boxes into the members, saves them and reads them back. Each datagram the listener claims is
 * parsed, and it turns or stops the rotor when it concerns this rotor.
 */
#include "hub/loggers/DxlogLink.h"

#include <algorithm>

#include "common/NumericText.h"

namespace kolt {

namespace {

constexpr const char* kSection = "DXLog";

// One key per band, "Rotor Band " followed by its caption; band must be below kLoggerBandCount.
std::string bandKey(std::size_t band) {
    return std::string("Rotor Band ") + kLoggerBandCaptions[band];
}

}  // namespace

DxlogLink::DxlogLink(HubSettings& settings, SettingsFile& ini, IpSetupDialog& ipDialog,
                     PointingPort& pointing, Network& network, TraceLog& trace, Dialogs& dialogs)
    : LoggerLink({ipDialog, ipDialog.chkDXLog, ipDialog.cmdDXLogConfig, dialog_.form}, pointing,
                 network, trace, dialogs, "UDP DXLog Error: ", LoggerListener::PortReading::Strict,
                 "DXLog"),
      settings_(settings),
      ini_(ini) {
    // Only text holding <TOVRA>, <AZIMUTH> or <STOP> is claimed by this link.
    listener_.claims = [](std::string_view text) { return isDxlogDatagram(text); };
    wireForms();
    dialog_.cmdSave.onClick = [this] { saveDialog(); };
    dialog_.cmdCancel.onClick = [this] { cancelDialog(); };
    // DXLog's options show what is stored whenever they come to the front.
    dialog_.form.onActivate = [this] { fillDialog(); };
}

void DxlogLink::listen() {
    // As stored now: the main settings may start the listener before this
    // link's own settings are read.
    loadDoor(ini_, kSection);
    listenOn(port_);
}

void DxlogLink::loadSettings() {
    const auto text = [this](const char* key, const char* defaultText) {
        std::string value = ini_.readString(kSection, key);
        if (value.empty()) {
            value = defaultText;
            ini_.writeString(kSection, key, value);
        }
        return value;
    };
    // Values stay text; a missing port becomes "12040" in the file and in port_.
    port_ = text("UDP Port", "12040");
    broadcast_ = text("Broadcast Address", "192.168.0.255");
    antennaNumber_ = text("Antenna", "1");
    name_ = text("Name", "Tribander");
    // Before the box, which starts the listener on them.
    loadDoor(ini_, kSection);
    const std::string enabled = ini_.readString(kSection, "Enabled DXLog feature");
    // A missing key is stored as "0", and the link is then off.
    if (enabled.empty()) ini_.writeString(kSection, "Enabled DXLog feature", "0");
    // On only when the value's leading number is 1: "1" is on, while "0", "2" or a missing key is
    // off.
    const bool on = !enabled.empty() && leadingNumber(enabled) == 1;
    settings_.dxlogEnabled = on;
    forms_.box.setValue(on);
    forms_.config.enabled = on;
    for (std::size_t band = 0; band < kLoggerBandCount; ++band) {
        // A band is on only when its stored value's leading number is 1.
        bands_[band] = leadingNumber(text(bandKey(band).c_str(), "0")) == 1;
        dialog_.ChkBand[band].value = bands_[band];
    }
}

void DxlogLink::saveSettings() {
    ini_.writeString(kSection, "UDP Port", port_);
    ini_.writeString(kSection, "Broadcast Address", broadcast_);
    ini_.writeString(kSection, "Antenna", antennaNumber_);
    ini_.writeString(kSection, "Name", name_);
    for (std::size_t band = 0; band < kLoggerBandCount; ++band)
        ini_.writeString(kSection, bandKey(band), bands_[band] ? "1" : "0");
    saveDoor(ini_, kSection);
}

void DxlogLink::fillDialog() {
    dialog_.txtDXLogPort.text = port_;
    showDoor(doorBoxes());
    dialog_.txtBroadcastIP.text = broadcast_;
    dialog_.CmbAnt.text = antennaNumber_;
    const auto& items = dialog_.CmbAnt.items;
    const auto at = std::find(items.begin(), items.end(), antennaNumber_);
    // A stored number that is not among the items leaves no item selected (-1), while the box text
    // still shows it.
    dialog_.CmbAnt.listIndex = at == items.end() ? -1 : static_cast<int>(at - items.begin());
    dialog_.txtName.text = name_;
    for (std::size_t band = 0; band < kLoggerBandCount; ++band)
        dialog_.ChkBand[band].value = bands_[band];
}

void DxlogLink::saveDialog() {
    // Compared before port_ is overwritten; afterwards the change could no longer be seen.
    const bool newPort = dialog_.txtDXLogPort.text != port_;
    const bool newDoor = takeDoor(doorBoxes());
    port_ = dialog_.txtDXLogPort.text;
    broadcast_ = dialog_.txtBroadcastIP.text;
    antennaNumber_ = dialog_.CmbAnt.text;
    name_ = dialog_.txtName.text;
    for (std::size_t band = 0; band < kLoggerBandCount; ++band)
        bands_[band] = dialog_.ChkBand[band].value;
    // Saving and then reloading makes the boxes follow the file: an emptied port box is saved as
    // "", and loadSettings then writes and uses "12040".
    saveSettings();
    loadSettings();
    // A new port is listened on at once, the box ticked or not.
    if (newPort || (newDoor && listening())) {
        listener_.clearLatch();
        listen();
    }
    closeOptions();
}

void DxlogLink::cancelDialog() {
    // Cancel throws away the dialog's edits by reloading the stored values, the band ticks
    // included.
    loadSettings();
    closeOptions();
}

void DxlogLink::datagram(const std::string& text) {
    traceDatagram("UDP DXlog RX: ", text);
    const DxlogDatagram d = readDxlogDatagram(text);
    // Nothing is done when forThisRotor refuses the datagram's rotor element.
    if (!forThisRotor(d.rotor)) return;
    // A datagram carrying both a turn and a stop gets the turn first, then the stop.
    if (d.azimuth) turnTo(*d.azimuth);
    if (d.stop) stopAzimuth();
}

}  // namespace kolt
