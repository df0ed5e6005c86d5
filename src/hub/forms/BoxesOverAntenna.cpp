/*
 * Wraps another Dialogs so that every message, input and file box, and every dialog window shown,
 * first takes the antenna window off stay-on-top. boxesUp_ counts the boxes nested now and
 * windows_ remembers each dialog window. restore puts stay-on-top back from the "Always active"
 * check only when no box is up and no remembered window is visible.
 */
#include "hub/forms/BoxesOverAntenna.h"

#include <algorithm>

namespace kolt {

void BoxesOverAntenna::drop() {
    // Fires beforeBox only when the window was still on top, so a nested box or a second window
    // does not fire it again.
    if (!antenna_.form.stayOnTop) return;
    antenna_.form.stayOnTop = false;
    fireEvent(beforeBox);
}

// A box shown over a dialog window leaves the antenna window down until the
// dialog is gone too.
void BoxesOverAntenna::restore() {
    if (boxesUp_ > 0) return;
    if (std::any_of(windows_.begin(), windows_.end(),
                    [](const FormState* window) { return window->visible; }))
        return;
    antenna_.form.stayOnTop = antenna_.mnuAlwaysActive.checked;
}

template <typename Box>
auto BoxesOverAntenna::inFront(Box box) {
    drop();
    ++boxesUp_;
    // The guard's destructor runs on a normal return and on a throw alike, so the count always
    // drops back and restore runs.
    struct Up {
        BoxesOverAntenna& boxes;
        ~Up() {
            --boxes.boxesUp_;
            boxes.restore();
        }
    } up{*this};
    return box();
}

MessageAnswer BoxesOverAntenna::message(const MessageRequest& request) {
    return inFront([&] { return inner_.message(request); });
}

std::optional<std::string> BoxesOverAntenna::input(const InputRequest& request) {
    return inFront([&] { return inner_.input(request); });
}

std::optional<std::string> BoxesOverAntenna::chooseFile(const FileRequest& request) {
    return inFront([&] { return inner_.chooseFile(request); });
}

void BoxesOverAntenna::showWindow(FormState& form) {
    // Each form is remembered once, however often it is shown.
    if (std::find(windows_.begin(), windows_.end(), &form) == windows_.end())
        windows_.push_back(&form);
    drop();
    inner_.showWindow(form);
}

void BoxesOverAntenna::hideWindow(FormState& form) {
    inner_.hideWindow(form);
    restore();
}

}  // namespace kolt
