/*
 * Declares the views for the hub's setup and option dialogs, each built from a model object passed
 * by reference. Most derive from FormDialog and add nothing beyond a constructor taking that
 * model. Two carry more. WinTestMonitorView keeps a text box and a LogBoxMirror, the same pairing
 * the main window uses to carry model text into a QPlainTextEdit. DigitalAzimuthView is a plain
 * QWidget with its own FormBinder, a progress bar and close and move handlers. HubViews owns one
 * of each and calls their sync methods from its own.
 */
#pragma once

#include <QDialog>
#include <QWidget>

#include "hub/emulation/VirtualPortDialog.h"
#include "hub/forms/AntennaWindow.h"
#include "hub/forms/IpSetupDialog.h"
#include "hub/forms/RotorSetup.h"
#include "hub/loggers/LoggerDialogs.h"
#include "hub/loggers/WinTestForms.h"
#include "hub/network/RemoteSiteDialog.h"
#include "hub/ui/AntennaSelection.h"
#include "hub/ui/Memories.h"
#include "widgets/FormBinder.h"
#include "widgets/FormDialog.h"
#include "widgets/ViewHelpers.h"

class QLabel;
// Only pointers to these types appear below, so declarations are enough and the Qt headers stay
// out of every file that includes this one.
class QPlainTextEdit;
class QProgressBar;

namespace kolt {

class RotorSetupView : public FormDialog {
  public:
    explicit RotorSetupView(RotorSetup& model);
};

class MemoryDialogView : public FormDialog {
  public:
    explicit MemoryDialogView(MemoryDialog& model);
};

class AntennaSetupView : public FormDialog {
  public:
    explicit AntennaSetupView(AntennaSetupDialog& model);
};

// "Virtual Port and Emulation Setup": fixed in size, as laid out.
class VirtualPortDialogView : public FormDialog {
  public:
    explicit VirtualPortDialogView(VirtualPortDialog& model);
};

class IpSetupView : public FormDialog {
  public:
    explicit IpSetupView(IpSetupDialog& model);
};

class N1mmOptionsView : public FormDialog {
  public:
    explicit N1mmOptionsView(N1mmDialog& model);
};

class DxlogOptionsView : public FormDialog {
  public:
    explicit DxlogOptionsView(DxlogDialog& model);
};

class WinTestOptionsView : public FormDialog {
  public:
    explicit WinTestOptionsView(WinTestDialog& model);
};

class WinTestAntennaView : public FormDialog {
  public:
    explicit WinTestAntennaView(WinTestAntennaDialog& model);
};

// "WtCommunicator Module": the WinTest traffic, its buttons and boxes.
class WinTestMonitorView : public FormDialog {
  public:
    explicit WinTestMonitorView(WinTestMonitor& model);
    void sync();

  private:
    // Held by reference, so the model must outlive this view.
    WinTestMonitor& model_;
    QPlainTextEdit* box_;
    LogBoxMirror mirror_;
};

class RemoteSiteSetupView : public FormDialog {
  public:
    explicit RemoteSiteSetupView(RemoteSiteDialog& model);
};

// The azimuth in large digits, in a small window of its own.
class DigitalAzimuthView : public QWidget {
  public:
    explicit DigitalAzimuthView(DigitalAzimuthWindow& model);
    void sync();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    // Held by reference, so the model must outlive this window.
    DigitalAzimuthWindow& model_;
    FormBinder binder_;
    QProgressBar* progress_;
    bool syncing_ = false;
    bool filled_ = false;
};

}  // namespace kolt
