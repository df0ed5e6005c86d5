/*
 * Builds every hub window from the models HubApplication hands out, and keeps those windows
 * current. The constructor creates each view and gives the antenna and main windows a painted
 * compass icon. Where the platform has a tray, it adds a tray icon. It then registers sync with a
 * ViewSync and with the boxes' beforeBox hook. sync first lets the controller link report its
 * reach, then syncs each view in turn and the tray last. The destructor clears beforeBox, since
 * that hook captures this object.
 */
#include "hub/views/HubViews.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace kolt {

namespace {

// A small compass face for the tray and the windows.
QIcon hubIcon() {
    // The face is drawn on a 64x64 transparent pixmap: a circle of radius 28 about the centre,
    // then a red needle from its tip at (32,8) to a base at y=34, then a dark hub of radius 5 at
    // (32,34) that covers the needle's base.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 44, 52), 4));
    p.setBrush(QColor(245, 243, 236));
    p.drawEllipse(QPointF(32, 32), 28, 28);
    QPolygonF needle;
    needle << QPointF(32, 8) << QPointF(38, 34) << QPointF(26, 34);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(204, 32, 32));
    p.drawPolygon(needle);
    p.setBrush(QColor(60, 64, 72));
    p.drawEllipse(QPointF(32, 34), 5, 5);
    return QIcon(pixmap);
}

}  // namespace

// The initializers follow the header's member order, which is the order in which the views are
// built. hub_ is a reference, so hub must outlive this object.
HubViews::HubViews(HubApplication& hub)
    : hub_(hub),
      antenna_(std::make_unique<AntennaWindowView>(hub.antennaWindow(), hub.antennaControl())),
      main_(std::make_unique<MainWindowView>(hub.mainWindow())),
      rotorSetup_(std::make_unique<RotorSetupView>(hub.rotorSetup())),
      memory_(std::make_unique<MemoryDialogView>(hub.memories().dialog())),
      antennaSetup_(std::make_unique<AntennaSetupView>(hub.antennas().dialog())),
      digital_(std::make_unique<DigitalAzimuthView>(hub.digitalAzimuth())),
      virtualPort_(std::make_unique<VirtualPortDialogView>(hub.virtualPortDialog())),
      ipSetup_(std::make_unique<IpSetupView>(hub.ipSetupDialog())),
      n1mm_(std::make_unique<N1mmOptionsView>(hub.n1mm().dialog())),
      dxlog_(std::make_unique<DxlogOptionsView>(hub.dxlog().dialog())),
      winTest_(std::make_unique<WinTestOptionsView>(hub.winTest().dialog())),
      winTestAntenna_(std::make_unique<WinTestAntennaView>(hub.winTest().antennaDialog())),
      winTestMonitor_(std::make_unique<WinTestMonitorView>(hub.winTest().monitor())),
      remoteSites_(std::make_unique<RemoteSiteSetupView>(hub.remoteSiteDialog())),
      boardCalibration_(std::make_unique<BoardCalibrationView>(hub.boardCalibration().window)),
      trace_(std::make_unique<TraceWindowView>(hub.trace().window())) {
    const QIcon icon = hubIcon();
    antenna_->setWindowIcon(icon);
    main_->setWindowIcon(icon);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        // tray_ stays null where no tray exists, and syncTray returns early on that.
        tray_ = std::make_unique<QSystemTrayIcon>(icon);
        QObject::connect(tray_.get(), &QSystemTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             // A single click fires onLeftButton and a double click fires
                             // onRestore; any other reason fires nothing. The views are synced
                             // either way, so whatever a handler changed shows at once.
                             TrayIcon& model = hub_.trayIcon();
                             if (reason == QSystemTrayIcon::Trigger) {
                                 fireEvent(model.onLeftButton);
                             } else if (reason == QSystemTrayIcon::DoubleClick) {
                                 fireEvent(model.onRestore);
                             }
                             sync();
                         });
    } else {
        // Without a tray the hidden settings window would be out of reach.
        hub.antennaWindow().mnuGeneralSetup.visible = true;
    }
    viewSync_.add([this] { sync(); });
    // The antenna window is down on screen before a box can appear under it.
    hub.boxes().beforeBox = [this] { sync(); };
}

HubViews::~HubViews() {
    // The hook captures this, so clearing it keeps the boxes from calling into a destroyed
    // HubViews.
    hub_.boxes().beforeBox = {};
}

void HubViews::sync() {
    // A link that went or came back shows at once, with no timer of its own.
    hub_.controllerLink().showReach();
    antenna_->sync();
    main_->sync();
    rotorSetup_->sync();
    memory_->sync();
    antennaSetup_->sync();
    digital_->sync();
    virtualPort_->sync();
    ipSetup_->sync();
    n1mm_->sync();
    dxlog_->sync();
    winTest_->sync();
    winTestAntenna_->sync();
    winTestMonitor_->sync();
    remoteSites_->sync();
    boardCalibration_->sync();
    trace_->sync();
    // The tray comes after every window, so it reflects any model change the view syncs above left
    // behind.
    syncTray();
}

void HubViews::syncTray() {
    if (!tray_) return;
    const TrayIcon& model = hub_.trayIcon();
    // Each property is compared first, so the tray is touched only when the model's tip or inTray
    // differs from what is shown.
    if (tray_->toolTip() != qs(model.tip)) tray_->setToolTip(qs(model.tip));
    if (tray_->isVisible() != model.inTray) tray_->setVisible(model.inTray);
}

}  // namespace kolt
