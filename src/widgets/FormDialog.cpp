/*
 * Sizes a dialog from its form in twips, and Escape asks the model to close.
 */
#include "widgets/FormDialog.h"

namespace kolt {

FormDialog::FormDialog(FormState& form) : FormWindow<QDialog>(form) {
    resize(toPixels(form.width), toPixels(form.height));
}

void FormDialog::reject() {
    form_.requestClose();
    sync();
}

}  // namespace kolt
