/*
 * Builds the Qt windows for the configuration tool's forms and keeps them in step with their model
 * objects. Each view passes the model's controls to its FormBinder, which makes the widgets, and
 * registers onSync callbacks for what the binder does not cover. sync() then runs these callbacks,
 * so the widgets copy the model. ConfigViews owns one view per form, and its sync refreshes all of
 * them. It is called from the view-sync list, from the link's progress hook, and before each
 * message box. The models must outlive the views, because the lambdas hold references to them.
 */
#include "config_tool/views/ConfigViews.h"

#include <QApplication>
#include <QCheckBox>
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
    // The pixmap is 22 pixels square and transparent. The lamp is an 18-pixel circle inset 2
    // pixels on each side.
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(connected ? QColor(0, 192, 0) : QColor(128, 128, 128));
    painter.drawEllipse(2, 2, 18, 18);
    return QIcon(pixmap);
}

// A plain label whose text follows a string of the model.
QLabel* panelOf(FormBinder& binder, const std::string& text) {
    auto* label = new QLabel;
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    // The string is held by reference and must outlive the label. The text is set only when it
    // differs, so a sync with no change does no work.
    binder.onSync([label, &text] {
        if (label->text() != qs(text)) label->setText(qs(text));
    });
    return label;
}

QAction* toolOf(FormBinder& binder, QToolBar* bar, ToolbarButton& model,
                QStyle::StandardPixmap icon, const char* text) {
    QAction* action = bar->addAction(QApplication::style()->standardIcon(icon), text);
    // The tooltip is read once, when the action is built; later changes to model.toolTip do not
    // reach it.
    action->setToolTip(qs(model.toolTip));
    // The action is the connection's context, so the connection ends when the action is destroyed.
    QObject::connect(action, &QAction::triggered, action, [&model] { model.click(); });
    // On each sync, only the enabled and visible state follow the model.
    binder.onSync([action, &model] {
        if (action->isEnabled() != model.enabled) action->setEnabled(model.enabled);
        if (action->isVisible() != model.visible) action->setVisible(model.visible);
    });
    return action;
}

// A row of buttons: those on the left, a gap, those on the right; the first of
// the right ones is the default button.
QHBoxLayout* buttonRow(FormBinder& binder, std::initializer_list<Button*> left,
                       std::initializer_list<Button*> right) {
    auto* row = new QHBoxLayout;
    for (Button* b : left)
        row->addWidget(binder.newButton(*b));
    row->addStretch();
    // Only the first right-hand button is the default, so {Save, Cancel} makes Save answer Enter.
    bool first = true;
    for (Button* b : right) {
        QPushButton* button = binder.newButton(*b);
        button->setDefault(first);
        first = false;
        row->addWidget(button);
    }
    return row;
}

}  // namespace

// Builds the main window from model.form: the File, Port and Help menus, the toolbar with the
// connection lamp, the parameters panel and four status panels.
SetupWindowView::SetupWindowView(SetupWindow& model)
    : FormWindow<QMainWindow>(model.form.form), model_(model) {
    SetupForm& f = model.form;
    QMenu* file = menuBar()->addMenu("&File");
    // Each action starts with empty text, and binder_.action ties it to its menu item.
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
    // Clicking the lamp fires the model's onPicture event.
    connect(picture_, &QToolButton::clicked, this, [&f] { fireEvent(f.onPicture); });
    tools->addWidget(picture_);
    // shown starts empty, so the first sync always draws the icon and text. After that they are
    // redrawn only when connected changes.
    binder_.onSync([this, &f, shown = std::optional<bool>()]() mutable {
        if (shown == f.connected) return;
        shown = f.connected;
        picture_->setIcon(connectionIcon(f.connected));
        picture_->setText(f.connected ? "Connected" : "Not connected");
    });

    setCentralWidget(buildParameters());

    // The stretch factors 2, 3, 1 and 1 share the status bar's width in that ratio.
    statusBar()->addWidget(panelOf(binder_, f.panels.status), 2);
    statusBar()->addWidget(panelOf(binder_, f.panels.settings), 3);
    statusBar()->addWidget(panelOf(binder_, f.panels.version), 1);
    statusBar()->addWidget(panelOf(binder_, f.panels.connectTime), 1);
    // The first sync makes the widgets show the model before the window appears.
    sync();
}

