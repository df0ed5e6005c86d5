/*
 * Builds the Qt windows for a set of form models. Each view constructor asks the binder for a
 * widget per model control, places those widgets in layouts, and ends with sync so they start out
 * filled from the model. Small helpers in the anonymous namespaces build the shared button rows,
 * the band-box grid and the logger option frames; the logger templates return their grid so each
 * dialog can add its own rows to it. Two views keep state of their own: the monitor mirrors a text
 * control into a read-only box, and the digital azimuth window syncs its visibility, title,
 * position and progress from its model and writes the operator's moves back into it.
 */
#include "hub/views/DialogViews.h"

#include <QFontDatabase>

#include <QPlainTextEdit>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "hub/views/MainWindowView.h"
#include "widgets/ViewHelpers.h"

namespace kolt {

namespace {

// Caps a list at 70 pixels and returns the same pointer, so the call can wrap the list inline
// inside addWidget.
QComboBox* narrowList(QComboBox* list) {
    list->setMaximumWidth(70);
    return list;
}

// "F1 Help" and its (hidden) button at the left, "Save" (the default) and
// "Cancel" at the right.
QHBoxLayout* helpSaveCancelRow(FormBinder& binder, Label& help, Button& helpButton, Button& save,
                               Button& cancel) {
    // The stretch between the help pair and the Save/Cancel pair pushes those two buttons to the
    // right edge, whatever the dialog's width.
    auto* row = new QHBoxLayout;
    row->addWidget(binder.newLabel(help));
    row->addWidget(binder.newButton(helpButton));
    row->addStretch();
    QPushButton* saveButton = binder.newButton(save);
    // As the default button, Save is the one pressed by Enter in the dialog.
    saveButton->setDefault(true);
    row->addWidget(saveButton);
    row->addWidget(binder.newButton(cancel));
    return row;
}

// A box for a number of three digits.
QLineEdit* narrow(QLineEdit* box) {
    // Caps the box at 50 pixels and returns the same pointer, so it can wrap a newText call inside
    // addWidget.
    box->setMaximumWidth(50);
    return box;
}

// "OK" (the default button) and "Cancel" at the right, after what comes first.
QHBoxLayout* okCancelRow(FormBinder& binder, Button& ok, Button& cancel, QWidget* first) {
    auto* row = new QHBoxLayout;
    // The first widget is optional. A null pointer leaves nothing before the stretch, while the
    // memory dialog passes its help label here.
    if (first) row->addWidget(first);
    row->addStretch();
    QPushButton* okButton = binder.newButton(ok);
    okButton->setDefault(true);
    row->addWidget(okButton);
    row->addWidget(binder.newButton(cancel));
    return row;
}

}  // namespace

// Top to bottom: the model and port rows, the open-ports and config row, the remote rotator group,
// the Hamlib group, and the Save/Cancel row.
RotorSetupView::RotorSetupView(RotorSetup& m) : FormDialog(m.form) {
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The board-axes list goes with the azimuth port group, which therefore has one item more than
    // the elevation group.
    QComboBox* axes = fitted(binder_.newList(m.cmbBoardAxes, false), 8);
    addModelAndPortRows(binder_, *form, m.cmbModel,
                        {m.lblAzPort, m.cmbAzPort, m.cmdAzOpen, &m.lblAzDevice, axes},
                        {m.lblElPort, m.cmbElPort, m.cmdElOpen, &m.lblElDevice});
    // An empty label puts the check box and config button in the field column, under the port
    // rows.
    form->addRow(QString(),
                 row({binder_.newCheck(m.chkOpenPorts), binder_.newButton(m.cmdConfig)}));
    outer->addLayout(form);
    auto* remote = new QGroupBox("Remote Rotator");
    // Unlike the frames made by newFrame, this group box is built here with a fixed title and only
    // then handed to the binder with the model's frame.
    binder_.control(remote, m.fraRemote);
    auto* remoteBox = new QHBoxLayout(remote);
    auto* sites = new QListWidget;
    binder_.list(sites, m.lstRemoteSites);
    // Stretch factor 1 gives the sites list all the spare width beside the button column.
    remoteBox->addWidget(sites, 1);
    auto* remoteButtons = new QVBoxLayout;
    remoteButtons->addWidget(binder_.newButton(m.cmdConnect));
    remoteButtons->addWidget(binder_.newButton(m.cmdRemoteConfig));
    remoteButtons->addStretch();
    remoteBox->addLayout(remoteButtons);
    // Both groups get stretch 1, so they share any extra height equally before the trailing
    // stretch below takes anything.
    outer->addWidget(remote, 1);
    auto* library = new QGroupBox("Hamlib Rotator");
    binder_.control(library, m.fraLibrary);
    auto* libraryGrid = new QGridLayout(library);
    QLineEdit* find = binder_.newText(m.txtLibraryFind);
    find->setPlaceholderText("maker, model or number");
    find->setClearButtonEnabled(true);
    libraryGrid->addWidget(new QLabel("Find:"), 0, 0);
    // The grid uses column 0 for labels, 1 for wide fields, 2 for a second label and 3 for a
    // narrow box. Find and the model list span columns 1–3 and 0–3 respectively.
    libraryGrid->addWidget(find, 0, 1, 1, 3);
    auto* models = new QListWidget;
    binder_.list(models, m.lstLibraryModels);
    models->setMinimumHeight(140);
    libraryGrid->addWidget(models, 1, 0, 1, 4);
    libraryGrid->addWidget(new QLabel("Model:"), 2, 0);
    libraryGrid->addWidget(binder_.newLabel(m.lblLibraryModel), 2, 1, 1, 3);
    libraryGrid->addWidget(new QLabel("Device:"), 3, 0);
    QComboBox* device = binder_.newList(m.cmbLibraryDevice, true);
    device->setToolTip("A serial device, a port of the port folder (COM4), or host:port of a rotctld");
    libraryGrid->addWidget(device, 3, 1);
    libraryGrid->addWidget(new QLabel("Speed:"), 3, 2);
    libraryGrid->addWidget(narrow(binder_.newText(m.txtLibrarySpeed)), 3, 3);
    libraryGrid->addWidget(new QLabel("Settings:"), 4, 0);
    QLineEdit* config = binder_.newText(m.txtLibraryConfig);
    config->setPlaceholderText("token=value,token=value");
    libraryGrid->addWidget(config, 4, 1);
    libraryGrid->addWidget(new QLabel("Poll (s):"), 4, 2);
    libraryGrid->addWidget(narrow(binder_.newText(m.txtLibraryPoll)), 4, 3);
    // Only column 1 stretches, so the device and settings fields grow while the speed and poll
    // boxes stay narrow.
    libraryGrid->setColumnStretch(1, 1);
    library->setMinimumWidth(460);
    outer->addWidget(library, 1);
    outer->addStretch();
    outer->addLayout(okCancelRow(binder_, m.cmdSave, m.cmdCancel, nullptr));
    // Sync runs last, once every bound widget exists, so all of them start out showing the model.
    sync();
}

// Lays out eight memory slots as two halves of four rows, each with a name box and a narrow angle
// box.
MemoryDialogView::MemoryDialogView(MemoryDialog& m) : FormDialog(m.form) {
    // Application modality blocks input to every other window of the application while this dialog
    // is open.
    setWindowModality(Qt::ApplicationModal);
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox;
    auto* grid = new QGridLayout(frame);
    for (int half = 0; half < 2; ++half) {
        grid->addWidget(new QLabel("Memory"), 0, half * 2);
        grid->addWidget(new QLabel("Angle"), 0, half * 2 + 1);
        for (int row = 0; row < 4; ++row) {
            // Worked example: half 1, row 2 gives slot 6, placed in grid row 3 at columns 2 and 3.
            const auto i = static_cast<std::size_t>(half * 4 + row);
            grid->addWidget(binder_.newText(m.txtMemory[i]), row + 1, half * 2);
            grid->addWidget(narrow(binder_.newText(m.txtAngle[i])), row + 1, half * 2 + 1);
        }
    }
    outer->addWidget(frame);
    // The help label sits at the left of the OK/Cancel row.
    outer->addLayout(okCancelRow(binder_, m.cmdOK, m.cmdCancel, binder_.newLabel(m.lblHelp)));
    sync();
}

AntennaSetupView::AntennaSetupView(AntennaSetupDialog& m) : FormDialog(m.form) {
    setWindowModality(Qt::ApplicationModal);
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox("Antenna Selection");
    auto* grid = new QGridLayout(frame);
    // Headings start at column 1 because column 0 holds each row's selection check box and has no
    // heading.
    int column = 1;
    for (const char* heading : {"Name", "Offset", "Bidirectionability", "Limit"})
        grid->addWidget(new QLabel(heading), 0, column++);
    // Rows start at 1 because row 0 holds the headings.
    for (std::size_t i = 0; i < kAntennaItems; ++i) {
        const int row = static_cast<int>(i) + 1;
        grid->addWidget(binder_.newCheck(m.chkAnt[i]), row, 0);
        grid->addWidget(binder_.newText(m.txtName[i]), row, 1);
        grid->addWidget(narrow(binder_.newText(m.txtOffset[i])), row, 2);
        grid->addWidget(binder_.newCheck(m.chkBidirectional[i]), row, 3);
        grid->addWidget(narrow(binder_.newText(m.txtLimit[i])), row, 4);
    }
    outer->addWidget(frame);
    outer->addLayout(okCancelRow(binder_, m.cmdOK, m.cmdCancel, nullptr));
    sync();
}

VirtualPortDialogView::VirtualPortDialogView(VirtualPortDialog& m) : FormDialog(m.form) {
    auto* outer = new QVBoxLayout(this);
    // One outer frame holds three inner frames: the port, the emulation and the command filter.
    QGroupBox* all = binder_.newFrame(m.fraOuter);
    auto* inside = new QVBoxLayout(all);

    QGroupBox* port = binder_.newFrame(m.fraPort);
    auto* portBox = new QVBoxLayout(port);
    portBox->addWidget(newLinePanel(binder_, m.panel));
    portBox->addLayout(newPortRow(binder_, m.cmbCOM, m.cmdAdd, m.cmdDelete, m.cmdReset));
    portBox->addWidget(binder_.newCheck(m.chkRunVCOM));
    inside->addWidget(port);

    QGroupBox* emulation = binder_.newFrame(m.fraEmulation);
    auto* emulationGrid = new QGridLayout(emulation);
    emulationGrid->addWidget(binder_.newLabel(m.lblEmulation), 0, 0);
    emulationGrid->addWidget(binder_.newList(m.cmbEmulacion, false), 0, 1);
    emulationGrid->addWidget(binder_.newButton(m.cmdTrace), 0, 2);
    emulationGrid->addWidget(binder_.newLabel(m.lblGs232Answer), 1, 0);
    emulationGrid->addWidget(binder_.newList(m.cmbGs232Answer, false), 1, 1);
    emulationGrid->setColumnStretch(1, 1);
    inside->addWidget(emulation);

    QGroupBox* filter = binder_.newFrame(m.frmCmdFilter);
    auto* filterRow = new QHBoxLayout(filter);
    // Stretch factor 1 on the check box keeps the limit list at its narrow width at the right.
    filterRow->addWidget(binder_.newCheck(m.chkLimit), 1);
    filterRow->addWidget(narrowList(binder_.newList(m.cmbLimit, true)));
    inside->addWidget(filter);
    outer->addWidget(all);

    outer->addLayout(helpSaveCancelRow(binder_, m.lblHelp, m.cmdHelp, m.cmdSave, m.cmdCancel));
    // Sync runs before the size is fixed, so the size hint is measured with the model's texts
    // already in place.
    sync();
    // Any resize gives back the size it had when laid out.
    setFixedSize(sizeHint().expandedTo(QSize(toPixels(m.form.width), 0)));
}

IpSetupView::IpSetupView(IpSetupDialog& m) : FormDialog(m.form) {
    auto* outer = new QVBoxLayout(this);
    QGroupBox* frame = binder_.newFrame(m.fraIp);
    auto* grid = new QGridLayout(frame);
    grid->addWidget(binder_.newCheck(m.chkTCPServer), 0, 0);
    grid->addWidget(binder_.newLabel(m.lblTcpPort), 0, 1);
    grid->addWidget(narrow(binder_.newText(m.txtTCP)), 0, 2);
    grid->addWidget(binder_.newLabel(m.lblListen), 1, 0, 1, 2);
    grid->addWidget(binder_.newText(m.txtListen), 1, 2);
    grid->addWidget(binder_.newLabel(m.lblAllowed), 2, 0, 1, 2);
    grid->addWidget(binder_.newText(m.txtAllowed), 2, 2);
    grid->addWidget(binder_.newCheck(m.chkPassword), 3, 0, 1, 2);
    QLineEdit* password = binder_.newText(m.txtPswd);
    // Password echo mode shows the typed characters as masked.
    password->setEchoMode(QLineEdit::Password);
    grid->addWidget(password, 3, 2);
    // The three logger toggles fill rows 4, 5 and 6. Each check box spans columns 0–1, and its
    // config button sits in column 2.
    int row = 4;
    for (const auto& [box, config] :
         std::initializer_list<std::pair<CheckBox*, Button*>>{{&m.chkN1MM, &m.cmdN1MMConfig},
                                                              {&m.chkWT, &m.cmdWTConfig},
                                                              {&m.chkDXLog, &m.cmdDXLogConfig}}) {
        grid->addWidget(binder_.newCheck(*box), row, 0, 1, 2);
        grid->addWidget(binder_.newButton(*config), row, 2);
        ++row;
    }
    outer->addWidget(frame);
    QGroupBox* rotctld = binder_.newFrame(m.fraRotctld);
    // In the rotctld grid, the port and idle boxes stay narrow in column 1, while the listen and
    // allowed fields span columns 1–2.
    auto* door = new QGridLayout(rotctld);
    door->addWidget(binder_.newCheck(m.chkRotctld), 0, 0, 1, 3);
    door->addWidget(binder_.newLabel(m.lblRotctldPort), 1, 0);
    door->addWidget(narrow(binder_.newText(m.txtRotctldPort)), 1, 1);
    door->addWidget(binder_.newLabel(m.lblRotctldListen), 2, 0);
    door->addWidget(binder_.newText(m.txtRotctldListen), 2, 1, 1, 2);
    door->addWidget(binder_.newLabel(m.lblRotctldAllowed), 3, 0);
    door->addWidget(binder_.newText(m.txtRotctldAllowed), 3, 1, 1, 2);
    door->addWidget(binder_.newLabel(m.lblRotctldIdle), 4, 0);
    door->addWidget(narrow(binder_.newText(m.txtRotctldIdle)), 4, 1);
    outer->addWidget(rotctld);
    QGroupBox* web = binder_.newFrame(m.fraWeb);
    auto* webRow = new QGridLayout(web);
    webRow->addWidget(binder_.newCheck(m.chkWeb), 0, 0);
    outer->addWidget(web);
    outer->addLayout(helpSaveCancelRow(binder_, m.lblHelp, m.cmdHelp, m.cmdSave, m.cmdCancel));
    sync();
    // The dialog is fixed at its laid-out size once sync has filled it.
    setFixedSize(sizeHint());
}

namespace {

// The stretch comes first, so the buttons line up at the right in the order given. For example,
// the antenna dialog passes Default, Cancel, OK.
QHBoxLayout* buttonRow(FormBinder& binder, std::initializer_list<Button*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (Button* b : buttons)
        row->addWidget(binder.newButton(*b));
    return row;
}

// The six band boxes of a logger's options, in two rows of three.
QGridLayout* bandBoxes(FormBinder& binder, std::array<CheckBox, kLoggerBandCount>& boxes) {
    // Box i goes to row i/3 and column i%3. For example, i = 4 lands in row 1, column 1.
    auto* grid = new QGridLayout;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        grid->addWidget(binder.newCheck(boxes[i]), static_cast<int>(i / 3),
                        static_cast<int>(i % 3));
    return grid;
}

}  // namespace

namespace {

// A logger's options: the parameters frame holding the server frame, the
// port and its note first, the link's own rows (from row 2), then what it
// accepts, its band boxes and the buttons.
template <typename Dialog>
QGridLayout* loggerOptions(FormBinder& binder, QDialog* self, Dialog& m, TextBox& port) {
    // The layout is installed on the dialog itself. The returned grid belongs to the server frame,
    // so rows a caller adds after this returns still appear inside that frame, above the buttons.
    self->setWindowModality(Qt::ApplicationModal);
    auto* outer = new QVBoxLayout(self);
    QGroupBox* parameters = binder.newFrame(m.fraParameters);
    auto* inner = new QVBoxLayout(parameters);
    QGroupBox* server = binder.newFrame(m.fraServer);
    auto* grid = new QGridLayout(server);
    grid->addWidget(binder.newLabel(m.lblPort), 0, 0);
    grid->addWidget(narrow(binder.newText(port)), 0, 1);
    grid->addWidget(binder.newLabel(m.lblNote), 1, 0, 1, 3);
    inner->addWidget(server);
    outer->addWidget(parameters);
    outer->addLayout(buttonRow(binder, {&m.cmdHelp, &m.cmdSave, &m.cmdCancel}));
    return grid;
}

// Uses two grid rows, the caption at row and the boxes at row + 1. That is why N1MM starts its
// door rows at 4 and DXLog at 8.
template <typename Dialog>
void bandRows(FormBinder& binder, QGridLayout* grid, int row, Dialog& m) {
    grid->addWidget(binder.newLabel(m.lblAccept), row, 0, 1, 3);
    grid->addLayout(bandBoxes(binder, m.ChkBand), row + 1, 0, 1, 3);
}

// Where the logger's datagrams are heard, and from whom.
template <typename Dialog>
void doorRows(FormBinder& binder, QGridLayout* grid, int row, Dialog& m) {
    // Takes four grid rows, from row to row + 3; the last is the share-port check box across all
    // three columns.
    grid->addWidget(binder.newLabel(m.lblListen), row, 0);
    grid->addWidget(binder.newText(m.txtListen), row, 1, 1, 2);
    grid->addWidget(binder.newLabel(m.lblAllowed), row + 1, 0);
    grid->addWidget(binder.newText(m.txtAllowed), row + 1, 1, 1, 2);
    grid->addWidget(binder.newLabel(m.lblRotorName), row + 2, 0);
    grid->addWidget(binder.newText(m.txtRotorName), row + 2, 1, 1, 2);
    grid->addWidget(binder.newCheck(m.chkSharePort), row + 3, 0, 1, 3);
}

}  // namespace

// Rows 0–1 come from loggerOptions, 2–3 hold the bands, and 4–7 hold the listen, allowed, rotor
// name and share-port rows.
N1mmOptionsView::N1mmOptionsView(N1mmDialog& m) : FormDialog(m.form) {
    QGridLayout* grid = loggerOptions(binder_, this, m, m.txtN1MMPort);
    bandRows(binder_, grid, 2, m);
    doorRows(binder_, grid, 4, m);
    sync();
    setFixedSize(sizeHint());
}

// DXLog fills rows 2–5 itself (broadcast, separator, antenna, name), then puts the bands in 6–7
// and the door rows in 8–11.
DxlogOptionsView::DxlogOptionsView(DxlogDialog& m) : FormDialog(m.form) {
    QGridLayout* grid = loggerOptions(binder_, this, m, m.txtDXLogPort);
    grid->addWidget(binder_.newLabel(m.lblBroadcast), 2, 0);
    grid->addWidget(binder_.newText(m.txtBroadcastIP), 2, 1, 1, 2);
    // A sunken horizontal frame draws a separator line across all three columns.
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 3, 0, 1, 3);
    grid->addWidget(binder_.newLabel(m.lblAntenna), 4, 0);
    grid->addWidget(binder_.newList(m.CmbAnt, false), 4, 1);
    grid->addWidget(binder_.newLabel(m.lblName), 5, 0);
    grid->addWidget(binder_.newText(m.txtName), 5, 1, 1, 2);
    bandRows(binder_, grid, 6, m);
    doorRows(binder_, grid, 8, m);
    sync();
    setFixedSize(sizeHint());
}

