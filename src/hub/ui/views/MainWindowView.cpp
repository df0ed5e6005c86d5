/*
 * Builds the settings window's widgets from the MainWindow model's controls and keeps the screen
 * in step with that model. The constructor lays out six tabs, two preset rows and a read-only
 * monitor box. It hands each model control to the FormBinder so that later syncs can follow it,
 * and the free helpers build the pieces that other dialogs reuse. sync() pushes the model outward:
 * bound controls, tab captions and enabled states, the selected tab, the monitor text, the caption
 * and the visibility. Operator actions reach the model only through selectTab and requestClose,
 * each followed by another sync.
 */
#include "hub/ui/views/MainWindowView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kolt {

// A window with no screen yet is left where it is. Otherwise its current size is centred on the
// screen's available area, so it must be sized first: in a 1920x1040 area a 400x300 window moves
// to (760, 370).
void centreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

// The model list spans columns 1 and 2 of row 0, azimuth takes row 1 and elevation row 2. Column 3
// is filled only for a row that names a device, so callers add their own widgets from row 3 down.
void addModelAndPortRows(FormBinder& binder, QGridLayout& grid, ListControl& model,
                         const PortRow& azimuth, const PortRow& elevation) {
    grid.addWidget(new QLabel("Model:"), 0, 0);
    grid.addWidget(binder.newList(model, false), 0, 1, 1, 2);
    int row = 1;
    for (const PortRow* port : {&azimuth, &elevation}) {
        grid.addWidget(binder.newLabel(port->caption), row, 0);
        grid.addWidget(binder.newList(port->list, true), row, 1);
        grid.addWidget(binder.newButton(port->open), row, 2);
        if (port->device) grid.addWidget(binder.newLabel(*port->device), row, 3);
        ++row;
    }
}

// After the loop the row count is 5, so the lamp grid spans rows 0 to 4 in column 2. Each signal
// takes one column with its lamp above its label. Both arrays are indexed up to kSignalCount.
QWidget* newLinePanel(FormBinder& binder, VirtualLinePanel& panel) {
    auto* widget = new QWidget;
    auto* grid = new QGridLayout(widget);
    int row = 0;
    for (const auto& [caption, value] :
         std::initializer_list<std::pair<const char*, Label*>>{{"Port Status:", &panel.lblStatus},
                                                               {"Baud Rate:", &panel.lblBaud},
                                                               {"Data Bits:", &panel.lblData},
                                                               {"Parity:", &panel.lblParity},
                                                               {"Stop Bits:", &panel.lblStop}}) {
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(binder.newLabel(*value), row, 1);
        ++row;
    }
    auto* lamps = new QGridLayout;
    for (int i = 0; i < VirtualLinePanel::kSignalCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        lamps->addWidget(binder.newLamp(panel.Shape1[k]), 0, i, Qt::AlignHCenter);
        lamps->addWidget(binder.newLabel(panel.lblSignals[k]), 1, i, Qt::AlignHCenter);
    }
    grid->addLayout(lamps, 0, 2, row, 1);
    grid->setColumnStretch(1, 1);
    return widget;
}

// The name list takes all the spare width; the three buttons keep their natural width in the order
// create, remove, reset.
QHBoxLayout* newPortRow(FormBinder& binder, ListControl& name, Button& create, Button& remove,
                        Button& reset) {
    auto* row = new QHBoxLayout;
    row->addWidget(binder.newList(name, true), 1);
    for (Button* b : {&create, &remove, &reset})
        row->addWidget(binder.newButton(*b));
    return row;
}

