#include "hub/loggers/N1mmLink.h"

#include "common/NumericText.h"

namespace kolt {

namespace {

constexpr const char* kSection = "N1MM";
constexpr const char* kDefaultPort = "12040";

std::string bandKey(std::size_t band) {
    return std::string("Rotor Band ") + kLoggerBandCaptions[band];
}

}  // namespace

N1mmLink::N1mmLink(HubSettings& settings, SettingsFile& ini, CheckBox& settingsBox,
                   IpSetupDialog& ipDialog, PointingPort& pointing, Network& network,
                   TraceLog& trace, Dialogs& dialogs)
    : LoggerLink({ipDialog, ipDialog.chkN1MM, ipDialog.cmdN1MMConfig, dialog_.form}, pointing,
                 network, trace, dialogs, "UDP Error: ", LoggerListener::PortReading::Leading,
                 "N1MM"),
      settings_(settings),
      settingsBox_(settingsBox),
      ini_(ini) {
    listener_.claims = [](std::string_view text) { return !isDxlogDatagram(text); };
    wire();
}

void N1mmLink::wire() {
    wireForms();
    // The socket's error, as its close: the band/remote matrix connects afresh.
    listener_.onError = [this] { fireEvent(hooks.closed); };
    // The settings window's box is the same switch, and shows the same.
    const auto boxHandler = forms_.box.onClick;
    forms_.box.onClick = [this, boxHandler] {
        settingsBox_.value = forms_.box.value;
        boxHandler();
    };
    settingsBox_.onClick = [this] { forms_.box.setValue(settingsBox_.value); };
    dialog_.cmdSave.onClick = [this] { saveDialog(); };
    dialog_.cmdCancel.onClick = [this] { cancelDialog(); };
    dialog_.form.onActivate = [this] { dialog_.helpTopic = 1500; };
}

void N1mmLink::listen() {
    // As stored now: the main settings may start the listener before this
    // link's own settings are read.
    loadDoor(ini_, kSection);
    listenOn(settings_.n1mmUdpPort);
}

void N1mmLink::close() {
    listener_.close();
    fireEvent(hooks.closed);
}

void N1mmLink::loadSettings() {
    std::string port = ini_.readString(kSection, "UDP Port");
    if (port.empty()) {
        port = kDefaultPort;
        ini_.writeString(kSection, "UDP Port", port);
    }
    // A listener the main settings started on their own default keeps its
    // port until it is bound again.
    settings_.n1mmUdpPort = port;
    // Before the box, which starts the listener on them.
    loadDoor(ini_, kSection);
    const std::string enabled = ini_.readString(kSection, "Enabled N1MM feature");
    if (enabled.empty()) ini_.writeString(kSection, "Enabled N1MM feature", "0");
    const bool on = !enabled.empty() && leadingNumber(enabled) == 1;
    settings_.n1mmEnabled = on;
    forms_.box.setValue(on);
    forms_.config.enabled = on;
    for (std::size_t band = 0; band < kLoggerBandCount; ++band) {
        const std::string flag = ini_.readString(kSection, bandKey(band));
        if (flag.empty()) ini_.writeString(kSection, bandKey(band), "0");
        bands_[band] = !flag.empty() && leadingNumber(flag) == 1;
        dialog_.ChkBand[band].value = bands_[band];
    }
}

void N1mmLink::saveSettings() {
    ini_.writeString(kSection, "UDP Port", settings_.n1mmUdpPort);
    for (std::size_t band = 0; band < kLoggerBandCount; ++band)
        ini_.writeString(kSection, bandKey(band), bands_[band] ? "1" : "0");
    saveDoor(ini_, kSection);
}

void N1mmLink::fillDialog() {
    dialog_.txtN1MMPort.text = settings_.n1mmUdpPort;
    showDoor(doorBoxes());
    for (std::size_t band = 0; band < kLoggerBandCount; ++band)
        dialog_.ChkBand[band].value = bands_[band];
}

// Bands take effect with the next datagram; only a new port, address or
// list of senders binds again.
void N1mmLink::saveDialog() {
    const bool newDoor = takeDoor(doorBoxes());
    const bool newPort = dialog_.txtN1MMPort.text != settings_.n1mmUdpPort || newDoor;
    settings_.n1mmUdpPort = dialog_.txtN1MMPort.text;
    for (std::size_t band = 0; band < kLoggerBandCount; ++band)
        bands_[band] = dialog_.ChkBand[band].value;
    saveSettings();
    loadSettings();
    if (newPort) {
        if (forms_.box.value) {
            close();
            forms_.config.enabled = true;
            listener_.clearLatch();
            listen();
        } else {
            forms_.config.enabled = false;
            close();
        }
    }
    closeOptions();
}

void N1mmLink::cancelDialog() {
    loadSettings();
    fillDialog();
    closeOptions();
}

void N1mmLink::datagram(const std::string& text) {
    traceDatagram("UDP RX: ", text);
    const N1mmDatagram d = readN1mmDatagram(text);
    // Another rotor's datagram is another program's business.
    if (!forThisRotor(d.rotor)) return;
    if (d.azimuth) {
        if (const auto band = bandOfKilohertz(d.kilohertz)) band_ = *band;
        if (band_ && bands_[*band_])
            turnTo(d.bidirectional ? pointing_.nearerEnd(*d.azimuth) : *d.azimuth);
    }
    if (d.stop) stopAzimuth();
}

}  // namespace kolt
