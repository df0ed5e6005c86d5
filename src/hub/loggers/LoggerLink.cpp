/*
 * Holds what both logger links share: the door settings (listen address, allowed senders, rotor
 * name, port sharing), the guard that screens senders, and the IP Setup wiring. Each datagram the
 * listener delivers passes the guard, leaves its sender in sender_, and goes to the subclass's
 * datagram(), whose turnTo and stopAzimuth report back through the guard to that sender. Door
 * values travel between the settings file and the fields (loadDoor, saveDoor) and between the
 * fields and the dialog (showDoor, takeDoor). listenOn applies them, and a subclass must call
 * wireForms once its dialog exists.
 */
#include "hub/loggers/LoggerLink.h"

#include "common/CommandText.h"
#include "common/NumericText.h"
#include "common/TextForms.h"

namespace kolt {

// guard_ is declared before listener_, so it is built before the callback that uses it can exist.
LoggerLink::LoggerLink(Forms forms, PointingPort& pointing, Network& network, TraceLog& trace,
                       Dialogs& dialogs, std::string errorPrefix,
                       LoggerListener::PortReading reading, std::string door)
    : forms_(forms),
      pointing_(pointing),
      trace_(trace),
      network_(network),
      dialogs_(dialogs),
      guard_(door, DoorGuard::Default::Station, trace),
      listener_(network, dialogs, door, std::move(errorPrefix), reading,
                [this](const std::string& text, const std::string& sender) {
                    // A refused sender is dropped before sender_ changes, so replies only ever go
                    // to admitted senders.
                    if (!guard_.admit(sender, "datagram")) return;
                    sender_ = sender;
                    datagram(text);
                }) {}

void LoggerLink::listenOn(const std::string& portText) {
    // The guard is rebuilt from the stored list and the current interfaces on every bind, so
    // network changes count from the next listen.
    guard_.configure(allowedSenders_, network_.interfaceAddresses());
    listener_.listen(portText, listenAddress_,
                     sharePort_ ? PortSharing::Shared : PortSharing::Exclusive);
}

void LoggerLink::loadDoor(SettingsFile& ini, const char* section) {
    doorIni_ = &ini;
    doorSection_ = section;
    listenAddress_ = ini.readString(section, "Listen Address");
    allowedSenders_ = ini.readString(section, "Allowed Senders");
    rotorName_ = ini.readString(section, "Rotor Name");
    // Written back, so that the operator finds the key in the file.
    const std::string share = ini.readString(section, "Share Port");
    if (share.empty()) ini.writeString(section, "Share Port", "0");
    // Only a leading number of 1 shares the port; an empty key, "0" or any other number keeps it
    // exclusive.
    sharePort_ = leadingNumber(share) == 1;
}

void LoggerLink::saveDoor(SettingsFile& ini, const char* section) const {
    ini.writeString(section, "Listen Address", listenAddress_);
    ini.writeString(section, "Allowed Senders", allowedSenders_);
    ini.writeString(section, "Rotor Name", rotorName_);
    ini.writeString(section, "Share Port", sharePort_ ? "1" : "0");
}

// The values are written only once loadDoor has supplied a file. A running listener is closed and
// started again with the latch cleared, so an earlier failure cannot block the new values.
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

void LoggerLink::showDoor(DoorBoxes boxes) const {
    boxes.listen.text = listenAddress_;
    boxes.senders.text = allowedSenders_;
    boxes.rotor.text = rotorName_;
    boxes.share.value = sharePort_;
}

bool LoggerLink::takeDoor(const DoorBoxes& boxes) {
    // The rotor name is left out: forThisRotor reads it anew for each datagram, so a new name
    // needs no rebind.
    const bool rebind = boxes.listen.text != listenAddress_ ||
                        boxes.senders.text != allowedSenders_ || boxes.share.value != sharePort_;
    listenAddress_ = boxes.listen.text;
    allowedSenders_ = boxes.senders.text;
    rotorName_ = boxes.rotor.text;
    sharePort_ = boxes.share.value;
    return rebind;
}

void LoggerLink::wireForms() {
    forms_.box.onClick = [this] { boxClicked(); };
    forms_.config.onClick = [this] { openOptions(); };
    forms_.options.onCloseRequest = [this] {
        closeOptions();
        return true;
    };
}

// The Config button follows the box. Ticking clears the latch, so a start that failed before is
// tried again.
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
    // IP Setup is hidden while the options show; closeOptions shows it again.
    forms_.ip.form.visible = false;
    fillOptions();
    dialogs_.showWindow(forms_.options);
}

// Back to IP Setup, which keeps the antenna window down until it is gone too.
void LoggerLink::closeOptions() {
    forms_.ip.form.visible = true;
    dialogs_.hideWindow(forms_.options);
}

// An empty or blank stored name accepts every datagram. Otherwise a datagram naming no rotor is
// refused, and names match trimmed and upper-cased, so " tower2 " matches "TOWER2".
bool LoggerLink::forThisRotor(std::optional<std::string_view> named) const {
    const std::string_view mine = trimmedText(rotorName_);
    if (mine.empty()) return true;
    return named && upperCase(trimmedText(*named)) == upperCase(mine);
}

void LoggerLink::traceDatagram(std::string_view prefix, std::string_view text) {
    trace_.logDatagram(std::string(prefix) + tracedText(text));
}

void LoggerLink::turnTo(double azimuth) {
    // An azimuth the pointing refuses, such as NaN, is neither turned to nor reported; a stop is
    // always reported.
    if (!pointing_.point(Axis::Azimuth, azimuth)) return;
    guard_.tellAction("turned to " + plainNumberText(azimuth), sender_);
}

void LoggerLink::stopAzimuth() {
    pointing_.stop(Axis::Azimuth);
    guard_.tellAction("stopped the azimuth", sender_);
}

}  // namespace kolt
