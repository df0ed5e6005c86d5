/*
 * Supplies the answer a box gives by default and the base Dialogs' window handling, which only
 * sets the form's visibility and activates it when shown.
 */
#include "platform/Dialogs.h"

namespace kolt {

MessageAnswer defaultAnswer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
        case MessageButtons::OkCancel:
            return MessageAnswer::Ok;
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel:
            return MessageAnswer::Yes;
        case MessageButtons::RetryCancel:
            return MessageAnswer::Retry;
        case MessageButtons::AbortRetryIgnore:
            return MessageAnswer::Abort;
    }
    // Reached only for a value outside the enum.
    return MessageAnswer::Cancel;
}

void Dialogs::showWindow(FormState& form) {
    form.visible = true;
    form.activate();
}

void Dialogs::hideWindow(FormState& form) {
    form.visible = false;
}

}  // namespace kolt