// The axis frame holds the rotator and pointing frames stacked on the left and the position frame
// on the right, with the button row below.
QWidget* SetupWindowView::buildParameters() {
    SetupForm& f = model_.form;
    QGroupBox* outer = binder_.newFrame(f.frameParameters);
    auto* outerLayout = new QVBoxLayout(outer);
    QGroupBox* axis = binder_.newFrame(f.frameAxis);
    auto* axisLayout = new QGridLayout(axis);

    QGroupBox* rotator = binder_.newFrame(f.frameRotator);
    auto* rotatorGrid = new QGridLayout(rotator);
    rotatorGrid->addWidget(binder_.newLabel(f.lblTotal), 0, 0);
    rotatorGrid->addWidget(binder_.newCombo(f.cmbTotal), 0, 1);
    rotatorGrid->addWidget(binder_.newLabel(f.lblLeft), 1, 0);
    rotatorGrid->addWidget(binder_.newCombo(f.CmbLeft), 1, 1);

    QGroupBox* pointing = binder_.newFrame(f.framePointing);
    auto* pointingGrid = new QGridLayout(pointing);
    pointingGrid->addWidget(binder_.newLabel(f.lblReso), 0, 0);
    pointingGrid->addWidget(binder_.newCombo(f.CmbReso), 0, 1);
    pointingGrid->addWidget(binder_.newLabel(f.lblRetray), 1, 0);
    pointingGrid->addWidget(binder_.newCombo(f.CmbRetray), 1, 1);
    pointingGrid->addWidget(binder_.newLabel(f.lblWatch), 2, 0);
    pointingGrid->addWidget(binder_.newCombo(f.cmbWatch), 2, 1);

    QGroupBox* position = binder_.newFrame(f.framePosition);
    auto* positionGrid = new QGridLayout(position);
    // The bar spans all four columns of row 0, above the reading and the two limit rows.
    positionGrid->addWidget(binder_.newProgressBar(f.adcBar), 0, 0, 1, 4);
    positionGrid->addWidget(binder_.newLabel(f.lblActualAdc), 1, 0);
    QLabel* adc = binder_.newLabel(f.lblADC);
    // The label is wide enough for five digits, so it keeps its width as the reading changes.
    adc->setMinimumWidth(adc->fontMetrics().horizontalAdvance("00000"));
    positionGrid->addWidget(adc, 1, 1);
    positionGrid->addWidget(binder_.newLabel(f.lblAzEl), 1, 2, Qt::AlignRight);
    QLabel* display = binder_.newLabel(f.lblDisplay);
    QFont big = display->font();
    // The display uses 1.6 times the label's own font size, in bold.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    display->setFont(big);
    positionGrid->addWidget(display, 1, 3);
    // Each limit row puts a lamp, a button, a slider and a limit label in columns 0 to 3.
    auto limitRow = [&](int row, Lamp& lamp, Button& button, Slider& slider, Label& limit) {
        positionGrid->addWidget(binder_.newLamp(lamp), row, 0, Qt::AlignCenter);
        positionGrid->addWidget(binder_.newButton(button), row, 1);
        positionGrid->addWidget(binder_.newSlider(slider), row, 2);
        positionGrid->addWidget(binder_.newLabel(limit), row, 3);
    };
    limitRow(2, f.LedCCW, f.cmdLimitCCW, f.SliderCCW, f.lblCCWLimit);
    limitRow(3, f.LedCW, f.CmdLimitCW, f.SliderCW, f.lblCWLimit);
    // The slider column takes any spare width.
    positionGrid->setColumnStretch(2, 1);

    axisLayout->addWidget(rotator, 0, 0);
    axisLayout->addWidget(pointing, 1, 0);
    // The position frame spans both rows, to the right of the rotator and pointing frames.
    axisLayout->addWidget(position, 0, 1, 2, 1);
    axisLayout->setColumnStretch(1, 1);
    outerLayout->addWidget(axis);

    auto* buttons = new QHBoxLayout;
    for (Button* b : {&f.CmdAzEl, &f.cmdAdvance, &f.CmdOffset, &f.cmdCalibrate, &f.cmdHelp})
        buttons->addWidget(binder_.newButton(*b));
    buttons->addStretch();
    buttons->addWidget(binder_.newButton(f.CmdCancel));
    QPushButton* save = binder_.newButton(f.cmdOK);
    // OK is the default, so Enter saves.
    save->setDefault(true);
    buttons->addWidget(save);
    outerLayout->addLayout(buttons);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(outer);
    return central;
}

