#include "config_tool/views/ConfigViews.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/ViewHelpers.h"

namespace kolt {

namespace {

// The connection picture: a lamp, green when connected.
QIcon connectionIcon(bool connected) {
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(connected ? QColor(0, 192, 0) : QColor(128, 128, 128));
    painter.drawEllipse(2, 2, 18, 18);
    return QIcon(pixmap);
}

// An editable list whose text is committed by choosing an item, Enter or
// leaving it.
QComboBox* comboOf(FormBinder& binder, ComboBox& model) {
    QComboBox* box = binder.newList(model, true);
    box->setMinimumContentsLength(5);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, box,
                     [box, &model] { model.commit(box->currentText().toStdString()); });
    return box;
}

QSlider* sliderOf(FormBinder& binder, Slider& model) {
    auto* slider = new QSlider(Qt::Horizontal);
    auto moved = [slider, &model] {
        if (!slider->isSliderDown()) model.move(slider->value());
    };
    QObject::connect(slider, &QSlider::valueChanged, slider, moved);
    QObject::connect(slider, &QSlider::sliderReleased, slider, moved);
    binder.onSync([slider, &model] {
        syncControl(*slider, model, false);
        if (slider->toolTip() != qs(model.toolTip)) slider->setToolTip(qs(model.toolTip));
        if (slider->isSliderDown()) return;
        const QSignalBlocker block(slider);
        slider->setRange(model.minimum, model.maximum);
        slider->setValue(model.value);
    });
    return slider;
}

QProgressBar* barOf(FormBinder& binder, ProgressBar& model) {
    auto* bar = new QProgressBar;
    bar->setTextVisible(false);
    binder.onSync([bar, &model] {
        syncControl(*bar, model, false);
        bar->setRange(model.minimum, model.maximum);
        bar->setValue(model.value);
    });
    return bar;
}

// A plain label whose text follows a string of the model.
QLabel* panelOf(FormBinder& binder, const std::string& text) {
    auto* label = new QLabel;
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    binder.onSync([label, &text] {
        if (label->text() != qs(text)) label->setText(qs(text));
    });
    return label;
}

QAction* toolOf(FormBinder& binder, QToolBar* bar, ToolbarButton& model,
                QStyle::StandardPixmap icon, const char* text) {
    QAction* action = bar->addAction(QApplication::style()->standardIcon(icon), text);
    action->setToolTip(qs(model.toolTip));
    QObject::connect(action, &QAction::triggered, action, [&model] { model.click(); });
    binder.onSync([action, &model] {
        if (action->isEnabled() != model.enabled) action->setEnabled(model.enabled);
        if (action->isVisible() != model.visible) action->setVisible(model.visible);
    });
    return action;
}

}  // namespace

SetupWindowView::SetupWindowView(SetupWindow& model)
    : FormWindow<QMainWindow>(model.form.form), model_(model) {
    SetupForm& f = model.form;
    QMenu* file = menuBar()->addMenu("&File");
    for (MenuItem* item : {&f.mnuLoad, &f.mnuSave, &f.mnuDefault, &f.mnuPassword}) {
        QAction* a = file->addAction(QString());
        binder_.action(a, *item);
    }
    file->addSeparator();
    binder_.action(file->addAction(QString()), f.mnuExit);
    QMenu* port = menuBar()->addMenu("&Port");
    binder_.action(port->addAction(QString()), f.mnuPortOpen);
    binder_.action(port->addAction(QString()), f.mnuProperties);
    QMenu* help = menuBar()->addMenu("&Help");
    binder_.action(help->addAction(QString()), f.mnuHelpGeneral);
    binder_.action(help->addAction(QString()), f.mnuAbout);

    QToolBar* tools = addToolBar("Tools");
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolOf(binder_, tools, f.openLogFile, QStyle::SP_DialogOpenButton, "Load");
    toolOf(binder_, tools, f.closeLogFile, QStyle::SP_DialogSaveButton, "Save");
    tools->addSeparator();
    toolOf(binder_, tools, f.openComPort, QStyle::SP_MediaPlay, "Open");
    toolOf(binder_, tools, f.closeComPort, QStyle::SP_MediaStop, "Close");
    toolOf(binder_, tools, f.propiedades, QStyle::SP_FileDialogDetailedView, "Properties");
    toolOf(binder_, tools, f.defecto, QStyle::SP_BrowserReload, "Defaults");
    tools->addSeparator();
    picture_ = new QToolButton;
    picture_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    picture_->setAutoRaise(true);
    connect(picture_, &QToolButton::clicked, this, [&f] { fireEvent(f.onPicture); });
    tools->addWidget(picture_);
    binder_.onSync([this, &f, shown = std::optional<bool>()]() mutable {
        if (shown == f.connected) return;
        shown = f.connected;
        picture_->setIcon(connectionIcon(f.connected));
        picture_->setText(f.connected ? "Connected" : "Not connected");
    });

    setCentralWidget(buildParameters());

    statusBar()->addWidget(panelOf(binder_, f.panels.status), 2);
    statusBar()->addWidget(panelOf(binder_, f.panels.settings), 3);
    statusBar()->addWidget(panelOf(binder_, f.panels.version), 1);
    statusBar()->addWidget(panelOf(binder_, f.panels.connectTime), 1);
    sync();
}