WinTestOptionsView::WinTestOptionsView(WinTestDialog& m) : FormDialog(m.form) {
    setWindowModality(Qt::ApplicationModal);
    auto* outer = new QVBoxLayout(this);
    QGroupBox* parameters = binder_.newFrame(m.Frame1);
    auto* top = new QGridLayout(parameters);
    top->addWidget(binder_.newLabel(m.Label1), 0, 0);
    top->addWidget(fitted(binder_.newText(m.txtStation), 18), 0, 1);
    top->addWidget(binder_.newLabel(m.Label7), 0, 2);
    top->addWidget(narrow(binder_.newText(m.txtWTPort)), 0, 3);
    top->addWidget(binder_.newLabel(m.Label14), 1, 0);
    top->addWidget(fitted(binder_.newText(m.txtBroadcast), 18), 1, 1);
    top->addWidget(binder_.newCheck(m.chkRpt), 1, 2, 1, 2);
    top->addWidget(binder_.newLabel(m.lblListen), 2, 0);
    top->addWidget(fitted(binder_.newText(m.txtListen), 18), 2, 1);
    top->addWidget(binder_.newLabel(m.lblAllowed), 3, 0);
    top->addWidget(binder_.newText(m.txtAllowed), 3, 1, 1, 3);
    QGroupBox* server = binder_.newFrame(m.Frame2);
    auto* bands = new QGridLayout(server);
    bands->addWidget(binder_.newCheck(m.ChkWTServer), 0, 0, 1, 4);
    bands->addWidget(binder_.newLabel(m.Label9), 1, 0);
    bands->addWidget(binder_.newText(m.txtRotorName), 1, 1);
    bands->addWidget(binder_.newLabel(m.Label10), 1, 2);
    bands->addWidget(binder_.newText(m.txtStackName), 1, 3);
    // Band lines run down columns of three. Row is 2 + i%3 and the grid column is (i/3)*2, each
    // line spanning two grid columns. For example, i = 4 goes to row 3, column 2.
    for (std::size_t i = 0; i < kLoggerBandCount; ++i) {
        const int row = 2 + static_cast<int>(i % 3);
        const int column = static_cast<int>(i / 3) * 2;
        auto* line = new QHBoxLayout;
        line->addWidget(binder_.newCheck(m.ChkBand[i]));
        line->addWidget(binder_.newText(m.txtAntennaName[i]));
        QPushButton* plus = binder_.newButton(m.Command1[i]);
        // The button is fixed to the width of "++++" in its own font, so it stays small next to
        // the antenna name box.
        plus->setFixedWidth(plus->fontMetrics().horizontalAdvance("++++"));
        line->addWidget(plus);
        bands->addLayout(line, row, column, 1, 2);
    }
    top->addWidget(server, 2, 0, 1, 4);
    outer->addWidget(parameters);
    outer->addWidget(binder_.newCheck(m.CheckWT));
    outer->addWidget(binder_.newLabel(m.Label8));
    QGroupBox* matrix = binder_.newFrame(m.FrameBandas);
    auto* grid = new QGridLayout(matrix);
    // The info label spans seven columns: the remote label, the site and the band columns that
    // start at column 2.
    grid->addWidget(binder_.newLabel(m.LblInfo), 0, 0, 1, 7);
    for (std::size_t c = 0; c < kMatrixColumns; ++c)
        grid->addWidget(binder_.newLabel(m.lblBand[c]), 1, 2 + static_cast<int>(c));
    for (std::size_t r = 0; r < kMatrixRows; ++r) {
        // Matrix rows start at 2, below the info label and the headings.
        const int row = 2 + static_cast<int>(r);
        grid->addWidget(binder_.newLabel(m.lblRemoto[r]), row, 0);
        QLabel* site = binder_.newLabel(m.lbR[r]);
        // Each row's site name is shown in bold.
        QFont bold = site->font();
        bold.setBold(true);
        site->setFont(bold);
        grid->addWidget(site, row, 1);
        for (std::size_t c = 0; c < kMatrixColumns; ++c)
            grid->addWidget(binder_.newCheck(m.ChkB[c][r]), row, 2 + static_cast<int>(c));
    }
    outer->addWidget(matrix);
    outer->addLayout(helpSaveCancelRow(binder_, m.lblHelp, m.cmdHelp, m.cmdSave, m.cmdCancel));
    sync();
}