ProgressView::ProgressView(ProgressWindow& m) : FormDialog(m.form) {
    // While shown, an application-modal dialog blocks input to the tool's other windows.
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(binder_.newLabel(m.label));
    auto* bar = new QProgressBar;
    // The range is 0 to kMaximum, and m.value is copied in on each sync.
    bar->setRange(0, ProgressWindow::kMaximum);
    bar->setMinimumWidth(260);
    layout->addWidget(bar);
    binder_.onSync([bar, &m] { bar->setValue(m.value); });
    sync();
}

// One "Properties" tab: the port and speed down the left, echo at the top right, data bits, parity
// and stop bits below, and flow control beside them.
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
    // The echo frame sits in column 2, beside the port and speed rows 0 and 1.
    grid->addWidget(echo, 0, 2, 2, 1);
    QGroupBox* control = binder_.newFrame(m.frameControl);
    auto* controlLayout = new QVBoxLayout(control);
    for (CheckBox& flow : m.optFlow)
        controlLayout->addWidget(binder_.newRadio(flow));
    grid->addWidget(control, 2, 2);
    tabs->addTab(page, "Properties");
    outer->addWidget(tabs);
    outer->addLayout(buttonRow(binder_, {}, {&m.cmdSave, &m.cmdCancel}));
    sync();
}

OffsetsView::OffsetsView(OffsetsWindow& m) : FormDialog(m.form) {
    auto* outer = new QVBoxLayout(this);
    QGroupBox* frame = binder_.newFrame(m.frameOffsets);
    auto* grid = new QGridLayout(frame);
    // Three groups side by side: rows 0-9, 10-19 and 20-25.
    for (int group = 0; group < 3; ++group) {
        // Each group takes four columns: the angle, the offset box, the sum, and a 16-pixel gap
        // before the next group.
        const int column = group * 4;
        const auto g = static_cast<std::size_t>(group);
        grid->addWidget(binder_.newLabel(m.lblHeaderKolt[g]), 0, column);
        grid->addWidget(binder_.newLabel(m.lblHeaderOffset[g]), 0, column + 1);
        grid->addWidget(binder_.newLabel(m.lblHeaderController[g]), 0, column + 2);
        if (group < 2) grid->setColumnMinimumWidth(column + 3, 16);
    }
    for (int row = 0; row < OffsetsWindow::kRows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        const int column = (row / 10) * 4;
        const int line = 1 + row % 10;
        QLabel* angle = binder_.newLabel(m.lblOffset[r]);
        angle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(angle, line, column);
        QLineEdit* box = binder_.newText(m.txtOffset[r]);
        // The box is as wide as "-000" plus 16 pixels of margin.
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance("-000") + 16);
        grid->addWidget(box, line, column + 1);
        QLabel* sum = binder_.newLabel(m.lblKOLT[r]);
        QFont bold = sum->font();
        bold.setBold(true);
        sum->setFont(bold);
        grid->addWidget(sum, line, column + 2);
    }
    outer->addWidget(frame);
    outer->addWidget(binder_.newLabel(m.lblLegend));
    outer->addLayout(buttonRow(binder_, {&m.cmdDefault}, {&m.cmdSave, &m.cmdCancel}));
    sync();
}

