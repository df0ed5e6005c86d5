/*
 * Lays out the board calibration dialog from a CalibrationWindow model. It has a port row, then an
 * axis frame holding the properties, the ADC reading with its two limit rows and the appointment
 * options, then the button row. Every control is created through the binder, which ties it to its
 * model control. The constructor ends with a sync so the dialog opens showing the model's state,
 * and it blocks the whole application while open.
 */
#include "hub/views/BoardCalibrationView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace kolt {

BoardCalibrationView::BoardCalibrationView(CalibrationWindow& m) : FormDialog(m.form) {
    setWindowModality(Qt::ApplicationModal);
    auto* outer = new QVBoxLayout(this);

    QGroupBox* port = binder_.newFrame(m.fraPort);
    auto* portRow = new QHBoxLayout(port);
    portRow->addWidget(binder_.newLabel(m.PortLabel));
    portRow->addWidget(binder_.newList(m.CmbComPort, false));
    portRow->addWidget(binder_.newLabel(m.lblValue));
    QLineEdit* address = binder_.newText(m.txtPort);
    // The address box takes at most four characters. Its width fits five '8' glyphs plus 12
    // pixels, so four characters show with room to spare.
    address->setMaxLength(4);
    address->setFixedWidth(address->fontMetrics().horizontalAdvance(QStringLiteral("88888")) + 12);
    // editingFinished fires on Return or on focus loss and calls the model's leave. The lambda
    // holds the model by reference, so the model must outlive this widget.
    QObject::connect(address, &QLineEdit::editingFinished, address, [&m] { m.txtPort.leave(); });
    portRow->addWidget(address);
    portRow->addWidget(binder_.newLabel(m.lblHex));
    portRow->addWidget(binder_.newButton(m.CmdTest));
    outer->addWidget(port);

    QGroupBox* axis = binder_.newFrame(m.fraAxis);
    auto* axisLayout = new QVBoxLayout(axis);
    QGroupBox* properties = binder_.newFrame(m.fraProperties);
    auto* propertiesGrid = new QGridLayout(properties);
    propertiesGrid->addWidget(binder_.newLabel(m.lblTotal), 0, 0);
    propertiesGrid->addWidget(binder_.newCombo(m.cmbTotal), 0, 1);
    propertiesGrid->addWidget(binder_.newLabel(m.Label3), 0, 2);
    propertiesGrid->addWidget(binder_.newCombo(m.CmbLeft), 0, 3);
    axisLayout->addWidget(properties);

    QGroupBox* adc = binder_.newFrame(m.fraAdc);
    auto* adcGrid = new QGridLayout(adc);
    adcGrid->addWidget(binder_.newProgressBar(m.adcBar), 0, 0, 1, 4);
    adcGrid->addWidget(binder_.newLabel(m.lblAdcCaption), 1, 0);
    adcGrid->addWidget(binder_.newLabel(m.lblADC), 1, 1);
    adcGrid->addWidget(binder_.newLabel(m.lblAzEl), 1, 2, Qt::AlignRight);
    QLabel* display = binder_.newLabel(m.lblDisplay);
    QFont big = display->font();
    // The position readout is drawn bold at 1.6 times the dialog's point size, so it stands out
    // from the raw ADC value beside it.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    display->setFont(big);
    adcGrid->addWidget(display, 1, 3);
    // The two limit rows share columns: lamp, set button, slider and limit label. The stretch on
    // column 2 gives the sliders all the spare width.
    adcGrid->addWidget(binder_.newLamp(m.LedCCW), 2, 0, Qt::AlignCenter);
    adcGrid->addWidget(binder_.newButton(m.cmdLimitCCW), 2, 1);
    adcGrid->addWidget(binder_.newSlider(m.SliderCCW), 2, 2);
    adcGrid->addWidget(binder_.newLabel(m.lblCCWLimit), 2, 3);
    adcGrid->addWidget(binder_.newLamp(m.LedCW), 3, 0, Qt::AlignCenter);
    adcGrid->addWidget(binder_.newButton(m.CmdLimitCW), 3, 1);
    adcGrid->addWidget(binder_.newSlider(m.SliderCW), 3, 2);
    adcGrid->addWidget(binder_.newLabel(m.lblCWLimit), 3, 3);
    adcGrid->setColumnStretch(2, 1);
    axisLayout->addWidget(adc);

    QGroupBox* appointment = binder_.newFrame(m.fraAppointment);
    auto* appointmentGrid = new QGridLayout(appointment);
    appointmentGrid->addWidget(binder_.newLabel(m.lblReso), 0, 0);
    appointmentGrid->addWidget(binder_.newCombo(m.CmbReso), 0, 1);
    appointmentGrid->addWidget(binder_.newLabel(m.lblRetray), 0, 2);
    appointmentGrid->addWidget(binder_.newCombo(m.CmbRetray), 0, 3);
    axisLayout->addWidget(appointment);
    outer->addWidget(axis);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(binder_.newButton(m.Command1));
    // The stretch leaves Command1 alone on the left and pushes Cancel and OK to the right edge.
    buttons->addStretch();
    buttons->addWidget(binder_.newButton(m.cmdCancel));
    buttons->addWidget(binder_.newButton(m.cmdOK));
    outer->addLayout(buttons);
    // Syncing before the minimum width is set lets the bound captions and values settle the
    // layout's natural size first.
    sync();
    setMinimumWidth(520);
}

}  // namespace kolt
