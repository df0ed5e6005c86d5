#pragma once

#include <QAction>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "common/FormControls.h"
#include "platform/LogBox.h"

class QPlainTextEdit;

namespace kolt {

inline QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

// Puts a window in the middle of its screen.
void centreOnScreen(QWidget& window);

inline int toPixels(int twips) {
    return twips / kTwipsPerPixel;
}
inline int toTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

// Copies a menu item's state to its action; the action's signals stay quiet.
// With shownShortcut, the shortcut last given to the action: the text is
// parsed again only when the item's differs from it, not at every sync.
void syncAction(QAction& action, const MenuItem& item,
                std::optional<std::string>* shownShortcut = nullptr);

// A window's caption, size and visibility from its form state.
void syncWindow(QWidget& window, const FormState& form);

// Appends only what a log box gained since the last call; rewrites the view
// after a cut or a clear.
class LogBoxMirror {
  public:
    void sync(const LogBox& box, QPlainTextEdit& edit);

  private:
    std::size_t shown_ = 0;
    std::uint64_t rewrites_ = ~0ULL;
};

}  // namespace kolt