WinTestAntennaView::WinTestAntennaView(WinTestAntennaDialog& m) : FormDialog(m.form) {
    setWindowModality(Qt::ApplicationModal);
    auto* outer = new QVBoxLayout(this);
    QGroupBox* frame = binder_.newFrame(m.Frame1);
    auto* grid = new QGridLayout(frame);
    grid->addWidget(binder_.newLabel(m.Label1), 0, 0);
    grid->addWidget(narrow(binder_.newText(m.txtOffset)), 0, 1);
    grid->addWidget(binder_.newCheck(m.chkBidirectional), 1, 0, 1, 2);
    outer->addWidget(frame);
    // The buttons are right-aligned in the order Default, Cancel, OK.
    outer->addLayout(buttonRow(binder_, {&m.cmdDefault, &m.cmdCancel, &m.cmdOK}));
    sync();
    setFixedSize(sizeHint());
}

WinTestMonitorView::WinTestMonitorView(WinTestMonitor& m)
    : FormDialog(m.form), model_(m), box_(new QPlainTextEdit) {
    auto* outer = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    for (Button* b : {&m.ButtonOpenNetwork, &m.ButtonCloseNetwork, &m.cmdClear})
        buttons->addWidget(binder_.newButton(*b));
    buttons->addWidget(binder_.newCheck(m.chkWtFilter));
    buttons->addWidget(binder_.newCheck(m.ChkAutoOpen));
    buttons->addStretch();
    outer->addLayout(buttons);
    // A read-only box with no wrapping, a permanent scroll bar and the system fixed-pitch font
    // keeps the monitor's lines at full length and lined up.
    box_->setReadOnly(true);
    box_->setLineWrapMode(QPlainTextEdit::NoWrap);
    box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    outer->addWidget(box_);
    // The minimum size comes from the model's constants, converted with toPixels.
    setMinimumSize(toPixels(WinTestMonitor::kMinWidth), toPixels(WinTestMonitor::kMinHeight));
    sync();
}

