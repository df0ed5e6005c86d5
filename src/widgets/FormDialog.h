#pragma once

#include <QCloseEvent>
#include <QDialog>
#include <QEvent>

#include "common/FormControls.h"
#include "widgets/FormBinder.h"
#include "widgets/ViewHelpers.h"

namespace kolt {

// What the windows on screen share: caption, visibility, centring, the close
// box and activation go through the form's model.
template <class Window>
class FormWindow : public Window {
  public:
    explicit FormWindow(FormState& form) : form_(form) {}

    void sync() {
        // A hidden window's widgets catch up as it is shown: comparing every
        // one of them with its model at each wake-up cost a tracker's every query.
        if (!filled_ || form_.visible || this->isVisible()) binder_.sync();
        filled_ = true;
        if (this->windowTitle() != qs(form_.caption)) this->setWindowTitle(qs(form_.caption));
        const bool wasVisible = this->isVisible();
        if (this->isVisible() != form_.visible) this->setVisible(form_.visible);
        if (!wasVisible && this->isVisible() && form_.centred && !centred_) {
            centreOnScreen(*this);
            centred_ = true;
        }
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        form_.requestClose();
        sync();
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) form_.activate();
        return Window::event(event);
    }
    FormBinder binder_;
    FormState& form_;

  private:
    bool centred_ = false;
    bool filled_ = false;  // the widgets have had their models once
};

class FormDialog : public FormWindow<QDialog> {
  public:
    explicit FormDialog(FormState& form);

  protected:
    // Escape: as the close box, through the model.
    void reject() override;
};

}  // namespace kolt
