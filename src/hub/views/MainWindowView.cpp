/*
 * Builds the hub's main window from its MainWindow model. The window holds five tabs (rotor,
 * virtual port, emulation, IP, loggers), a save row, azimuth and elevation preset rows, and a
 * read-only monitor that takes the remaining height. Widgets come from binder_, which ties each to
 * a model control and refreshes it on binder_.sync. The free helpers size combo boxes and line
 * edits by character count and lay out rows. sync pushes the model into the window: bound widgets,
 * tab captions, enabled and current tab, monitor text, title and visibility, and it centres the
 * window once on its first show. Tab changes and close requests go to the model first, and sync
 * follows.
 */
#include "hub/views/MainWindowView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kolt {

// Sizes the combo to hold about that many characters plus its icon, and fixes it there so layouts
// neither stretch nor squeeze it. It returns the same pointer so calls can nest.
QComboBox* fitted(QComboBox* list, int characters) {
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(characters);
    list->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return list;
}

// The fixed width is that many '0' widths plus 16 pixels. For example, 6 characters at a '0' width
// of 7 pixels give 58 pixels.
QLineEdit* fitted(QLineEdit* box, int characters) {
    const QFontMetrics m(box->font());
    box->setFixedWidth(m.horizontalAdvance(QLatin1Char('0')) * characters + 16);
    return box;
}

// A trailing stretch keeps the widgets packed at the left. The new layout is owned by whatever it
// is added to.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
    auto* r = new QHBoxLayout;
    for (QWidget* w : widgets)
        r->addWidget(w);
    r->addStretch();
    return r;
}

void addModelAndPortRows(FormBinder& binder, QFormLayout& form, ListControl& model,
                         const PortRow& azimuth, const PortRow& elevation) {
    form.addRow("Model:", fitted(binder.newList(model, false), 20));
    for (const PortRow* port : {&azimuth, &elevation}) {
        // A port the model does not use leaves no gap in the form. The row
        // follows first, then its widgets, each as its model says.
        if (!port->alternative) {
            // r is read before the addRow below, so it is the index that row receives. form and
            // the list are captured by reference and must outlive the binder. A port with an
            // alternative widget registers no hook, so its row always shows.
            binder.onSync([&form, r = form.rowCount(), &list = port->list] {
                if (form.isRowVisible(r) != list.visible) form.setRowVisible(r, list.visible);
            });
        }
        QHBoxLayout* r =
            row({fitted(binder.newList(port->list, true), 6), binder.newButton(port->open)});
        // The row starts as list, button, stretch, and both inserts go at index 2. With a device
        // label and an alternative, the order becomes list, button, device label, alternative,
        // stretch.
        if (port->alternative) r->insertWidget(2, port->alternative);
        if (port->device) r->insertWidget(2, binder.newLabel(*port->device));
        form.addRow(binder.newLabel(port->caption), r);
    }
}

// Builds a two-column panel. On the left are the line's captioned values; on the right is a grid
// of signal lamps, each above its name, and a final stretch keeps both at the left.
QWidget* newLinePanel(FormBinder& binder, VirtualLinePanel& panel) {
    auto* widget = new QWidget;
    auto* columns = new QHBoxLayout(widget);
    columns->setContentsMargins(0, 0, 0, 0);
    auto* values = new QFormLayout;
    for (const auto& [caption, value] :
         std::initializer_list<std::pair<const char*, Label*>>{{"Port Status:", &panel.lblStatus},
                                                               {"Baud Rate:", &panel.lblBaud},
                                                               {"Data Bits:", &panel.lblData},
                                                               {"Parity:", &panel.lblParity},
                                                               {"Stop Bits:", &panel.lblStop}}) {
        values->addRow(caption, binder.newLabel(*value));
    }
    columns->addLayout(values);
    columns->addSpacing(24);
    auto* lamps = new QGridLayout;
    lamps->setVerticalSpacing(2);
    for (int i = 0; i < VirtualLinePanel::kSignalCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Column i holds signal i's lamp in row 0 and its name in row 1.
        lamps->addWidget(binder.newLamp(panel.Shape1[k]), 0, i, Qt::AlignHCenter);
        lamps->addWidget(binder.newLabel(panel.lblSignals[k]), 1, i, Qt::AlignHCenter);
    }
    // The stretch in row 2 pins the lamps and names to the top of the grid.
    lamps->setRowStretch(2, 1);
    columns->addLayout(lamps);
    columns->addStretch();
    return widget;
}

// A 12-character port list followed by its create, remove and reset buttons.
QHBoxLayout* newPortRow(FormBinder& binder, ListControl& name, Button& create, Button& remove,
                        Button& reset) {
    return row({fitted(binder.newList(name, true), 12), binder.newButton(create),
                binder.newButton(remove), binder.newButton(reset)});
}

