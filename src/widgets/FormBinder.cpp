/*
 * Binds Qt widgets to model objects. Each binder method connects widget signals to model calls
 * such as click, choose or type, and adds a closure to syncs_. Each closure copies the model's
 * state into its widget. sync runs every closure in the order they were bound. Closures compare
 * before setting and block signals while they write, so pushing model state does not come back as
 * user input. The closures hold references to the models, so each model has to outlive its
 * widget's bindings.
 */
#include "widgets/FormBinder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

#include "widgets/ViewHelpers.h"

namespace kolt {

namespace {

QString colourStyle(const std::optional<Rgb>& c) {
    if (!c) return {};
    return QStringLiteral("background-color: rgb(%1, %2, %3);").arg(c->r).arg(c->g).arg(c->b);
}

// Colours a button or a list through its palette. A style sheet would have
// the style paint the widget, and cache that painting, anew at every
// repaint: memory grew with each paint of a busy-coloured button. The text
// stays dark, also while the widget is disabled, so it is readable on the
// colour.
void setColour(QWidget& w, const std::optional<Rgb>& c) {
    // A default palette with no colour puts back the widget's normal look.
    QPalette p;
    if (c) {
        const QColor back(c->r, c->g, c->b);
        p.setColor(QPalette::Button, back);
        p.setColor(QPalette::Base, back);
        p.setColor(QPalette::ButtonText, Qt::black);
        p.setColor(QPalette::Text, Qt::black);
    }
    w.setPalette(p);
}

QStringList itemsOf(const ListControl& m) {
    QStringList out;
    for (const std::string& s : m.items)
        out << qs(s);
    return out;
}

// Calls a handler when the widget gets the keyboard focus.
class FocusWatch : public QObject {
  public:
    FocusWatch(QObject* parent, std::function<void()> onFocus)
        : QObject(parent), onFocus_(std::move(onFocus)) {}
    // The event is always passed on, so the widget still gets its focus.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) onFocus_();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> onFocus_;
};

// A closed drop-down whose arrow keys and wheel move only the highlight
// (Qt's own would choose each item passed); Enter chooses it.
class HighlightWatch : public QObject {
  public:
    HighlightWatch(QComboBox* list, ListControl& model) : QObject(list), list_(list), m_(model) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The wheel is swallowed so scrolling over the closed list changes nothing.
        if (event->type() == QEvent::Wheel) return true;
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const int last = list_->count() - 1;
        int to = -1;
        switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Left:
                to = std::max(0, list_->currentIndex() - 1);
                break;
            case Qt::Key_Down:
            case Qt::Key_Right:
                to = std::min(last, list_->currentIndex() + 1);
                break;
            case Qt::Key_Home:
            case Qt::Key_PageUp:
                to = 0;
                break;
            case Qt::Key_End:
            case Qt::Key_PageDown:
                to = last;
                break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Enter picks the highlighted item and consumes the key.
                m_.choose(list_->currentIndex());
                return true;
            default:
                return QObject::eventFilter(watched, event);
        }
        // Alt+Down opens the list as ever.
        if (key->modifiers() & Qt::AltModifier) return QObject::eventFilter(watched, event);
        // The index changes with signals blocked, so the model sees a highlight and not a choice.
        if (to >= 0) {
            const QSignalBlocker block(list_);
            list_->setCurrentIndex(to);
            m_.highlight(to);
        }
        return true;
    }

  private:
    QComboBox* list_;
    ListControl& m_;
};

}  // namespace

void syncControl(QWidget& w, const Control& m, bool placed) {
    if (placed) {
        // Placed controls take their geometry from the model's rect. The others are laid out
        // elsewhere, and their geometry is not touched here.
        const QRect r(toPixels(m.rect.left), toPixels(m.rect.top), toPixels(m.rect.width),
                      toPixels(m.rect.height));
        if (w.geometry() != r) w.setGeometry(r);
    }
    if (w.isEnabled() != m.enabled) w.setEnabled(m.enabled);
    // Most controls have none: nothing is converted for them.
    if (!m.toolTip.empty() || !w.toolTip().isEmpty()) {
        const QString tip = QString::fromStdString(m.toolTip);
        if (w.toolTip() != tip) w.setToolTip(tip);
    }
    // A child of a hidden window reports itself hidden; compare what was asked.
    if (w.isHidden() == m.visible) w.setVisible(m.visible);
}

void FormBinder::button(QPushButton* w, Button& m, bool placed) {
    QObject::connect(w, &QPushButton::clicked, w, [&m] { m.click(); });
    // shown remembers the colour last applied, so the palette is set only when the model's colour
    // changes.
    syncs_.push_back([w, &m, placed, shown = std::optional<Rgb>()]() mutable {
        syncControl(*w, m, placed);
        if (w->text() != qs(m.caption)) w->setText(qs(m.caption));
        if (m.backColour != shown) setColour(*w, shown = m.backColour);
    });
}

