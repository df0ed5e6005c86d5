/*
 * Declares HubViews, which owns one view per hub window plus an optional tray icon, all tied to a
 * single HubApplication held by reference. Construction builds them, and sync pushes model state
 * to each. The accessors hand out the views for callers that need a particular window. Copying is
 * deleted because the object registers callbacks that capture its own address.
 */
#pragma once

#include <QObject>
#include <memory>

#include "hub/app/HubApplication.h"
#include "hub/views/AntennaWindowView.h"
#include "hub/views/BoardCalibrationView.h"
#include "hub/views/DialogViews.h"
#include "hub/views/MainWindowView.h"
#include "hub/views/TraceWindowView.h"
#include "widgets/ViewSync.h"

class QSystemTrayIcon;

namespace kolt {

// Every window of the hub on screen, and the tray icon, kept up to date
// with their models whenever the event loop is about to wait.
class HubViews {
  public:
    explicit HubViews(HubApplication& hub);
    ~HubViews();
    HubViews(const HubViews&) = delete;
    HubViews& operator=(const HubViews&) = delete;

    void sync();

    AntennaWindowView& antenna() { return *antenna_; }
    MainWindowView& main() { return *main_; }
    RotorSetupView& rotorSetup() { return *rotorSetup_; }
    MemoryDialogView& memoryDialog() { return *memory_; }
    AntennaSetupView& antennaSetup() { return *antennaSetup_; }
    DigitalAzimuthView& digitalAzimuth() { return *digital_; }
    VirtualPortDialogView& virtualPortDialog() { return *virtualPort_; }
    IpSetupView& ipSetup() { return *ipSetup_; }
    N1mmOptionsView& n1mmOptions() { return *n1mm_; }
    DxlogOptionsView& dxlogOptions() { return *dxlog_; }
    RemoteSiteSetupView& remoteSiteSetup() { return *remoteSites_; }
    BoardCalibrationView& boardCalibration() { return *boardCalibration_; }
    TraceWindowView& trace() { return *trace_; }

  private:
    void syncTray();

    // Not owned; it must outlive this object.
    HubApplication& hub_;
    std::unique_ptr<AntennaWindowView> antenna_;
    std::unique_ptr<MainWindowView> main_;
    std::unique_ptr<RotorSetupView> rotorSetup_;
    std::unique_ptr<MemoryDialogView> memory_;
    std::unique_ptr<AntennaSetupView> antennaSetup_;
    std::unique_ptr<DigitalAzimuthView> digital_;
    std::unique_ptr<VirtualPortDialogView> virtualPort_;
    std::unique_ptr<IpSetupView> ipSetup_;
    std::unique_ptr<N1mmOptionsView> n1mm_;
    std::unique_ptr<DxlogOptionsView> dxlog_;
    std::unique_ptr<WinTestOptionsView> winTest_;
    std::unique_ptr<WinTestAntennaView> winTestAntenna_;
    std::unique_ptr<WinTestMonitorView> winTestMonitor_;
    std::unique_ptr<RemoteSiteSetupView> remoteSites_;
    std::unique_ptr<BoardCalibrationView> boardCalibration_;
    std::unique_ptr<TraceWindowView> trace_;
    // Null when the system offers no tray.
    std::unique_ptr<QSystemTrayIcon> tray_;
    // Declared last, so it is destroyed first, before the views its callback syncs.
    ViewSync viewSync_;
};

}  // namespace kolt
