/*
 * Shows the platform's message, input and file boxes with Qt. Each request's enums are turned into
 * Qt's buttons and icons, and Qt's answer is turned back into a MessageAnswer. A cancelled input
 * or file box comes back as an empty optional. File filters written as description|pattern pairs
 * are rewritten into Qt's "description (patterns)" form, joined by ";;".
 */
#include "widgets/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "widgets/ViewHelpers.h"

namespace kolt {
namespace {

// A lone Ok is what MessageButtons::Ok gets, and so does any value without a case of its own,
// because it falls out of the switch.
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
        case MessageButtons::AbortRetryIgnore:
            return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        case MessageButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// Exclamation becomes Qt's warning icon. None, or any value not listed, gives no icon.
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

// "Text (*.KOLT)|*.kolt|All (*.*)|*.*" as Qt writes it: "Text (*.kolt);;All (*)".
// The patterns after each "|" decide, not the description's.
QString qtFilter(const std::string& filter) {
    QStringList parts = qs(filter).split('|');
    QStringList out;
    // Pairs are read two at a time, and a last description with no pattern after it is dropped.
    // Example: "Text (*.KOLT)|*.kolt" gives description "Text (*.KOLT)", which is cut at the
    // parenthesis to "Text", and patterns "*.kolt", so the result is "Text (*.kolt)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const qsizetype paren = description.indexOf('(');
        // The test is paren > 0, so a description that starts with "(" is kept whole rather than
        // cut to nothing.
        if (paren > 0) description = description.left(paren).trimmed();
        QString patterns = parts[i + 1];
        // A list of patterns separated by ";" becomes Qt's list separated by spaces.
        patterns.replace(';', ' ');
        // Only the exact "*.*" becomes "*", which in Qt also matches names without a dot.
        if (patterns == "*.*") patterns = "*";
        out << description + " (" + patterns + ")";
    }
    return out.join(";;");
}

}  // namespace

MessageAnswer QtDialogs::message(const MessageRequest& request) {
    QMessageBox box(iconOf(request.icon), qs(request.title), qs(request.text),
                    buttonsOf(request.buttons));
    // Any result not listed, including Cancel, comes back as Cancel.
    switch (box.exec()) {
        case QMessageBox::Ok:
            return MessageAnswer::Ok;
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        case QMessageBox::Retry:
            return MessageAnswer::Retry;
        case QMessageBox::Abort:
            return MessageAnswer::Abort;
        case QMessageBox::Ignore:
            return MessageAnswer::Ignore;
        default:
            return MessageAnswer::Cancel;
    }
}

std::optional<std::string> QtDialogs::input(const InputRequest& request) {
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, qs(request.title), qs(request.prompt),
                                               QLineEdit::Normal, qs(request.defaultText), &ok);
    // ok is false only when the user cancels, so an empty text that is accepted still returns a
    // value, distinct from a cancel.
    if (!ok) return std::nullopt;
    return text.toStdString();
}

std::optional<std::string> QtDialogs::chooseFile(const FileRequest& request) {
    // The caller asks about replacing a file in its own words.
    const QString path = request.save
                             ? QFileDialog::getSaveFileName(nullptr, qs(request.title), QString(),
                                                            qtFilter(request.filter), nullptr,
                                                            QFileDialog::DontConfirmOverwrite)
                             : QFileDialog::getOpenFileName(nullptr, qs(request.title), QString(),
                                                            qtFilter(request.filter));
    // Both Qt file boxes report a cancel as an empty path.
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

void QtDialogs::beep() {
    QApplication::beep();
}

}  // namespace kolt