void WinTestMonitorView::sync() {
    // The base sync runs first, then the text mirror.
    FormDialog::sync();
    // Hidden, it catches up as it is shown.
    if (model_.form.visible || isVisible()) mirror_.sync(model_.txtData, *box_);
}

RemoteSiteSetupView::RemoteSiteSetupView(RemoteSiteDialog& m) : FormDialog(m.form) {
    setWindowModality(Qt::ApplicationModal);
    auto* outer = new QVBoxLayout(this);
    QGroupBox* frame = binder_.newFrame(m.fraSite);
    auto* grid = new QGridLayout(frame);
    struct Field {
        const char* caption;
        TextBox* box;
        int width;  // in characters, about the box's limit
    };
    int row = 0;
    for (const Field& f :
         {Field{"Name:", &m.txtName, 16}, Field{"IP:", &m.txtIP, 24}, Field{"Port:", &m.txtPort, 7},
          Field{"Ant. Offset:", &m.txtOffset, 7}, Field{"Password:", &m.txtPassword, 9}}) {
        grid->addWidget(new QLabel(f.caption), row, 0);
        grid->addWidget(fitted(binder_.newText(*f.box), f.width), row, 1, 1, 3, Qt::AlignLeft);
        ++row;
    }
    grid->addWidget(new QLabel("Rotor Model"), row, 0);
    grid->addWidget(binder_.newList(m.cmbModelo, false), row, 1, 1, 3);
    ++row;
    int column = 1;
    for (CheckBox* option : {&m.optAzim, &m.optAzEl, &m.optAuto})
        grid->addWidget(binder_.newRadio(*option), row, column++);
    outer->addWidget(frame);
    auto* steps = new QHBoxLayout;
    for (Button* b : {&m.cmdPrev, &m.cmdNext, &m.cmdConnect, &m.cmdDisconnect})
        steps->addWidget(binder_.newButton(*b));
    outer->addLayout(steps);
    outer->addLayout(okCancelRow(binder_, m.cmdSave, m.cmdCancel, nullptr));
    sync();
}