QWidget* SetupWindowView::buildParameters() {
    SetupForm& f = model_.form;
    QGroupBox* outer = binder_.newFrame(f.frameParameters);
    auto* outerLayout = new QVBoxLayout(outer);
    QGroupBox* axis = binder_.newFrame(f.frameAxis);
    auto* axisLayout = new QGridLayout(axis);

    QGroupBox* rotator = binder_.newFrame(f.frameRotator);
    auto* rotatorGrid = new QGridLayout(rotator);
    rotatorGrid->addWidget(binder_.newLabel(f.lblTotal), 0, 0);
    rotatorGrid->addWidget(comboOf(binder_, f.cmbTotal), 0, 1);
    rotatorGrid->addWidget(binder_.newLabel(f.lblLeft), 1, 0);
    rotatorGrid->addWidget(comboOf(binder_, f.CmbLeft), 1, 1);

    QGroupBox* pointing = binder_.newFrame(f.framePointing);
    auto* pointingGrid = new QGridLayout(pointing);
    pointingGrid->addWidget(binder_.newLabel(f.lblReso), 0, 0);
    pointingGrid->addWidget(comboOf(binder_, f.CmbReso), 0, 1);
    pointingGrid->addWidget(binder_.newLabel(f.lblRetray), 1, 0);
    pointingGrid->addWidget(comboOf(binder_, f.CmbRetray), 1, 1);
    pointingGrid->addWidget(binder_.newLabel(f.lblWatch), 2, 0);
    pointingGrid->addWidget(comboOf(binder_, f.cmbWatch), 2, 1);

    QGroupBox* position = binder_.newFrame(f.framePosition);
    auto* positionGrid = new QGridLayout(position);
    positionGrid->addWidget(barOf(binder_, f.adcBar), 0, 0, 1, 4);
    positionGrid->addWidget(binder_.newLabel(f.lblActualAdc), 1, 0);
    QLabel* adc = binder_.newLabel(f.lblADC);
    adc->setMinimumWidth(adc->fontMetrics().horizontalAdvance("00000"));
    positionGrid->addWidget(adc, 1, 1);
    positionGrid->addWidget(binder_.newLabel(f.lblAzEl), 1, 2, Qt::AlignRight);
    QLabel* display = binder_.newLabel(f.lblDisplay);
    QFont big = display->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    display->setFont(big);
    positionGrid->addWidget(display, 1, 3);
    auto limitRow = [&](int row, Lamp& lamp, Button& button, Slider& slider, Label& limit) {
        positionGrid->addWidget(binder_.newLamp(lamp), row, 0, Qt::AlignCenter);
        positionGrid->addWidget(binder_.newButton(button), row, 1);
        positionGrid->addWidget(sliderOf(binder_, slider), row, 2);
        positionGrid->addWidget(binder_.newLabel(limit), row, 3);
    };
    limitRow(2, f.LedCCW, f.cmdLimitCCW, f.SliderCCW, f.lblCCWLimit);
    limitRow(3, f.LedCW, f.CmdLimitCW, f.SliderCW, f.lblCWLimit);
    positionGrid->setColumnStretch(2, 1);

    axisLayout->addWidget(rotator, 0, 0);
    axisLayout->addWidget(pointing, 1, 0);
    axisLayout->addWidget(position, 0, 1, 2, 1);
    axisLayout->setColumnStretch(1, 1);
    outerLayout->addWidget(axis);

    auto* buttons = new QHBoxLayout;
    for (Button* b : {&f.CmdAzEl, &f.cmdAdvance, &f.CmdOffset, &f.cmdCalibrate, &f.cmdHelp})
        buttons->addWidget(binder_.newButton(*b));
    buttons->addStretch();
    buttons->addWidget(binder_.newButton(f.CmdCancel));
    QPushButton* save = binder_.newButton(f.cmdOK);
    save->setDefault(true);
    buttons->addWidget(save);
    outerLayout->addLayout(buttons);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(outer);
    return central;
}