MainWindowView::MainWindowView(MainWindow& model)
    : model_(model), tabs_(new QTabWidget(this)), monitor_(new QPlainTextEdit(this)) {
    MainWindow& m = model_;
    auto* outer = new QVBoxLayout(this);

    // Rotor
    auto* rotor = new QWidget;
    auto* rotorGrid = new QGridLayout(rotor);
    addModelAndPortRows(binder_, *rotorGrid, m.cmbModel, {m.lblAzPort, m.cmbAzPort, m.cmdAzOpen},
                        {m.lblElPort, m.cmbElPort, m.cmdElOpen});
    // Row 3 sits below the two port rows that addModelAndPortRows fills, with the axes list under
    // the port lists.
    rotorGrid->addWidget(binder_.newList(m.cmbBoardAxes, false), 3, 1);
    rotorGrid->addWidget(binder_.newCheck(m.chkOpenPorts), 4, 0, 1, 2);
    rotorGrid->addWidget(binder_.newButton(m.cmdConfig), 4, 2);
    auto* remote = new QGroupBox("Remote Rotator");
    binder_.control(remote, m.fraRemote);
    auto* remoteRow = new QHBoxLayout(remote);
    remoteRow->addWidget(binder_.newList(m.cmbIP, false), 1);
    remoteRow->addWidget(binder_.newButton(m.cmdConnect));
    remoteRow->addWidget(binder_.newButton(m.cmdRemoteConfig));
    rotorGrid->addWidget(remote, 5, 0, 1, 3);
    // Stretching the empty row 6 keeps every control at the top of the tab.
    rotorGrid->setRowStretch(6, 1);
    // Tabs start without captions and sync() fills them from tabCaptions by index, so the order of
    // addTab calls here must match the model's tab order.
    tabs_->addTab(rotor, {});

    // Virtual COM
    auto* vcom = new QWidget;
    auto* vcomGrid = new QGridLayout(vcom);
    vcomGrid->addWidget(new QLabel("Virtual port:"), 0, 0);
    vcomGrid->addLayout(newPortRow(binder_, m.cmbCOM, m.cmdAdd, m.cmdDelete, m.cmdReset), 0, 1);
    vcomGrid->addWidget(binder_.newCheck(m.chkRunVCOM), 1, 0, 1, 2);
    vcomGrid->addWidget(newLinePanel(binder_, m.vcomPanel), 2, 0, 1, 2);
    vcomGrid->setRowStretch(3, 1);
    tabs_->addTab(vcom, {});

    // Emulation
    auto* emulation = new QWidget;
    auto* emulationOuter = new QVBoxLayout(emulation);
    QGroupBox* emulationFrame = binder_.newFrame(m.fraEmulation);
    auto* emulationBox = new QVBoxLayout(emulationFrame);
    for (CheckBox& c : m.chkEmul)
        emulationBox->addWidget(binder_.newCheck(c));
    auto* answerRow = new QHBoxLayout;
    answerRow->addWidget(binder_.newLabel(m.lblGs232Answer));
    answerRow->addWidget(binder_.newList(m.cmbGs232Answer, false), 1);
    emulationBox->addLayout(answerRow);
    emulationOuter->addWidget(emulationFrame);
    emulationOuter->addStretch();
    tabs_->addTab(emulation, {});

    // IP Setup
    auto* ip = new QWidget;
    auto* ipForm = new QFormLayout(ip);
    ipForm->addRow(binder_.newCheck(m.chkTCPServer));
    ipForm->addRow("TCP Port:", binder_.newText(m.txtTCP));
    for (CheckBox* c : {&m.chkN1MM, &m.chkWT})
        ipForm->addRow(binder_.newCheck(*c));
    tabs_->addTab(ip, {});

    // Loggers
    auto* loggers = new QWidget;
    auto* loggersBox = new QVBoxLayout(loggers);
    loggersBox->addWidget(new QLabel("DXLog, WinTest and DDE links"));
    loggersBox->addStretch();
    tabs_->addTab(loggers, {});

    // Save
    auto* save = new QWidget;
    auto* saveBox = new QVBoxLayout(save);
    saveBox->addWidget(binder_.newCheck(m.chkGraphic));
    saveBox->addWidget(binder_.newButton(m.cmdSave));
    saveBox->addStretch();
    tabs_->addTab(save, {});
    outer->addWidget(tabs_);

    // The preset boxes, their buttons and the position
    auto* presets = new QGridLayout;
    // The caption label is bound to the box's control so that it hides and shows with the box. The
    // line edit is returned so that the azimuth one can be kept for focusing when the window
    // opens.
    const auto presetRow = [&](int row, const char* caption, TextBox& box, Button& go, Button& stop,
                               Label& position) {
        QLineEdit* text = binder_.newText(box);
        text->setMaximumWidth(60);
        auto* name = new QLabel(caption);
        binder_.control(name, box);  // shown with its box
        presets->addWidget(name, row, 0);
        presets->addWidget(text, row, 1);
        presets->addWidget(binder_.newButton(go), row, 2);
        presets->addWidget(binder_.newButton(stop), row, 3);
        presets->addWidget(binder_.newLabel(position), row, 4);
        return text;
    };
    presetAz_ = presetRow(0, "Azimuth:", m.txtPreAz, m.cmdGoPreAz, m.cmdStopPreAz, m.lblAZ);
    presetRow(1, "Elevation:", m.txtPreEl, m.cmdGoPreEl, m.cmdStopPreEl, m.lblEL);
    // The busy label exists only on the azimuth row, in column 5.
    presets->addWidget(binder_.newLabel(m.lblAzBusy), 0, 5);
    presets->setColumnStretch(4, 1);
    outer->addLayout(presets);

    monitor_->setReadOnly(true);
    // A maximum block count of 0 means no limit in QPlainTextEdit, so the monitor keeps every line
    // the mirror puts in.
    monitor_->setMaximumBlockCount(0);
    monitor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    outer->addWidget(monitor_, 1);

    // The operator's tab choice goes to the model first; the following sync sets the tab back if
    // the model kept another index.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) {
        model_.selectTab(i);
        sync();
    });
    // The model's twips are converted to pixels once here; later syncs never resize this window.
    resize(toPixels(model_.form.width), toPixels(model_.form.height));
    sync();
}

