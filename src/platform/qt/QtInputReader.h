#pragma once

#include <QSocketNotifier>

#include "platform/InputReader.h"
#include "platform/qt/QtSupport.h"

namespace kolt {

// Reads a descriptor the program was given (standard input) when the loop
// sees it readable. At its end the notifier is switched off: a descriptor at
// its end stays readable and would otherwise wake the loop without a pause.
class QtInputReader : public InputReader {
  public:
    explicit QtInputReader(int descriptor);
    void setEvents(Events events) override;

  private:
    void readable();

    int descriptor_;
    Events events_;
    QtOwned<QSocketNotifier> notifier_;
};

}  // namespace kolt
