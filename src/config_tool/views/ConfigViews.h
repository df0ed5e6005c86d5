/*
 * Declares the Qt views of the configuration tool. There is one main setup window built on
 * FormWindow<QMainWindow> and six dialogs built on FormDialog, and each view is built from a
 * reference to its model. ConfigViews owns one of each view through unique_ptr, together with a
 * ViewSync, and sync() is its single entry point for bringing them up to date.
 */
#pragma once

#include <QMainWindow>
#include <memory>

#include "config_tool/ConfigTool.h"
#include "widgets/FormBinder.h"
#include "widgets/FormDialog.h"
#include "widgets/ViewSync.h"

class QLabel;
class QToolButton;

namespace kolt {

// "KOLT-USB Setup" on screen.
class SetupWindowView : public FormWindow<QMainWindow> {
  public:
    // The model is bound by reference, so it must outlive this window.
    explicit SetupWindowView(SetupWindow& model);

  private:
    // Builds the parameter area and returns it as a widget for the window to hold.
    QWidget* buildParameters();
    SetupWindow& model_;
    // Null until a constructor or builder gives it a button.
    QToolButton* picture_ = nullptr;
};

// "Loading Data ...".
class ProgressView : public FormDialog {
  public:
    explicit ProgressView(ProgressWindow& model);
};

// "Com Port properties".
class PortPropertiesView : public FormDialog {
  public:
    explicit PortPropertiesView(PortProperties& model);
};

// "Offset Adjustment".
class OffsetsView : public FormDialog {
  public:
    explicit OffsetsView(OffsetsWindow& model);
};

// "Advanced Setup".
class AdvancedView : public FormDialog {
  public:
    explicit AdvancedView(AdvancedWindow& model);
};

// "Password".
class PasswordView : public FormDialog {
  public:
    explicit PasswordView(PasswordDialog& model);
};

// "KOLT-USB Multi-Turn Pot calculator".
class CalculatorView : public FormDialog {
  public:
    explicit CalculatorView(PotCalculator& model);
};

// Every window of the tool, kept in step with its model.
class ConfigViews {
  public:
    // Builds every view from the matching model in the tool; the tool must outlive the views.
    explicit ConfigViews(ConfigTool& tool);
    ~ConfigViews();
    void sync();
    // Dereferences setup_ unchecked, so it relies on the constructor having created the window.
    SetupWindowView& setupWindow() { return *setup_; }

  private:
    std::unique_ptr<SetupWindowView> setup_;
    std::unique_ptr<ProgressView> progress_;
    std::unique_ptr<PortPropertiesView> properties_;
    std::unique_ptr<OffsetsView> offsets_;
    std::unique_ptr<AdvancedView> advanced_;
    std::unique_ptr<PasswordView> password_;
    std::unique_ptr<CalculatorView> calculator_;
    // Declared after the views, so it is destroyed before any of them.
    ViewSync viewSync_;
};

}  // namespace kolt
