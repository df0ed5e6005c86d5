#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "common/FormControls.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QWidget;

namespace kolt {

// Ties widgets to their control models: the widgets' signals call the
// models' handlers, and sync() copies every model into its widget.
class FormBinder {
  public:
    // With placed, the widget takes the control's rectangle (twips) too.
    void button(QPushButton* widget, Button& model, bool placed = false);
    void text(QLineEdit* widget, TextBox& model, bool placed = false);
    void list(QComboBox* widget, ListControl& model);
    void list(QListWidget* widget, ListControl& model);
    void check(QCheckBox* widget, CheckBox& model);
    void label(QLabel* widget, Label& model);
    void control(QWidget* widget, const Control& model, bool placed = false);
    void action(QAction* action, MenuItem& model);
    // A menu separator follows only the visibility of its item: the item's
    // caption "-" is what makes it a separator, no text to show.
    void separator(QAction* action, const MenuItem& model);

    // New widgets bound to their models, for forms laid out by Qt's layouts.
    QPushButton* newButton(Button& model);
    QLineEdit* newText(TextBox& model);
    QComboBox* newList(ListControl& model, bool editable);
    // An editable list whose text is committed by choosing an item, Enter or
    // leaving it.
    QComboBox* newCombo(ComboBox& model);
    QSlider* newSlider(Slider& model);
    QProgressBar* newProgressBar(ProgressBar& model);
    QCheckBox* newCheck(CheckBox& model);
    // A check box of a one-of-several choice, drawn as a radio button: the
    // model's clicks and values decide, as for its check box.
    QRadioButton* newRadio(CheckBox& model);
    QLabel* newLabel(Label& model);
    // A frame whose caption and enabled state follow a label model.
    QGroupBox* newFrame(Label& model);
    // A small round-cornered patch in the lamp's colour.
    QLabel* newLamp(Lamp& model);

    // Anything else a view keeps in step with its models at each sync.
    void onSync(std::function<void()> sync) { syncs_.push_back(std::move(sync)); }

    void sync();

  private:
    std::vector<std::function<void()>> syncs_;
};

// The control's visibility, enabled state and, when placed, its rectangle.
void syncControl(QWidget& widget, const Control& model, bool placed);

}  // namespace kolt