namespace {

// A tab's page: its layout on top, the free space below it.
QWidget* page(QLayout* content) {
    auto* widget = new QWidget;
    auto* box = new QVBoxLayout(widget);
    box->addLayout(content);
    box->addStretch();
    return widget;
}

QGroupBox* frame(const char* title, QLayout* content) {
    auto* group = new QGroupBox(title);
    group->setLayout(content);
    return group;
}

}  // namespace

QWidget* MainWindowView::rotorTab() {
    MainWindow& m = model_;
    auto* form = new QFormLayout;
    // The axes list is passed as the azimuth port's alternative. It therefore sits in the azimuth
    // row, and that row stays visible whatever the list's own visibility says.
    QComboBox* axes = fitted(binder_.newList(m.cmbBoardAxes, false), 8);
    addModelAndPortRows(binder_, *form, m.cmbModel,
                        {m.lblAzPort, m.cmbAzPort, m.cmdAzOpen, &m.lblAzDevice, axes},
                        {m.lblElPort, m.cmbElPort, m.cmdElOpen, &m.lblElDevice});
    form->addRow(QString(),
                 row({binder_.newCheck(m.chkOpenPorts), binder_.newButton(m.cmdConfig)}));
    auto* sites = new QHBoxLayout;
    sites->addWidget(fitted(binder_.newList(m.cmbIP, false), 16));
    sites->addWidget(binder_.newButton(m.cmdConnect));
    sites->addWidget(binder_.newButton(m.cmdRemoteConfig));
    sites->addStretch();
    QGroupBox* remote = frame("Remote Rotator", sites);
    // The group box is bound to fraRemote like any created widget, so the whole remote block
    // follows that control.
    binder_.control(remote, m.fraRemote);
    auto* box = new QVBoxLayout;
    box->addLayout(form);
    box->addWidget(remote);
    return page(box);
}

QWidget* MainWindowView::virtualPortTab() {
    MainWindow& m = model_;
    auto* form = new QFormLayout;
    form->addRow("Virtual port:", newPortRow(binder_, m.cmbCOM, m.cmdAdd, m.cmdDelete, m.cmdReset));
    form->addRow(QString(), binder_.newCheck(m.chkRunVCOM));
    auto* box = new QVBoxLayout;
    box->addLayout(form);
    auto* line = new QVBoxLayout;
    line->addWidget(newLinePanel(binder_, m.vcomPanel));
    // An untitled group box, used only for its frame around the line panel.
    box->addWidget(frame("", line));
    return page(box);
}

QWidget* MainWindowView::emulationTab() {
    MainWindow& m = model_;
    QGroupBox* group = binder_.newFrame(m.fraEmulation);
    auto* grid = new QGridLayout(group);
    // One of the six is chosen: they look like radio buttons, though the
    // model keeps them as check boxes.
    for (std::size_t i = 0; i < m.chkEmul.size(); ++i) {
        const int k = static_cast<int>(i);
        // The boxes fill columns of three: k % 3 gives the row and k / 3 the column, so k=4 lands
        // at row 1, column 1. The stretch on column 2 keeps the boxes at the left.
        grid->addWidget(binder_.newRadio(m.chkEmul[i]), k % 3, k / 3);
    }
    grid->setColumnStretch(2, 1);
    auto* form = new QFormLayout;
    form->addRow(binder_.newLabel(m.lblGs232Answer),
                 row({fitted(binder_.newList(m.cmbGs232Answer, false), 16)}));
    auto* box = new QVBoxLayout;
    box->addWidget(group);
    box->addLayout(form);
    return page(box);
}

QWidget* MainWindowView::ipTab() {
    MainWindow& m = model_;
    auto* form = new QFormLayout;
    // A row with a single widget spans both form columns.
    form->addRow(binder_.newCheck(m.chkTCPServer));
    form->addRow("TCP Port:", fitted(binder_.newText(m.txtTCP), 6));
    for (CheckBox* c : {&m.chkN1MM, &m.chkWT})
        form->addRow(binder_.newCheck(*c));
    return page(form);
}

// The model's last tab, "Save", is a row of its own under the tabs: a
// button in a tab of its own looked unfinished.
QLayout* MainWindowView::saveRow() {
    MainWindow& m = model_;
    auto* box = new QHBoxLayout;
    box->addWidget(binder_.newCheck(m.chkGraphic));
    box->addStretch();
    QPushButton* save = binder_.newButton(m.cmdSave);
    save->setDefault(true);
    box->addWidget(save);
    return box;
}

