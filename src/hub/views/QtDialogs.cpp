/*
 * Puts the platform's message and input requests up as Qt modal boxes. The request's buttons and
 * icon are translated into Qt's, the box runs until the operator answers, and the button pressed
 * is translated back into a MessageAnswer.
 */
#include "hub/views/QtDialogs.h"

#include <QInputDialog>
#include <QMessageBox>

#include "hub/views/ViewHelpers.h"

namespace kolt {
namespace {

// Ok, and any value not listed here such as AbortRetryIgnore, falls out of the switch to a lone Ok
// button.
QMessageBox::StandardButtons buttonsOf(MessageButtons b) {
    switch (b) {
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MessageButtons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
        case MessageButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// Exclamation maps to Qt's Warning icon; None and any value not listed give no icon.
QMessageBox::Icon iconOf(MessageIcon i) {
    switch (i) {
        case MessageIcon::Critical:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

MessageAnswer QtDialogs::message(const MessageRequest& request) {
    QMessageBox box(iconOf(request.icon), qs(request.title), qs(request.text),
                    buttonsOf(request.buttons));
    // exec() blocks until the operator answers and returns the button pressed; Cancel and every
    // result not listed here become Cancel.
    switch (box.exec()) {
        case QMessageBox::Ok:
            return MessageAnswer::Ok;
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        case QMessageBox::Retry:
            return MessageAnswer::Retry;
        default:
            return MessageAnswer::Cancel;
    }
}

std::optional<std::string> QtDialogs::input(const InputRequest& request) {
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, qs(request.title), qs(request.prompt),
                                               QLineEdit::Normal, qs(request.defaultText), &ok);
    // ok stays false only when the dialog is cancelled, so an empty text that was typed and
    // accepted still returns a value, unlike cancelling.
    if (!ok) return std::nullopt;
    return text.toStdString();
}

}  // namespace kolt
