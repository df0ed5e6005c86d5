#pragma once

#include <QWidget>
#include <initializer_list>

#include "hub/forms/MainWindow.h"
#include "widgets/FormBinder.h"
#include "widgets/ViewHelpers.h"

class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace kolt {

// The settings window ("KOLT-Virtual COM") on screen: its tabs, the preset
// boxes through which the hub is pointed, and the monitor box.
class MainWindowView : public QWidget {
  public:
    explicit MainWindowView(MainWindow& model);

    void sync();

    QTabWidget* tabs() const { return tabs_; }
    QLineEdit* azimuthPresetBox() const { return presetAz_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* rotorTab();
    QWidget* virtualPortTab();
    QWidget* emulationTab();
    QWidget* ipTab();
    QWidget* loggersTab();
    QLayout* saveRow();
    QLayout* presetRows();

    MainWindow& model_;
    FormBinder binder_;
    QTabWidget* tabs_;
    QLineEdit* presetAz_ = nullptr;
    QPlainTextEdit* monitor_;
    LogBoxMirror mirror_;
    bool centred_ = false;
    bool filled_ = false;  // the widgets have had their models once
};

// A list or a box as wide as a number of characters, not as the window.
QComboBox* fitted(QComboBox* list, int characters);
QLineEdit* fitted(QLineEdit* box, int characters);
// Widgets side by side from the left.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets);

// The model list and the two port rows (caption, list, "open" button) that the
// rotor tab and the rotor setup dialog both have.
struct PortRow {
    Label& caption;
    ListControl& list;
    Button& open;
    Label* device = nullptr;  // beside the button: the device the port names
    // In the azimuth row: the board-axes list, shown instead of the ports.
    QWidget* alternative = nullptr;
};
void addModelAndPortRows(FormBinder& binder, QFormLayout& form, ListControl& model,
                         const PortRow& azimuth, const PortRow& elevation);

// The virtual port's line as the "Virtual COM" tab and the Virtual Port
// dialog both show it: status, baud rate, data bits, parity, stop bits and
// the five signal lamps.
QWidget* newLinePanel(FormBinder& binder, VirtualLinePanel& panel);

// The virtual port's name box with "Create", "Delete" and "Reset".
QHBoxLayout* newPortRow(FormBinder& binder, ListControl& name, Button& create, Button& remove,
                        Button& reset);

}  // namespace kolt
