/*
 * Watches a descriptor with a QSocketNotifier and turns each readable wake-up into a data or ended
 * event.
 */
#include "platform/qt/QtInputReader.h"

#include <unistd.h>
#include <cerrno>

namespace kolt {

QtInputReader::QtInputReader(int descriptor)
    : descriptor_(descriptor), notifier_(new QSocketNotifier(descriptor, QSocketNotifier::Read)) {
    // Off until setEvents, so nothing is read before handlers exist.
    notifier_->setEnabled(false);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readable(); });
}

void QtInputReader::setEvents(Events events) {
    events_ = std::move(events);
    notifier_->setEnabled(true);
}

// One read a wake-up: what is left makes the notifier fire again.
void QtInputReader::readable() {
    char buffer[4096];
    const ssize_t n = ::read(descriptor_, buffer, sizeof buffer);
    // Interrupted or not ready: nothing is lost, and the notifier fires again.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n > 0) {
        fireEvent(events_.data, std::string_view(buffer, static_cast<std::size_t>(n)));
        return;
    }
    // Zero (the end) and any other read error both end the input here.
    notifier_->setEnabled(false);
    fireEvent(events_.ended);
}

}  // namespace kolt
