#include "hub/loggers/LoggerLink.h"

#include "common/NumericText.h"

namespace kolt {

LoggerLink::LoggerLink(Forms forms, PointingPort& pointing, Network& network, TraceLog& trace,
                       Dialogs& dialogs, std::string errorPrefix,
                       LoggerListener::PortReading reading, std::string door)
    : forms_(forms),
      pointing_(pointing),
      trace_(trace),
      network_(network),
      dialogs_(dialogs),
      guard_(std::move(door), DoorGuard::Default::Station, trace),
      listener_(network, dialogs, std::move(errorPrefix), reading,
                [this](const std::string& text, const std::string& sender) {
                    if (!guard_.admit(sender, "datagram")) return;
                    sender_ = sender;
                    datagram(text);
                }) {}

void LoggerLink::listenOn(const std::string& portText) {
    guard_.configure(allowedSenders_, network_.interfaceAddresses());
    listener_.listen(portText, listenAddress_);
}

void LoggerLink::loadDoor(SettingsFile& ini, const char* section) {
    doorIni_ = &ini;
    doorSection_ = section;
    listenAddress_ = ini.readString(section, "Listen Address");
    allowedSenders_ = ini.readString(section, "Allowed Senders");
}

void LoggerLink::saveDoor(SettingsFile& ini, const char* section) const {
    ini.writeString(section, "Listen Address", listenAddress_);
    ini.writeString(section, "Allowed Senders", allowedSenders_);
}

void LoggerLink::setDoor(const std::string& address, const std::string& senders) {
    listenAddress_ = address;
    allowedSenders_ = senders;
    if (doorIni_) saveDoor(*doorIni_, doorSection_);
    if (listening()) {
        close();
        listener_.clearLatch();
        listen();
    }
}

void LoggerLink::showDoor(TextBox& listen, TextBox& senders) const {
    listen.text = listenAddress_;
    senders.text = allowedSenders_;
}

void LoggerLink::takeDoor(const TextBox& listen, const TextBox& senders) {
    listenAddress_ = listen.text;
    allowedSenders_ = senders.text;
}

void LoggerLink::wireForms() {
    forms_.box.onClick = [this] { boxClicked(); };
    forms_.config.onClick = [this] { openOptions(); };
    forms_.options.onCloseRequest = [this] {
        closeOptions();
        return true;
    };
}

void LoggerLink::boxClicked() {
    const bool on = forms_.box.value;
    forms_.config.enabled = on;
    if (on) {
        listener_.clearLatch();
        listen();
    } else {
        close();
    }
}

void LoggerLink::openOptions() {
    forms_.ip.form.visible = false;
    fillOptions();
    dialogs_.showWindow(forms_.options);
}

// Back to IP Setup, which keeps the antenna window down until it is gone too.
void LoggerLink::closeOptions() {
    forms_.ip.form.visible = true;
    dialogs_.hideWindow(forms_.options);
}

void LoggerLink::turnTo(double azimuth) {
    if (!pointing_.point(Axis::Azimuth, azimuth)) return;
    guard_.tellAction("turned to " + plainNumberText(azimuth), sender_);
}

void LoggerLink::stopAzimuth() {
    pointing_.stop(Axis::Azimuth);
    guard_.tellAction("stopped the azimuth", sender_);
}

}  // namespace kolt