AdvancedView::AdvancedView(AdvancedWindow& m) : FormDialog(m.form) {
    setWindowModality(Qt::ApplicationModal);
    auto* outer = new QVBoxLayout(this);
    QGroupBox* options = binder_.newFrame(m.frameOptions);
    auto* grid = new QGridLayout(options);
    QGroupBox* feedback = binder_.newFrame(m.frameFeedback);
    auto* feedbackLayout = new QVBoxLayout(feedback);
    feedbackLayout->addWidget(binder_.newRadio(m.OptADCNormal));
    feedbackLayout->addWidget(binder_.newRadio(m.OptADCReverse));
    grid->addWidget(feedback, 0, 0);
    QGroupBox* relay = binder_.newFrame(m.frameRelay);
    auto* relayLayout = new QGridLayout(relay);
    relayLayout->addWidget(binder_.newCheck(m.chkBrake), 0, 0, 1, 2);
    QLineEdit* delay = binder_.newText(m.txtBrakeDelay);
    // The box is wide enough for six digits plus 16 pixels.
    delay->setMaximumWidth(delay->fontMetrics().horizontalAdvance("000000") + 16);
    relayLayout->addWidget(delay, 1, 0);
    relayLayout->addWidget(binder_.newLabel(m.lblMsec), 1, 1);
    grid->addWidget(relay, 0, 1);
    QGroupBox* azEl = binder_.newFrame(m.frameAzEl);
    auto* azElLayout = new QVBoxLayout(azEl);
    // The five options stack in this order in the Az/El frame.
    for (CheckBox* c : {&m.ChkSpeed, &m.ChkPreset, &m.ChkAzShort, &m.ChkT2X, &m.chkPST})
        azElLayout->addWidget(binder_.newCheck(*c));
    grid->addWidget(azEl, 1, 0, 1, 2);
    QGroupBox* pwm = binder_.newFrame(m.framePwm);
    auto* pwmLayout = new QVBoxLayout(pwm);
    for (CheckBox* c : {&m.ChkPWM, &m.ChkJamAz, &m.ChkJamEl})
        pwmLayout->addWidget(binder_.newCheck(*c));
    grid->addWidget(pwm, 2, 0, 1, 2);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(binder_.newCheck(m.ChkPswd));
    QLineEdit* password = binder_.newText(m.txtPswd);
    // The box is sized for eight wide letters plus 16 pixels.
    password->setMaximumWidth(password->fontMetrics().horizontalAdvance("MMMMMMMM") + 16);
    passwordRow->addWidget(password);
    passwordRow->addStretch();
    grid->addLayout(passwordRow, 3, 0, 1, 2);
    outer->addWidget(options);
    outer->addLayout(buttonRow(binder_, {}, {&m.cmdSave, &m.cmdCancel}));
    sync();
}

PasswordView::PasswordView(PasswordDialog& m) : FormDialog(m.form) {
    setWindowModality(Qt::ApplicationModal);
    auto* outer = new QVBoxLayout(this);
    QGroupBox* frame = binder_.newFrame(m.framePassword);
    auto* line = new QHBoxLayout(frame);
    line->addWidget(binder_.newLabel(m.lblPassword));
    line->addWidget(binder_.newText(m.txtPassword));
    outer->addWidget(frame);
    // cmdAceptar comes first on the right, so it is the default button.
    outer->addLayout(buttonRow(binder_, {}, {&m.cmdAceptar, &m.cmdCancelar}));
    sync();
}

