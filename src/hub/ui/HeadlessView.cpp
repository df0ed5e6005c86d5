/*
 * Shows the antenna window's state on an output stream and passes typed lines to a console
 * function. The constructor sends input bytes through a line framer, so each whole line is
 * answered in turn, and a last unfinished line is answered when the input ends. A wait hook calls
 * showChanges each time the loop is about to wait, and it prints only what differs from what was
 * last printed.
 */
#include "hub/controller/units/UnitModels.h"
#include "hub/ui/HeadlessView.h"

namespace kolt {

HeadlessView::HeadlessView(EventLoop& loop, std::unique_ptr<InputReader> input,
                           const RotatorState& state, const AntennaWindow& antenna, Console console,
                           std::ostream& out)
    : state_(state),
      antenna_(antenna),
      console_(std::move(console)),
      out_(out),
      input_(std::move(input)),
      waitHook_(loop.createWaitHook([this] { showChanges(); })) {
    input_->setEvents({
        .data =
            [this](std::string_view bytes) {
                for (const LineFramer::Line& line : lines_.feed(bytes))
                    answer(line);
            },
        .ended =
            [this] {
                if (const auto last = lines_.finish()) answer(*last);
            },
    });
}

void HeadlessView::answer(const LineFramer::Line& line) {
    // The console never sees an over-long line, so a cut-off command cannot run.
    if (line.tooLong) {
        out_ << "line too long (over " << kMaxLine << " bytes): ignored\n" << std::flush;
        return;
    }
    out_ << console_(line.text) << std::flush;
}

void HeadlessView::showChanges() {
    // A remote site's connection shows in the window's title alone.
    const std::string& caption = antenna_.form.caption;
    if (modelRow(state_.model).remoteSite && caption != caption_) {
        caption_ = caption;
        out_ << "Title: " << caption << std::endl;
    }
    // One busy axis is enough to mark the antenna as moving.
    Shown now{state_.shownAzimuth, std::nullopt, state_.azBusy || state_.elBusy};
    if (state_.elevationShown) now.elevation = state_.shownElevation;
    // On the first call shown_ is empty, so the position is always printed once.
    if (now == shown_) return;
    shown_ = now;
    out_ << "Antenna: azimuth " << now.azimuth;
    if (now.elevation) out_ << ", elevation " << *now.elevation;
    out_ << (now.moving ? " (moving)" : "") << std::endl;
}

}  // namespace kolt
