#include "hub/loggers/LoggerLink.h"

namespace kolt {

LoggerLink::LoggerLink(Forms forms, PointingControl& pointing, Network& network, TraceLog& trace,
                       Dialogs& dialogs, std::string errorPrefix,
                       LoggerListener::PortReading reading)
    : forms_(forms),
      pointing_(pointing),
      trace_(trace),
      listener_(network, dialogs, std::move(errorPrefix), reading,
                [this](const std::string& text) { datagram(text); }) {}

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
    forms_.options.visible = true;
    forms_.options.activate();
}

void LoggerLink::closeOptions() {
    forms_.options.visible = false;
    forms_.ip.form.visible = true;
}

void LoggerLink::turnTo(int azimuth) {
    forms_.main.txtPreAz.text = std::to_string(azimuth);
    forms_.antenna.AG_Az.setTarget(azimuth);
    pointing_.goAzimuth();
}

}  // namespace kolt