ProgressView::ProgressView(ProgressWindow& m) : FormDialog(m.form) {
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(binder_.newLabel(m.label));
    auto* bar = new QProgressBar;
    bar->setRange(0, ProgressWindow::kMaximum);
    bar->setMinimumWidth(260);
    layout->addWidget(bar);
    binder_.onSync([bar, &m] { bar->setValue(m.value); });
    sync();
}

PortPropertiesView::PortPropertiesView(PortProperties& m) : FormDialog(m.form) {
    setWindowModality(Qt::ApplicationModal);
    auto* outer = new QVBoxLayout(this);
    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(binder_.newLabel(m.lblPort), 0, 0);
    grid->addWidget(binder_.newList(m.cboPort, false), 0, 1);
    QGroupBox* speed = binder_.newFrame(m.frameSpeed);
    (new QVBoxLayout(speed))->addWidget(binder_.newList(m.cboSpeed, false));
    grid->addWidget(speed, 1, 0, 1, 2);
    QGroupBox* preferences = binder_.newFrame(m.framePreferences);
    auto* prefs = new QGridLayout(preferences);
    prefs->addWidget(new QLabel("Data bits:"), 0, 0);
    prefs->addWidget(binder_.newList(m.cboDataBits, false), 0, 1);
    prefs->addWidget(new QLabel("Parity:"), 1, 0);
    prefs->addWidget(binder_.newList(m.cboParity, false), 1, 1);
    prefs->addWidget(new QLabel("Stop bits:"), 2, 0);
    prefs->addWidget(binder_.newList(m.cboStopBits, false), 2, 1);
    grid->addWidget(preferences, 2, 0, 1, 2);
    QGroupBox* echo = binder_.newFrame(m.frameEcho);
    auto* echoLayout = new QVBoxLayout(echo);
    echoLayout->addWidget(binder_.newRadio(m.optEchoDisabled));
    echoLayout->addWidget(binder_.newRadio(m.optEchoEnabled));
    grid->addWidget(echo, 0, 2, 2, 1);
    QGroupBox* control = binder_.newFrame(m.frameControl);
    auto* controlLayout = new QVBoxLayout(control);
    for (CheckBox& flow : m.optFlow)
        controlLayout->addWidget(binder_.newRadio(flow));
    grid->addWidget(control, 2, 2);
    tabs->addTab(page, "Properties");
    outer->addWidget(tabs);
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* save = binder_.newButton(m.cmdSave);
    save->setDefault(true);
    row->addWidget(save);
    row->addWidget(binder_.newButton(m.cmdCancel));
    outer->addLayout(row);
    sync();
}

ConfigViews::ConfigViews(ConfigTool& tool)
    : setup_(std::make_unique<SetupWindowView>(tool.window())),
      progress_(std::make_unique<ProgressView>(tool.link().progress)),
      properties_(std::make_unique<PortPropertiesView>(tool.properties())) {
    viewSync_.add([this] { sync(); });
    // A wait or an upload lets events run without the loop ever waiting.
    tool.link().hooks.progressMoved = [this] { sync(); };
}

ConfigViews::~ConfigViews() = default;

void ConfigViews::sync() {
    setup_->sync();
    progress_->sync();
    properties_->sync();
}

}  // namespace kolt
