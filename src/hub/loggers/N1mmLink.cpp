#include "hub/loggers/N1mmLink.h"

#include "hub/core/NumericText.h"

namespace kolt {

namespace {

constexpr const char* kSection = "N1MM";
constexpr const char* kDefaultPort = "12040";

std::string bandKey(std::size_t band) {
    return std::string("Rotor Band ") + kLoggerBandCaptions[band];
}

}  // namespace

N1mmLink::N1mmLink(HubSettings& settings, SettingsFile& ini, MainWindow& mainWindow,
                   AntennaWindow& antennaWindow, IpSetupDialog& ipDialog, PointingControl& pointing,
                   Network& network, TraceLog& trace, Dialogs& dialogs)
    : settings_(settings),
      ini_(ini),
      main_(mainWindow),
      antenna_(antennaWindow),
      ip_(ipDialog),
      pointing_(pointing),
      trace_(trace),
      listener_(network, dialogs, "UDP Error: ", LoggerListener::PortReading::Leading,
                [this](const std::string& text) { datagram(text); }) {
    wire();
}

void N1mmLink::wire() {
    ip_.chkN1MM.onClick = [this] { boxClicked(); };
    // The settings window's box is the same switch.
    main_.chkN1MM.onClick = [this] { ip_.chkN1MM.setValue(main_.chkN1MM.value); };
    ip_.cmdN1MMConfig.onClick = [this] { openDialog(); };
    dialog_.cmdSave.onClick = [this] { saveDialog(); };
    dialog_.cmdCancel.onClick = [this] { cancelDialog(); };
    dialog_.form.onCloseRequest = [this] {
        closeDialog();
        return true;
    };
    dialog_.form.onActivate = [this] { dialog_.helpTopic = 1500; };
}

void N1mmLink::boxClicked() {
    const bool on = ip_.chkN1MM.value;
    main_.chkN1MM.value = on;
    ip_.cmdN1MMConfig.enabled = on;
    if (on) {
        listener_.clearLatch();
        listen();
    } else {
        close();
    }
}

void N1mmLink::listen() {
    listener_.listen(settings_.n1mmUdpPort);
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
    const std::string enabled = ini_.readString(kSection, "Enabled N1MM feature");
    if (enabled.empty()) ini_.writeString(kSection, "Enabled N1MM feature", "0");
    const bool on = !enabled.empty() && leadingNumber(enabled) == 1;
    settings_.n1mmEnabled = on;
    ip_.chkN1MM.setValue(on);
    ip_.cmdN1MMConfig.enabled = on;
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
}

void N1mmLink::fillDialog() {
    dialog_.txtN1MMPort.text = settings_.n1mmUdpPort;
    for (std::size_t band = 0; band < kLoggerBandCount; ++band)
        dialog_.ChkBand[band].value = bands_[band];
}

void N1mmLink::openDialog() {
    ip_.form.visible = false;
    fillDialog();
    dialog_.form.visible = true;
    dialog_.form.activate();
}

// Bands take effect with the next datagram; only a new port binds again.
void N1mmLink::saveDialog() {
    const bool newPort = dialog_.txtN1MMPort.text != settings_.n1mmUdpPort;
    settings_.n1mmUdpPort = dialog_.txtN1MMPort.text;
    for (std::size_t band = 0; band < kLoggerBandCount; ++band)
        bands_[band] = dialog_.ChkBand[band].value;
    saveSettings();
    loadSettings();
    if (newPort) {
        if (ip_.chkN1MM.value) {
            close();
            ip_.cmdN1MMConfig.enabled = true;
            listener_.clearLatch();
            listen();
        } else {
            ip_.cmdN1MMConfig.enabled = false;
            close();
        }
    }
    closeDialog();
}

void N1mmLink::cancelDialog() {
    loadSettings();
    fillDialog();
    closeDialog();
}

void N1mmLink::closeDialog() {
    dialog_.form.visible = false;
    ip_.form.visible = true;
}

void N1mmLink::datagram(const std::string& text) {
    trace_.logToMonitor("UDP RX: " + text);
    const N1mmDatagram d = readN1mmDatagram(text);
    if (d.azimuth) {
        if (const auto band = bandOfKilohertz(d.kilohertz)) band_ = *band;
        if (band_ && bands_[*band_]) {
            main_.txtPreAz.text = std::to_string(*d.azimuth);
            antenna_.AG_Az.setTarget(*d.azimuth);
            pointing_.goAzimuth();
        }
    }
    if (d.stop) pointing_.stopAzimuth();
}

}  // namespace kolt