void MainWindowView::sync() {
    binder_.sync();
    {
        // Signals stay blocked for this scope, so setCurrentIndex cannot fire currentChanged and
        // loop back into selectTab. Each setter runs only when the value differs.
        const QSignalBlocker block(tabs_);
        for (int i = 0; i < MainWindow::kTabCount; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const QString caption = qs(model_.tabCaptions[k]);
            if (tabs_->tabText(i) != caption) tabs_->setTabText(i, caption);
            if (tabs_->isTabEnabled(i) != model_.tabEnabled[k])
                tabs_->setTabEnabled(i, model_.tabEnabled[k]);
        }
        if (tabs_->currentIndex() != model_.tabIndex) tabs_->setCurrentIndex(model_.tabIndex);
    }
    mirror_.sync(model_.txtRX, *monitor_);
    // The visibility is read before it is changed, so centring happens only on a hidden-to-shown
    // transition, and centred_ limits it to once per view.
    const bool wasVisible = isVisible();
    // The operator may size this window freely: only caption and visibility follow.
    if (windowTitle() != qs(model_.form.caption)) setWindowTitle(qs(model_.form.caption));
    if (isVisible() != model_.form.visible) setVisible(model_.form.visible);
    if (!wasVisible && isVisible() && model_.form.centred && !centred_) {
        centreOnScreen(*this);
        centred_ = true;
    }
}

void MainWindowView::closeEvent(QCloseEvent* event) {
    // The window never closes on its own: requestClose decides, and the sync applies whatever
    // visibility the model then holds.
    event->ignore();
    model_.form.requestClose();
    sync();
}

void MainWindowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The azimuth preset box takes the keyboard, its text selected.
    QTimer::singleShot(0, presetAz_, [box = presetAz_] {
        box->setFocus();
        box->selectAll();
    });
}

}  // namespace kolt
