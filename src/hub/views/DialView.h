#pragma once

#include <QPainterPath>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "hub/forms/Dial.h"

namespace kolt {

// A dial on screen: paints its model, scaled to the widget, and turns mouse
// presses, keys and the wheel into the model's events.
class DialView : public QWidget {
  public:
    explicit DialView(Dial& model, QWidget* parent = nullptr);

    void sync();

    // The value under a point of the widget, on the dial's scale.
    double valueAt(QPointF point) const;
    // The widget point at a value and a fraction of the face's radius.
    QPointF pointAt(double value, double radius) const;
    // Where the scale's numbers and the captions are drawn at the present
    // size: a caption shrinks until it is clear of every number.
    std::vector<QRectF> numberBoxes() const;
    std::vector<QRectF> captionBoxes() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Focused, the arrow keys step 5 degrees (Page Up and Down 15), and so
    // does each notch of the wheel.
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    struct Face {
        QPointF centre;
        double radius = 0;  // of the face, inside bevel and border
        double side = 0;    // the size the attributes scale with
        bool half = false;  // a scale of half a turn or less: a half disc
        double skirt = 0;   // below a half disc's centre, for the caption
        QRectF bounds;      // the face and its rim; captions are placed in it
    };
    Face face() const;
    // The face's shape, grown outwards by a number of pixels.
    QPainterPath outline(const Face& f, double grow) const;
    void paintBackground(QPainter& p, const Face& f) const;
    void paintSectors(QPainter& p, const Face& f) const;
    void paintTics(QPainter& p, const Face& f) const;
    void paintCaptions(QPainter& p, const Face& f) const;
    // A number of the scale: its text, where its middle is, how it turns,
    // and the box it covers in the widget.
    struct Number {
        QString text;
        QPointF at;
        double rotation = 0;
        QFont font;
        QColor colour;
        QRectF box;
    };
    std::vector<Number> numbers(const Face& f) const;
    // A caption's font and box, shrunk until clear of the numbers.
    struct Placed {
        QFont font;
        QRectF box;
    };
    Placed place(const DialCaption& c, const Face& f, const std::vector<Number>& numbers) const;
    void paintNeedles(QPainter& p, const Face& f) const;
    QFont fontFor(int id, double side) const;

    // What does not move with the needles is painted once into two layers:
    // the face under the sectors, and the tics, labels and captions over them.
    struct Layers {
        DialAppearance look;
        Rgb connection;
        QSize size;
        qreal ratio = 1;
        QPixmap face;
        QPixmap marks;
    };
    void prepareLayers(const Face& f);

    // What the last repaint asked for showed; a sync repaints only when the
    // model differs from it, so an idle hub does not paint at all.
    struct Shown {
        DialAppearance look;
        std::array<double, 3> needle{};
        int needleCount = 0;
        bool targetShown = false;
        Rgb connection;
        bool live = true;
        bool matches(const Dial& d) const {
            return needle == d.needle && needleCount == d.needleCount && live == d.live &&
                   targetShown == d.targetShown && connection == d.connectionColour &&
                   look == d.appearance;
        }
    };

    Dial& model_;
    std::optional<Shown> shown_;
    std::string picturePath_;
    QPixmap picture_;
    int wheel_ = 0;
    Layers layers_;
};

}  // namespace kolt
