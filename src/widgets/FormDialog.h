#pragma once

#include <QDialog>

#include "common/FormControls.h"
#include "widgets/FormBinder.h"

namespace kolt {

// What the dialogs on screen share: caption, visibility, centring, the close
// box and activation go through the form's model.
class FormDialog : public QDialog {
  public:
    explicit FormDialog(FormState& form);
    void sync();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    // Escape: as the close box, through the model.
    void reject() override;
    FormBinder binder_;

  private:
    FormState& form_;
    bool centred_ = false;
};

}  // namespace kolt