CalculatorView::CalculatorView(PotCalculator& m) : FormDialog(m.form) {
    auto* outer = new QVBoxLayout(this);
    QGroupBox* input = binder_.newFrame(m.frameInput);
    auto* inputGrid = new QGridLayout(input);
    inputGrid->addWidget(binder_.newLabel(m.lblCCWLimit), 0, 0);
    inputGrid->addWidget(binder_.newText(m.txtCCWLimit), 0, 1);
    inputGrid->addWidget(new QLabel("V"), 0, 2);
    inputGrid->addWidget(binder_.newLabel(m.lblCWLimit), 1, 0);
    inputGrid->addWidget(binder_.newText(m.txtCWLimit), 1, 1);
    inputGrid->addWidget(new QLabel("V"), 1, 2);
    inputGrid->addWidget(binder_.newLabel(m.lblCCWEdge), 2, 0);
    inputGrid->addWidget(binder_.newText(m.txtCCW_off), 2, 1);
    inputGrid->addWidget(binder_.newLabel(m.lblCWEdge), 3, 0);
    inputGrid->addWidget(binder_.newText(m.txtCW_off), 3, 1);
    // The frame blinks while the voltages are awaited.
    binder_.onSync([input, &m] {
        const QString style =
            m.frameBorderShown ? QString() : QStringLiteral("QGroupBox { border: 0; }");
        if (input->styleSheet() != style) input->setStyleSheet(style);
    });
    QGroupBox* output = binder_.newFrame(m.frameOutput);
    auto* outputGrid = new QGridLayout(output);
    outputGrid->addWidget(binder_.newLabel(m.lblOffsetTrimmer), 0, 0);
    outputGrid->addWidget(binder_.newLabel(m.lblADC1), 0, 1);
    outputGrid->addWidget(binder_.newLabel(m.lblGainTrimmer), 1, 0);
    outputGrid->addWidget(binder_.newLabel(m.lblADC2), 1, 1);
    outputGrid->addWidget(binder_.newLabel(m.lblGainCaption), 2, 0);
    outputGrid->addWidget(binder_.newLabel(m.lblGain), 2, 1);
    outputGrid->addWidget(binder_.newLabel(m.lblOffsetCaption), 3, 0);
    outputGrid->addWidget(binder_.newLabel(m.lblOffset), 3, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(input);
    top->addWidget(output);
    outer->addLayout(top);
    for (Label* l : {&m.LblMsg1a, &m.LblMsg1b, &m.LblMsg1c, &m.LblMsg2})
        outer->addWidget(binder_.newLabel(*l));
    QLabel* f1f2 = binder_.newLabel(m.lblF1F2);
    QFont large = f1f2->font();
    large.setPointSizeF(large.pointSizeF() * 1.5);
    large.setBold(true);
    f1f2->setFont(large);
    outer->addWidget(f1f2);
    auto* reading = new QHBoxLayout;
    reading->addWidget(binder_.newProgressBar(m.bar), 1);
    reading->addWidget(binder_.newLabel(m.lblAdc));
    QLabel* ok = binder_.newLabel(m.lblOK);
    // The minimum width comes from a sample of the longest expected text, and the monospace font
    // below keeps the characters lined up, so the row does not shift as the text changes.
    ok->setMinimumWidth(ok->fontMetrics().horizontalAdvance(">>>>>>>>>>>>>>>>>>>>>>>  0000  >>"));
    QFont fixed = ok->font();
    fixed.setFamily("monospace");
    ok->setFont(fixed);
    reading->addWidget(ok);
    outer->addLayout(reading);
    // The trimmer to turn, drawn as its name.
    auto trimmer = [this](Control& model, const char* text) {
        auto* label = new QLabel(text);
        label->setFrameShape(QFrame::Box);
        label->setAlignment(Qt::AlignCenter);
        // binder_.control ties the plain label to the model's generic Control.
        binder_.control(label, model);
        return label;
    };
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(trimmer(m.pictureGain, "GT-2: the gain trimmer"));
    pictures->addWidget(trimmer(m.pictureOffset, "OT-1: the offset trimmer"));
    outer->addLayout(pictures);
    // Defaults sits alone on the left, and Calculate, the first on the right, is the default.
    outer->addLayout(buttonRow(binder_, {&m.cmdDefault},
                               {&m.cmdCalculate, &m.cmdPrevious, &m.cmdNext, &m.cmdReset}));
    sync();
}

// Each view is built over the model that the tool returns for it.
ConfigViews::ConfigViews(ConfigTool& tool)
    : setup_(std::make_unique<SetupWindowView>(tool.window())),
      progress_(std::make_unique<ProgressView>(tool.link().progress)),
      properties_(std::make_unique<PortPropertiesView>(tool.properties())),
      offsets_(std::make_unique<OffsetsView>(tool.offsets())),
      advanced_(std::make_unique<AdvancedView>(tool.advanced())),
      password_(std::make_unique<PasswordView>(tool.passwordDialog())),
      calculator_(std::make_unique<CalculatorView>(tool.calculator())) {
    // Registered on viewSync_, so the views refresh together with whatever else that list runs.
    viewSync_.add([this] { sync(); });
    // A wait or an upload lets events run without the loop ever waiting.
    tool.link().hooks.progressMoved = [this] { sync(); };
    // Before a message box opens, every view is refreshed, so the windows behind it show the
    // current model.
    tool.boxes().beforeBox = [this] { sync(); };
}

ConfigViews::~ConfigViews() = default;

// Every view's bound callbacks run, so a change in any model reaches its widgets in one call.
void ConfigViews::sync() {
    setup_->sync();
    progress_->sync();
    properties_->sync();
    offsets_->sync();
    advanced_->sync();
    password_->sync();
    calculator_->sync();
}

}  // namespace kolt
