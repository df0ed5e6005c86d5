#include "widgets/FormDialog.h"

#include <QCloseEvent>
#include <QEvent>

#include "widgets/ViewHelpers.h"

namespace kolt {

FormDialog::FormDialog(FormState& form) : form_(form) {
    resize(toPixels(form.width), toPixels(form.height));
}

void FormDialog::sync() {
    binder_.sync();
    if (windowTitle() != qs(form_.caption)) setWindowTitle(qs(form_.caption));
    const bool wasVisible = isVisible();
    if (isVisible() != form_.visible) setVisible(form_.visible);
    if (!wasVisible && isVisible() && form_.centred && !centred_) {
        centreOnScreen(*this);
        centred_ = true;
    }
}

void FormDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    form_.requestClose();
    sync();
}

void FormDialog::reject() {
    form_.requestClose();
    sync();
}

bool FormDialog::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) form_.activate();
    return QDialog::event(event);
}

}  // namespace kolt