// A tool window rather than a FormDialog, so it keeps its own binder, its own sync and the
// syncing_ and filled_ flags.
DigitalAzimuthView::DigitalAzimuthView(DigitalAzimuthWindow& m)
    : QWidget(nullptr, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint),
      model_(m),
      progress_(new QProgressBar) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(8, 4, 8, 8);
    box->setSpacing(2);
    QLabel* big = binder_.newLabel(m.lblBig);
    big->setAlignment(Qt::AlignCenter);
    QFont font = big->font();
    // A 40-pixel bold font makes the big label the main readout.
    font.setPixelSize(40);
    font.setBold(true);
    big->setFont(font);
    box->addWidget(big);
    QLabel* small = binder_.newLabel(m.lblSmall);
    small->setAlignment(Qt::AlignCenter);
    box->addWidget(small);
    // The model's progress value is shown against a range of 0 to 360, with no percentage text.
    progress_->setRange(0, 360);
    progress_->setTextVisible(false);
    box->addWidget(progress_);
    // The form's sizes go through toPixels, the inverse of the toTwips used when a move is
    // recorded.
    setFixedSize(toPixels(m.form.width), toPixels(m.form.height));
    auto* toggle = new QShortcut(QKeySequence("Ctrl+O"), this);
    // The shortcut fires the model's toggle event, then syncs so the window shows the effect at
    // once.
    connect(toggle, &QShortcut::activated, this, [this] {
        fireEvent(model_.onToggleKey);
        sync();
    });
    sync();
}