void FormBinder::text(QLineEdit* w, TextBox& m, bool placed) {
    // textEdited fires only on user typing, not on setText, so sync does not echo back through it.
    QObject::connect(w, &QLineEdit::textEdited, w,
                     [&m](const QString& t) { m.type(t.toStdString()); });
    QObject::connect(w, &QLineEdit::returnPressed, w, [w, &m] {
        m.text = w->text().toStdString();
        m.pressEnter();
    });
    syncs_.push_back([w, &m, placed] {
        syncControl(*w, m, placed);
        // A maxLength of 0 means no limit. It becomes 32767, Qt's default maximum.
        const int max = m.maxLength > 0 ? static_cast<int>(m.maxLength) : 32767;
        if (w->maxLength() != max) w->setMaxLength(max);
        if (w->text() != qs(m.text)) {
            // Blocked so setText does not fire signals while the model's text is written in.
            const QSignalBlocker block(w);
            w->setText(qs(m.text));
        }
        const QString style = m.backColour ? QStringLiteral("background-color: rgb(%1, %2, %3);")
                                                 .arg(m.backColour->r)
                                                 .arg(m.backColour->g)
                                                 .arg(m.backColour->b)
                                           : QString();
        if (w->styleSheet() != style) w->setStyleSheet(style);
    });
}

void FormBinder::list(QComboBox* w, ListControl& m) {
    QObject::connect(w, &QComboBox::activated, w, [&m](int i) { m.choose(i); });
    if (w->isEditable()) {
        QObject::connect(w, &QComboBox::editTextChanged, w,
                         [&m](const QString& t) { m.text = t.toStdString(); });
    }
    w->installEventFilter(new FocusWatch(w, [&m] { m.focus(); }));
    if (m.arrowsHighlight) w->installEventFilter(new HighlightWatch(w, m));
    syncs_.push_back([w, &m, colour = std::optional<Rgb>()]() mutable {
        syncControl(*w, m, false);
        const QSignalBlocker block(w);
        const QStringList items = itemsOf(m);
        QStringList shown;
        for (int i = 0; i < w->count(); ++i)
            shown << w->itemText(i);
        // The items are rebuilt only when they differ, because clearing resets the current index
        // and the edit text.
        if (shown != items) {
            w->clear();
            w->addItems(items);
        }
        if (w->currentIndex() != m.listIndex) w->setCurrentIndex(m.listIndex);
        if (w->isEditable() && w->currentText() != qs(m.text)) w->setEditText(qs(m.text));
        if (m.backColour != colour) setColour(*w, colour = m.backColour);
    });
}

void FormBinder::list(QListWidget* w, ListControl& m) {
    // currentRowChanged also fires on programmatic changes, so the sync closure blocks signals.
    QObject::connect(w, &QListWidget::currentRowChanged, w, [&m](int i) { m.choose(i); });
    syncs_.push_back([w, &m] {
        syncControl(*w, m, false);
        const QSignalBlocker block(w);
        const QStringList items = itemsOf(m);
        QStringList shown;
        for (int i = 0; i < w->count(); ++i)
            shown << w->item(i)->text();
        if (shown != items) {
            w->clear();
            w->addItems(items);
        }
        if (w->currentRow() != m.listIndex) w->setCurrentRow(m.listIndex);
    });
}

void FormBinder::check(QCheckBox* w, CheckBox& m) {
    QObject::connect(w, &QCheckBox::clicked, w, [&m] { m.click(); });
    syncs_.push_back([w, &m] {
        syncControl(*w, m, false);
        if (w->text() != qs(m.caption)) w->setText(qs(m.caption));
        if (w->isChecked() != m.value) {
            const QSignalBlocker block(w);
            w->setChecked(m.value);
        }
    });
}

void FormBinder::label(QLabel* w, Label& m) {
    syncs_.push_back([w, &m] {
        syncControl(*w, m, false);
        if (w->text() != qs(m.caption)) w->setText(qs(m.caption));
        QString style;
        if (m.foreColour)
            style += QStringLiteral("color: rgb(%1, %2, %3);")
                         .arg(m.foreColour->r)
                         .arg(m.foreColour->g)
                         .arg(m.foreColour->b);
        if (m.backColour)
            style += QStringLiteral("background-color: rgb(%1, %2, %3);")
                         .arg(m.backColour->r)
                         .arg(m.backColour->g)
                         .arg(m.backColour->b);
        if (m.bold) style += QStringLiteral("font-weight: bold;");
        if (w->styleSheet() != style) w->setStyleSheet(style);
    });
}

