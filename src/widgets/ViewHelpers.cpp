/*
 * Copies model state into Qt widgets. Each setter runs only when the widget's value differs, so a
 * sync that finds nothing changed touches nothing. Between calls, the log mirror keeps how much of
 * a log box's text it has shown and the box's rewrite count. It appends the difference, or redraws
 * the view when the count has moved.
 */
#include "widgets/ViewHelpers.h"

#include <QKeySequence>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>

namespace kolt {

void centreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    // A window with no screen is left where it is.
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // Example: an area at 0,0 of 1920x1040 has centre (959,519) in Qt's whole-number rectangle
    // maths, so a 400x300 window goes to (759,369).
    window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

void syncAction(QAction& action, const MenuItem& item, std::optional<std::string>* shownShortcut) {
    // Blocking the signals keeps setChecked and setEnabled from firing the action's signals, so a
    // sync does not echo back into the model's handlers.
    const QSignalBlocker block(&action);
    if (action.text() != qs(item.caption)) action.setText(qs(item.caption));
    if (!shownShortcut || *shownShortcut != item.shortcut) {
        const QKeySequence shortcut(qs(item.shortcut));
        if (action.shortcut() != shortcut) action.setShortcut(shortcut);
        if (shownShortcut) *shownShortcut = item.shortcut;
    }
    if (action.isEnabled() != item.enabled) action.setEnabled(item.enabled);
    if (action.isVisible() != item.visible) action.setVisible(item.visible);
    if (action.isCheckable() && action.isChecked() != item.checked) action.setChecked(item.checked);
}

void syncWindow(QWidget& window, const FormState& form) {
    if (window.windowTitle() != qs(form.caption)) window.setWindowTitle(qs(form.caption));
    const QSize size(toPixels(form.width), toPixels(form.height));
    // A width or height of zero or less in the form leaves the window's size alone.
    if (form.width > 0 && form.height > 0 && window.size() != size) window.resize(size);
    if (window.isVisible() != form.visible) window.setVisible(form.visible);
}

void LogBoxMirror::sync(const LogBox& box, QPlainTextEdit& edit) {
    const std::string& text = box.text();
    if (box.rewrites() == rewrites_ && text.size() == shown_) return;
    QString added;
    // If the text only grew, just the tail from shown_ is appended. A changed rewrite count, or a
    // text shorter than what was shown, redraws from the whole text. The initial count of ~0
    // forces a redraw on the first call.
    if (box.rewrites() == rewrites_ && text.size() > shown_) {
        added = qs(text.substr(shown_));
    } else {
        edit.clear();
        added = qs(text);
    }
    // Dropping carriage returns keeps CRLF line ends from leaving stray characters.
    added.remove(QLatin1Char('\r'));
    // A logged text often ends its line itself before the box ends it again:
    // one line on screen, not a line and a blank one.
    static const QRegularExpression blankLines(QStringLiteral("\n{2,}"));
    added.replace(blankLines, QStringLiteral("\n"));
    // appendPlainText starts a new paragraph itself, so trailing newlines would add empty lines
    // below.
    while (added.endsWith(QLatin1Char('\n')))
        added.chop(1);
    if (!added.isEmpty()) edit.appendPlainText(added);
    shown_ = text.size();
    rewrites_ = box.rewrites();
}

}  // namespace kolt