QLayout* MainWindowView::presetRows() {
    MainWindow& m = model_;
    auto* presets = new QGridLayout;
    // Lays out one grid row as caption (column 0), text box (1), go (2), stop (3) and position
    // label (4). It returns the text box.
    const auto presetRow = [&](int r, const char* caption, TextBox& box, Button& go, Button& stop,
                               Label& position) {
        QLineEdit* text = fitted(binder_.newText(box), 4);
        auto* name = new QLabel(caption);
        binder_.control(name, box);  // shown with its box
        presets->addWidget(name, r, 0);
        presets->addWidget(text, r, 1);
        for (Button* b : {&go, &stop}) {
            QPushButton* button = binder_.newButton(*b);
            button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            presets->addWidget(button, r, b == &go ? 2 : 3);
        }
        presets->addWidget(binder_.newLabel(position), r, 4);
        return text;
    };
    // Kept so showEvent can give this box the keyboard.
    presetAz_ = presetRow(0, "Azimuth:", m.txtPreAz, m.cmdGoPreAz, m.cmdStopPreAz, m.lblAZ);
    presetRow(1, "Elevation:", m.txtPreEl, m.cmdGoPreEl, m.cmdStopPreEl, m.lblEL);
    // The busy label sits only on the azimuth row, in column 5. Column 4's 40-pixel minimum holds
    // the position column's width as its reading changes, and column 6 absorbs the spare width.
    presets->addWidget(binder_.newLabel(m.lblAzBusy), 0, 5);
    presets->setColumnMinimumWidth(4, 40);
    presets->setColumnStretch(6, 1);
    return presets;
}

MainWindowView::MainWindowView(MainWindow& model)
    : model_(model), tabs_(new QTabWidget(this)), monitor_(new QPlainTextEdit(this)) {
    auto* outer = new QVBoxLayout(this);
    // Tabs are added with empty captions, and the first sync fills them in. Tab i reads
    // tabCaptions[i] and tabEnabled[i], so the model's arrays must have at least one entry per
    // tab, in this order.
    for (QWidget* tab : {rotorTab(), virtualPortTab(), emulationTab(), ipTab(), loggersTab()})
        tabs_->addTab(tab, {});
    // The tabs take what their pages need; the monitor takes the rest.
    tabs_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    outer->addWidget(tabs_);
    outer->addLayout(saveRow());
    outer->addLayout(presetRows());
    monitor_->setReadOnly(true);
    // A maximum of 0 puts no limit on the number of lines kept.
    monitor_->setMaximumBlockCount(0);
    monitor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    monitor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    outer->addWidget(monitor_, 1);

    // The model records the choice, and sync then shows whatever tabIndex the model holds.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) {
        model_.selectTab(i);
        sync();
    });
    // Sets the starting size only; later syncs never resize the window.
    resize(toPixels(model_.form.width), toPixels(model_.form.height));
    sync();
}

QWidget* MainWindowView::loggersTab() {
    auto* box = new QVBoxLayout;
    box->addWidget(new QLabel("DXLog, WinTest and DDE links"));
    return page(box);
}

void MainWindowView::sync() {
    // A hidden window's widgets catch up as it is shown, as its monitor does.
    if (!filled_ || model_.form.visible || isVisible()) binder_.sync();
    filled_ = true;
    {
        // Blocking the signals keeps setCurrentIndex from calling back into selectTab and sync.
        const QSignalBlocker block(tabs_);
        for (int i = 0; i < tabs_->count(); ++i) {
            const auto k = static_cast<std::size_t>(i);
            const QString caption = qs(model_.tabCaptions[k]);
            if (tabs_->tabText(i) != caption) tabs_->setTabText(i, caption);
            if (tabs_->isTabEnabled(i) != model_.tabEnabled[k])
                tabs_->setTabEnabled(i, model_.tabEnabled[k]);
        }
        // An index past the last tab is ignored: with five tabs, a tabIndex of 5 leaves the
        // current tab as it is.
        if (model_.tabIndex < tabs_->count() && tabs_->currentIndex() != model_.tabIndex)
            tabs_->setCurrentIndex(model_.tabIndex);
    }
    // A hidden window's monitor catches up when it is shown: laying out text
    // no one sees cost a tracker's every query.
    if (model_.form.visible) mirror_.sync(model_.txtRX, *monitor_);
    // Read before setVisible, so a hidden-to-shown change can be told from a window that was
    // already open.
    const bool wasVisible = isVisible();
    // The operator may size this window freely: only caption and visibility follow.
    if (windowTitle() != qs(model_.form.caption)) setWindowTitle(qs(model_.form.caption));
    if (isVisible() != model_.form.visible) setVisible(model_.form.visible);
    // Centring happens only on a hidden-to-shown change, only if the model asks for it, and only
    // once per view.
    if (!wasVisible && isVisible() && model_.form.centred && !centred_) {
        centreOnScreen(*this);
        centred_ = true;
    }
}

void MainWindowView::closeEvent(QCloseEvent* event) {
    // The window stays open; only the model's form.visible, applied by sync, can hide it.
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