void FormBinder::control(QWidget* w, const Control& m, bool placed) {
    syncs_.push_back([w, &m, placed] { syncControl(*w, m, placed); });
}

void FormBinder::action(QAction* a, MenuItem& m) {
    a->setCheckable(m.checkable);
    QObject::connect(a, &QAction::triggered, a, [&m] { m.click(); });
    syncs_.push_back([a, &m, shortcut = std::optional<std::string>()]() mutable {
        // The shortcut cache lives in this closure and is passed to syncAction on every sync.
        syncAction(*a, m, &shortcut);
    });
}

void FormBinder::separator(QAction* a, const MenuItem& m) {
    syncs_.push_back([a, &m] {
        if (a->isVisible() != m.visible) a->setVisible(m.visible);
    });
}

QPushButton* FormBinder::newButton(Button& model) {
    auto* w = new QPushButton;
    button(w, model);
    return w;
}

QLineEdit* FormBinder::newText(TextBox& model) {
    auto* w = new QLineEdit;
    text(w, model);
    return w;
}

QComboBox* FormBinder::newList(ListControl& model, bool editable) {
    auto* w = new QComboBox;
    w->setEditable(editable);
    list(w, model);
    return w;
}

QComboBox* FormBinder::newCombo(ComboBox& model) {
    QComboBox* box = newList(model, true);
    box->setMinimumContentsLength(5);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The typed text of an editable combo is committed when editing finishes, either by Enter or
    // by losing focus.
    QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, box,
                     [box, &model] { model.commit(box->currentText().toStdString()); });
    return box;
}

QSlider* FormBinder::newSlider(Slider& model) {
    auto* slider = new QSlider(Qt::Horizontal);
    auto moved = [slider, &model] {
        // While the thumb is dragged, each value change is ignored. The release sends the final
        // value once.
        if (!slider->isSliderDown()) model.move(slider->value());
    };
    QObject::connect(slider, &QSlider::valueChanged, slider, moved);
    QObject::connect(slider, &QSlider::sliderReleased, slider, moved);
    onSync([slider, &model] {
        syncControl(*slider, model, false);
        if (slider->toolTip() != qs(model.toolTip)) slider->setToolTip(qs(model.toolTip));
        // The model is not pushed back while the user drags, so the thumb does not jump under the
        // mouse.
        if (slider->isSliderDown()) return;
        const QSignalBlocker block(slider);
        slider->setRange(model.minimum, model.maximum);
        slider->setValue(model.value);
    });
    return slider;
}

QProgressBar* FormBinder::newProgressBar(ProgressBar& model) {
    auto* bar = new QProgressBar;
    bar->setTextVisible(false);
    onSync([bar, &model] {
        syncControl(*bar, model, false);
        bar->setRange(model.minimum, model.maximum);
        bar->setValue(model.value);
    });
    return bar;
}

QCheckBox* FormBinder::newCheck(CheckBox& model) {
    auto* w = new QCheckBox;
    check(w, model);
    return w;
}

QRadioButton* FormBinder::newRadio(CheckBox& m) {
    auto* w = new QRadioButton;
    // The model keeps the choice one of several, not the widget.
    w->setAutoExclusive(false);
    QObject::connect(w, &QRadioButton::clicked, w, [&m] { m.click(); });
    syncs_.push_back([w, &m] {
        syncControl(*w, m, false);
        if (w->text() != qs(m.caption)) w->setText(qs(m.caption));
        if (w->isChecked() != m.value) {
            const QSignalBlocker block(w);
            w->setChecked(m.value);
        }
    });
    return w;
}

QLabel* FormBinder::newLabel(Label& model) {
    auto* w = new QLabel;
    label(w, model);
    return w;
}

QGroupBox* FormBinder::newFrame(Label& m) {
    auto* w = new QGroupBox;
    syncs_.push_back([w, &m] {
        syncControl(*w, m, false);
        if (w->title() != qs(m.caption)) w->setTitle(qs(m.caption));
    });
    return w;
}

QLabel* FormBinder::newLamp(Lamp& m) {
    auto* w = new QLabel;
    w->setFixedSize(14, 14);
    syncs_.push_back([w, &m] {
        syncControl(*w, m, false);
        // A radius of half the 14-pixel size draws the lamp as a circle. Without a colour, only
        // the radius is set.
        const QString style = colourStyle(m.colour) + QStringLiteral("border-radius: 7px;");
        if (w->styleSheet() != style) w->setStyleSheet(style);
    });
    return w;
}

void FormBinder::sync() {
    // Closures run in the order they were bound.
    for (auto& s : syncs_)
        s();
}

}  // namespace kolt