void DigitalAzimuthView::sync() {
    // The flag stays set while sync moves or shows the window, so moveEvent does not record those
    // moves as the operator's.
    syncing_ = true;
    // Hidden, it catches up as it is shown.
    if (!filled_ || model_.form.visible || isVisible()) binder_.sync();
    filled_ = true;
    // Each setter runs only when the value differs, so an unchanged model leaves the widgets
    // alone.
    if (progress_->value() != model_.progressValue) progress_->setValue(model_.progressValue);
    const FormState& f = model_.form;
    if (windowTitle() != qs(f.caption)) setWindowTitle(qs(f.caption));
    // The stored place is applied only to a hidden window about to be shown, and only once the
    // model has a place. It runs before setVisible, so the window appears there rather than
    // jumping afterwards.
    if (!isVisible() && f.visible && model_.placed) move(toPixels(f.left), toPixels(f.top));
    if (isVisible() != f.visible) setVisible(f.visible);
    syncing_ = false;
}

void DigitalAzimuthView::moveEvent(QMoveEvent* event) {
    // Example: the move made by sync is skipped twice over, by syncing_ and by the window still
    // being hidden.
    QWidget::moveEvent(event);
    // Where the operator puts it, it opens again.
    if (syncing_ || !isVisible()) return;
    // The position is kept in the model's units and marked as placed, so the next sync that shows
    // the window restores it.
    model_.form.left = toTwips(x());
    model_.form.top = toTwips(y());
    model_.placed = true;
}

void DigitalAzimuthView::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps Qt from closing the window itself. The model's close request
    // decides, and sync then hides the window if the model's visible flag was cleared.
    event->ignore();
    model_.form.requestClose();
    sync();
}

}  // namespace kolt
