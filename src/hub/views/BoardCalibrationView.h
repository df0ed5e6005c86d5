#pragma once

#include "hub/board/BoardCalibration.h"
#include "widgets/FormDialog.h"

namespace kolt {

// The board's "Calibration Form", modal.
class BoardCalibrationView : public FormDialog {
  public:
    explicit BoardCalibrationView(CalibrationWindow& model);
};

}  // namespace kolt
