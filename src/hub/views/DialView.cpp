/*
 * Draws a Dial model as a round or half-round gauge and turns keys, the wheel and mouse clicks
 * into calls to the model's step, pressButton and clickAt. sync() copies visibility, enabled state
 * and the picture, and repaints only when a snapshot of the drawn values differs. Painting stacks
 * two cached pixmaps, a face layer (background) and a marks layer (tics, numbers, captions), with
 * sectors drawn live between them and needles on top. The layers are rebuilt only when size, pixel
 * ratio, connection colour or appearance change, sector offsets aside. face() derives all geometry
 * from the widget size, and numbers() serves both tic painting and caption placement.
 */
#include "hub/views/DialView.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "widgets/ViewHelpers.h"

namespace kolt {

namespace {

QColor colour(const Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

// Sizes in the appearance are for a dial of this many pixels across.
constexpr double kReferenceSide = 300.0;
// Font sizes in the appearance are for a dial of this many pixels across, twice the reference used
// for other sizes.
constexpr double kFontReferenceSide = 600.0;
constexpr int kMaxTicsPerGroup = 720;

double radians(double degreesClockwiseFromTop) {
    return degreesClockwiseFromTop * std::numbers::pi / 180.0;
}

// How many values a group of tics marks: none for a group that marks nothing.
int ticCount(const DialTicGroup& t) {
    // A zero or negative step, or a reversed range, gives no tics. Otherwise both ends count: 0 to
    // 360 by 30 gives 12 + 1 = 13. The 1e-9 keeps a quotient such as 0.3/0.1, which comes out just
    // under 3, from losing a tic, and the cap bounds the work per group.
    if (t.delta <= 0 || t.stopValue < t.startValue) return 0;
    return std::min(kMaxTicsPerGroup,
                    static_cast<int>((t.stopValue - t.startValue) / t.delta + 1e-9) + 1);
}

// The way from the centre to a value shown on the scale.
QPointF directionOf(const DialScale& scale, double shown) {
    // Angles run clockwise from twelve o'clock, so (sin a, -cos a) points up at 0 and right at 90
    // in Qt's downward y.
    const double a = radians(scale.angleOf(shown));
    return {std::sin(a), -std::cos(a)};
}

QString valueText(double v) {
    // Labels show the value rounded to the nearest whole number: 359.6 shows as 360.
    return QString::number(static_cast<long long>(std::lround(v)));
}

}  // namespace

DialView::DialView(Dial& model, QWidget* parent) : QWidget(parent), model_(model) {
    // Every paint covers every pixel, because the face layer opens with a full fill of the
    // background colour, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(40, 40);
    setCursor(Qt::CrossCursor);
    // The dial must be able to take keyboard focus by tab or click, because keys and the wheel act
    // only on a focused dial.
    setFocusPolicy(Qt::StrongFocus);
}

void DialView::sync() {
    // A child of a hidden window reports itself hidden; compare what was asked.
    if (isHidden() == model_.visible) setVisible(model_.visible);
    if (isEnabled() != model_.enabled) setEnabled(model_.enabled);
    if (model_.appearance.picture != picturePath_) {
        picturePath_ = model_.appearance.picture;
        // The picture is reloaded only when its path changes. An empty path gives a null pixmap,
        // which the background painting skips.
        picture_ = picturePath_.empty() ? QPixmap() : QPixmap(qs(picturePath_));
    }
    // The snapshot starts empty, so the first sync always repaints.
    if (shown_ && shown_->matches(model_)) return;
    shown_ = Shown{model_.appearance,  model_.needle,           model_.needleCount,
                   model_.targetShown, model_.connectionColour, model_.live};
    update();
}

DialView::Face DialView::face() const {
    Face f;
    const DialScale& scale = model_.appearance.scale;
    // A half face is used when the sweep is at most 180 degrees starting at -90, i.e. at nine
    // o'clock.
    f.half = scale.sweepAngle <= 180.0 && scale.startAngle == -90.0;
    const DialBackground& b = model_.appearance.background;
    const double w = width();
    const double h = height();
    constexpr double kSkirt = 0.35;
    // A half face needs height for the radius plus a skirt of 0.35 radius. In a 400x200 widget the
    // side is min(400, 400/1.35) ≈ 296.3. With bevel width 2 and border width 1 the rim is 9 ×
    // 296.3/300 ≈ 8.9, leaving a radius of about 139.3.
    f.side = f.half ? std::min(w, 2.0 * h / (1.0 + kSkirt)) : std::min(w, h);
    const double rim = (b.bevelWidth * 2 + b.borderWidth + 4) * f.side / kReferenceSide;
    f.radius = std::max(1.0, f.side / 2.0 - rim);
    if (f.half) {
        f.skirt = kSkirt * f.radius;
        const double used = f.radius + f.skirt;
        // The radius and skirt are centred vertically: in that example used ≈ 188.0, so the centre
        // sits at y = 6.0 + 139.3 ≈ 145.3.
        f.centre = QPointF(w / 2.0, (h - used) / 2.0 + f.radius);
        f.bounds =
            QRectF(w / 2.0 - f.side / 2.0, f.centre.y() - f.radius - rim, f.side, used + 2 * rim);
    } else {
        f.centre = QPointF(w / 2.0, h / 2.0);
        f.bounds = QRectF(f.centre - QPointF(f.side / 2, f.side / 2), QSizeF(f.side, f.side));
    }
    return f;
}

// grow widens the outline for rings outside the face. A half face is the upper semicircle over a
// skirt whose bottom corners are rounded by 60% of the smaller of the skirt and the radius.
QPainterPath DialView::outline(const Face& f, double grow) const {
    QPainterPath path;
    const double r = f.radius + grow;
    if (!f.half) {
        path.addEllipse(f.centre, r, r);
        return path;
    }
    const double x = f.centre.x();
    const double y = f.centre.y();
    const double bottom = y + f.skirt + grow;
    const double corner = std::min(f.skirt, r) * 0.6;
    path.moveTo(x - r, y);
    // In Qt a negative sweep turns clockwise, so the arc goes from nine o'clock over the top to
    // three o'clock.
    path.arcTo(QRectF(x - r, y - r, 2 * r, 2 * r), 180, -180);
    path.lineTo(x + r, bottom - corner);
    path.quadTo(x + r, bottom, x + r - corner, bottom);
    path.lineTo(x - r + corner, bottom);
    path.quadTo(x - r, bottom, x - r, bottom - corner);
    path.closeSubpath();
    return path;
}

// The radius is a fraction of the face radius: 1.0 lands on the face's edge.
QPointF DialView::pointAt(double value, double radius) const {
    const Face f = face();
    const double a = radians(model_.appearance.scale.angleOf(value));
    return f.centre + QPointF(std::sin(a), -std::cos(a)) * (radius * f.radius);
}

double DialView::valueAt(QPointF point) const {
    const QPointF d = point - face().centre;
    // atan2(dx, -dy) gives degrees clockwise from the top: a point straight to the right of the
    // centre gives 90.
    const double angle = std::atan2(d.x(), -d.y()) * 180.0 / std::numbers::pi;
    return model_.appearance.scale.valueAt(angle);
}

QFont DialView::fontFor(int id, double side) const {
    const auto& fonts = model_.appearance.fonts;
    DialFont spec;
    // An id outside the font list falls back to a default-constructed DialFont.
    if (id >= 0 && static_cast<std::size_t>(id) < fonts.size())
        spec = fonts[static_cast<std::size_t>(id)];
    QFont font(qs(spec.name));
    font.setBold(spec.bold);
    // The pixel size scales with the side but never drops below 7: size 12 on a 300-pixel dial
    // gives 6, raised to 7.
    font.setPixelSize(
        std::max(7, static_cast<int>(std::lround(spec.size * side / kFontReferenceSide))));
    return font;
}

void DialView::prepareLayers(const Face& f) {
    DialAppearance look = model_.appearance;
    for (DialSector& s : look.sectors)
        s.floatOffset = 0;  // the sectors move with the position: not in the layers
    const qreal ratio = devicePixelRatioF();
    if (!layers_.face.isNull() && layers_.size == size() && layers_.ratio == ratio &&
        layers_.connection == model_.connectionColour && layers_.look == look) {
        return;
    }
    const auto layer = [&] {
        // Each layer is sized in device pixels but marked with the ratio, so painting uses logical
        // coordinates and stays sharp on high-density screens.
        QPixmap pixmap(size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        return pixmap;
    };
    layers_.face = layer();
    layers_.marks = layer();
    {
        QPainter p(&layers_.face);
        p.setRenderHint(QPainter::Antialiasing);
        paintBackground(p, f);
    }
    {
        QPainter p(&layers_.marks);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        paintTics(p, f);
        paintCaptions(p, f);
    }
    layers_.look = std::move(look);
    layers_.connection = model_.connectionColour;
    layers_.size = size();
    layers_.ratio = ratio;
}

void DialView::paintEvent(QPaintEvent*) {
    const Face f = face();
    prepareLayers(f);
    QPainter p(this);
    // The marks layer goes over the sectors so that tics and numbers stay readable on coloured
    // bands.
    p.drawPixmap(0, 0, layers_.face);
    p.setRenderHint(QPainter::Antialiasing);
    paintSectors(p, f);
    p.drawPixmap(0, 0, layers_.marks);
    paintNeedles(p, f);
    // A disabled dial gets a translucent grey veil over everything drawn so far.
    if (!isEnabled()) p.fillRect(rect(), QColor(128, 128, 128, 96));
    if (hasFocus()) {
        // The focus ring: where the keys go, seen from across the room.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DashLine));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void DialView::paintBackground(QPainter& p, const Face& f) const {
    const DialBackground& b = model_.appearance.background;
    const double scale = f.side / kReferenceSide;
    p.fillRect(rect(), colour(b.backColor));

    const double bevelWidth = b.bevelWidth * scale;
    // The border line is never thinner than 1.5 pixels.
    const double borderWidth = std::max(1.5, b.borderWidth * scale * 1.5);
    // The rim beyond the face radius is two bevels plus the border.
    const double outerGrow = 2 * bevelWidth + borderWidth;
    // Bevels: a ring lit from the upper left when raised, from the lower right when lowered.
    const auto bevel = [&](double outer, double width, std::int32_t style) {
        if (style == static_cast<std::int32_t>(BevelStyle::None) || width <= 0) return;
        const bool raised = style == static_cast<std::int32_t>(BevelStyle::Raised);
        const QRectF box = outline(f, outer).boundingRect();
        QLinearGradient g(box.topLeft(), box.bottomRight());
        const QColor light = colour(b.backColor).lighter(210);
        const QColor dark = colour(b.backColor).darker(160);
        g.setColorAt(0, raised ? light : dark);
        g.setColorAt(1, raised ? dark : light);
        p.fillPath(outline(f, outer).subtracted(outline(f, outer - width)), g);
    };
    // The outer bevel fills the band from outerGrow - bevelWidth to outerGrow and the inner one
    // the band from 0 to bevelWidth. The border ring lies between them.
    bevel(outerGrow, bevelWidth, b.bevelOuter);
    bevel(bevelWidth, bevelWidth, b.bevelInner);

    // The connection ring between the bevels.
    p.setPen(QPen(colour(model_.connectionColour), borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline(f, bevelWidth + borderWidth / 2));

    // The gradient's centre is shifted toward the upper left and reaches 1.6 radii, so the face
    // looks lit from the same side as a raised bevel.
    QRadialGradient faceGradient(f.centre - QPointF(f.radius * 0.3, f.radius * 0.3),
                                 f.radius * 1.6);
    faceGradient.setColorAt(0, colour(b.faceColor).lighter(106));
    faceGradient.setColorAt(1, colour(b.faceColor).darker(112));
    p.setPen(Qt::NoPen);
    p.setBrush(faceGradient);
    p.drawPath(outline(f, 0));

    if (!picture_.isNull()) {
        p.save();
        p.setClipPath(outline(f, 0));
        // The picture is stretched to the face's enclosing square, clipped to the outline and
        // drawn at 85% opacity.
        const QRectF target(f.centre - QPointF(f.radius, f.radius),
                            QSizeF(f.radius * 2, f.radius * 2));
        p.setOpacity(0.85);
        p.drawPixmap(target, picture_, picture_.rect());
        p.restore();
    }

    if (b.outline) {
        p.setPen(QPen(colour(b.outlineColor), std::max(1.0, b.outlineWidth * scale)));
        p.setBrush(Qt::NoBrush);
        const bool edge = b.outlineAlign == static_cast<std::int32_t>(OutlineAlign::Edge);
        p.drawPath(outline(f, edge ? outerGrow : 0));
    }
    if (!b.outlineTitle.empty()) {
        p.setPen(colour(b.outlineColor));
        p.setFont(fontFor(1, f.side));
        // The title is centred in the band between the widget's top and the top of the face
        // bounds.
        p.drawText(QRectF(0, 0, width(), f.bounds.top()), Qt::AlignCenter, qs(b.outlineTitle));
    }
}

void DialView::paintSectors(QPainter& p, const Face& f) const {
    const DialScale& scale = model_.appearance.scale;
    const auto& sectors = model_.appearance.sectors;
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        if (!model_.sectorShown(i)) continue;
        const DialSector& s = sectors[i];
        const double a0 = scale.angleOf(s.startValue + s.floatOffset);
        const double a1 = scale.angleOf(s.stopValue + s.floatOffset);
        const double ro = s.outerRadius * f.radius;
        const double ri = s.innerRadius * f.radius;
        if (ro <= ri) continue;
        // Qt counts angles anticlockwise from three o'clock.
        const double start = 90.0 - a0;
        // For example, a0 = 0 and a1 = 90 give start 90 (the top) and sweep -90, clockwise to
        // three o'clock. The outer arc runs forward, the inner one runs back, and closing joins
        // them into a ring segment.
        const double sweep = -(a1 - a0);
        QPainterPath path;
        const QRectF outerBox(f.centre - QPointF(ro, ro), QSizeF(2 * ro, 2 * ro));
        const QRectF innerBox(f.centre - QPointF(ri, ri), QSizeF(2 * ri, 2 * ri));
        path.arcMoveTo(outerBox, start);
        path.arcTo(outerBox, start, sweep);
        path.arcTo(innerBox, start + sweep, -sweep);
        path.closeSubpath();
        QColor c = colour(s.color);
        c.setAlpha(200);
        p.fillPath(path, c);
    }
}

void DialView::paintTics(QPainter& p, const Face& f) const {
    const DialScale& scale = model_.appearance.scale;
    const double px = f.side / kReferenceSide;
    for (const DialTicGroup& t : model_.appearance.tics) {
        const QColor c = colour(t.labelColor);
        for (int k = 0; k < ticCount(t); ++k) {
            // Tics use the shifted value, so a group with a float offset turns as a whole.
            const double a = radians(scale.angleOf(t.startValue + k * t.delta + t.floatOffset));
            const QPointF dir(std::sin(a), -std::cos(a));
            switch (static_cast<TicStyle>(t.style)) {
                case TicStyle::Dot: {
                    p.setPen(Qt::NoPen);
                    p.setBrush(c);
                    const double r = std::max(1.0, t.width * px);
                    p.drawEllipse(f.centre + dir * (t.outerRadius * f.radius), r, r);
                    break;
                }
                case TicStyle::Wedge: {
                    // A point of the rose: a slim kite from the centre to the tip.
                    const double half = radians(t.width);
                    const QPointF left(std::sin(a - half), -std::cos(a - half));
                    const QPointF right(std::sin(a + half), -std::cos(a + half));
                    const double base = std::max(t.innerRadius, 0.08) * f.radius;
                    QPolygonF kite;
                    kite << f.centre << f.centre + left * base
                         << f.centre + dir * (t.outerRadius * f.radius) << f.centre + right * base;
                    p.setPen(QPen(c.darker(130), 0.8));
                    p.setBrush(c);
                    p.drawPolygon(kite);
                    break;
                }
                default:
                    // Line tics use flat caps so they end exactly at their inner and outer radii,
                    // and are never thinner than 0.8 pixels.
                    p.setPen(QPen(c, std::max(0.8, t.width * px), Qt::SolidLine, Qt::FlatCap));
                    p.drawLine(f.centre + dir * (t.innerRadius * f.radius),
                               f.centre + dir * (t.outerRadius * f.radius));
                    break;
            }
        }
    }
    for (const Number& n : numbers(f)) {
        p.setPen(n.colour);
        p.setFont(n.font);
        const QFontMetricsF m(n.font);
        const QRectF box(-m.horizontalAdvance(n.text) / 2 - 2, -m.height() / 2,
                         m.horizontalAdvance(n.text) + 4, m.height());
        p.save();
        p.translate(n.at);
        // Each number is drawn around its own centre after rotating, with the same box numbers()
        // measures, so the drawn text matches the boxes that captions avoid.
        p.rotate(n.rotation);
        p.drawText(box, Qt::AlignCenter, n.text);
        p.restore();
    }
}

std::vector<DialView::Number> DialView::numbers(const Face& f) const {
    const DialScale& scale = model_.appearance.scale;
    std::vector<Number> out;
    for (const DialTicGroup& t : model_.appearance.tics) {
        if (!t.labelOn || ticCount(t) == 0) continue;
        const QFont font = fontFor(t.labelFontId, f.side);
        const QFontMetricsF m(font);
        for (int k = 0; k < ticCount(t); ++k) {
            const double v = t.startValue + k * t.delta;
            const double shown = v + t.floatOffset;
            const QPointF dir = directionOf(scale, shown);
            Number n;
            // The label shows the unshifted value while its position uses the shifted one, so an
            // offset moves the numbers without changing them.
            n.text = valueText(v);
            n.at = f.centre + dir * (t.labelRadius * f.radius);
            n.rotation = t.labelRotated ? scale.angleOf(shown) : 0;
            n.font = font;
            n.colour = colour(t.labelColor);
            const QRectF box(-m.horizontalAdvance(n.text) / 2 - 2, -m.height() / 2,
                             m.horizontalAdvance(n.text) + 4, m.height());
            QTransform turn;
            turn.translate(n.at.x(), n.at.y());
            turn.rotate(n.rotation);
            // The box is the bounding box of the rotated text rectangle in widget coordinates,
            // which caption placement checks for overlap.
            n.box = turn.mapRect(box);
            out.push_back(std::move(n));
        }
    }
    return out;
}

DialView::Placed DialView::place(const DialCaption& c, const Face& f,
                                 const std::vector<Number>& numbers) const {
    const QRectF& square = f.bounds;
    // Caption positions are fractions of the face bounds: x = 0.5, y = 0.5 is the centre of the
    // drawn dial.
    const QPointF at(square.left() + c.x * square.width(), square.top() + c.y * square.height());
    Placed placed{fontFor(c.fontId, f.side), {}};
    // A long caption on a small dial would run into the numbers: smaller,
    // down to a size still read.
    constexpr int kSmallest = 6;
    QString text = qs(c.text);
    for (;;) {
        const QFontMetricsF m(placed.font);
        const double w = m.horizontalAdvance(text) + 4;
        placed.box = QRectF(at.x() - w / 2, at.y() - m.height() / 2, w, m.height());
        const bool clear = std::none_of(numbers.begin(), numbers.end(), [&](const Number& n) {
            return n.box.intersects(placed.box);
        });
        if (clear || placed.font.pixelSize() <= kSmallest) break;
        // The font loses one pixel per pass until no number box overlaps or the size reaches 6. A
        // caption at 9 pixels that still overlaps at 7 ends at 6, overlapping or not.
        placed.font.setPixelSize(placed.font.pixelSize() - 1);
    }
    return placed;
}

// Uses the same geometry as the painting, so callers can check the layout without drawing.
std::vector<QRectF> DialView::numberBoxes() const {
    std::vector<QRectF> boxes;
    for (const Number& n : numbers(face()))
        boxes.push_back(n.box);
    return boxes;
}

std::vector<QRectF> DialView::captionBoxes() const {
    const Face f = face();
    const std::vector<Number> all = numbers(f);
    std::vector<QRectF> boxes;
    for (const DialCaption& c : model_.appearance.captions) {
        if (!c.text.empty()) boxes.push_back(place(c, f, all).box);
    }
    return boxes;
}

void DialView::paintCaptions(QPainter& p, const Face& f) const {
    const std::vector<Number> all = numbers(f);
    for (const DialCaption& c : model_.appearance.captions) {
        if (c.text.empty()) continue;
        const Placed placed = place(c, f, all);
        p.setFont(placed.font);
        p.setPen(colour(c.color));
        p.drawText(placed.box, Qt::AlignCenter, qs(c.text));
    }
}

void DialView::paintNeedles(QPainter& p, const Face& f) const {
    const auto& needles = model_.appearance.needles;
    const double px = f.side / kReferenceSide;
    // A model that asks for more needles than the appearance defines is limited to the defined
    // ones.
    const int count = std::min<int>(model_.needleCount, static_cast<int>(needles.size()));
    // The target under the back direction under the position.
    for (const int i : {1, 2, 0}) {
        // Needle 1 is skipped unless the model shows the target.
        if (i >= count || (i == 1 && !model_.targetShown)) continue;
        const DialNeedle& n = needles[static_cast<std::size_t>(i)];
        const double a =
            radians(model_.appearance.scale.angleOf(model_.needle[static_cast<std::size_t>(i)]));
        const QPointF dir(std::sin(a), -std::cos(a));
        const QPointF normal(-dir.y(), dir.x());
        const QPointF tip = f.centre + dir * (n.length * f.radius);
        const double w = std::max(1.0, n.width * px);
        QColor c = colour(n.color);
        // A position that is not the unit's now is drawn faded to grey.
        if (!model_.live) {
            const int grey = qGray(c.rgb());
            c = QColor(grey, grey, grey, 110);
        }
        if (n.shape == "Line" || n.shape == "Arrow") {
            // "Line" is dashed and "Arrow" solid. The arrow's head is a triangle 4 widths long and
            // 4 widths across at its base.
            QPen pen(c, w, n.shape == "Line" ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap);
            p.setPen(pen);
            p.drawLine(f.centre, tip);
            if (n.shape == "Arrow") {
                QPolygonF head;
                head << tip << tip - dir * (w * 4) + normal * (w * 2)
                     << tip - dir * (w * 4) - normal * (w * 2);
                p.setBrush(c);
                p.drawPolygon(head);
            }
            continue;
        }
        // "Pointer": a tapered blade with a short tail.
        QPolygonF blade;
        // Any other shape is a blade from the tip to the centre, w wide there, with a tail 1.5
        // widths behind.
        blade << tip << f.centre + normal * (w / 2) << f.centre - dir * (w * 1.5)
              << f.centre - normal * (w / 2);
        p.setPen(QPen(c.darker(140), 0.8));
        p.setBrush(c);
        p.drawPolygon(blade);
    }
    // The hub over the needles' roots.
    const double hub = std::max(3.0, 7 * px);
    p.setPen(QPen(colour(model_.connectionColour), std::max(1.0, 1.5 * px)));
    p.setBrush(QColor(60, 64, 72));
    p.drawEllipse(f.centre, hub, hub);
}

void DialView::keyPressEvent(QKeyEvent* event) {
    // Right and Up turn by +5 degrees, Left and Down by -5, Page Up and Page Down by ±15. Any
    // other key goes to QWidget so that it can travel on to the parent.
    int degrees = 0;
    switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Up:
            degrees = 5;
            break;
        case Qt::Key_Left:
        case Qt::Key_Down:
            degrees = -5;
            break;
        case Qt::Key_PageUp:
            degrees = 15;
            break;
        case Qt::Key_PageDown:
            degrees = -15;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    model_.step(degrees);
    sync();
}

void DialView::wheelEvent(QWheelEvent* event) {
    // Only the focused dial: scrolling past it must not turn the antenna.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    // A notch is 120; a touch pad's small deltas add up to one.
    wheel_ += event->angleDelta().y();
    // Small deltas add up: 40, 40 and 50 make 130, one notch with 10 kept. Division truncates
    // toward zero, so -130 gives -1 and keeps -10.
    const int notches = wheel_ / 120;
    wheel_ -= notches * 120;
    if (notches != 0) model_.step(5 * notches);
    // The event is accepted even when no whole notch is reached yet, so a focused dial never lets
    // the scroll pass to its parent.
    event->accept();
    sync();
}

void DialView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Focus changes only add or remove the focus ring, so a repaint is enough.
    update();
}

void DialView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void DialView::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // The left button sends 1, the right 2 and the middle 4; other buttons send nothing. Only the
    // left button also clicks at the value under the pointer.
    const int code = event->button() == Qt::LeftButton     ? 1
                     : event->button() == Qt::RightButton  ? 2
                     : event->button() == Qt::MiddleButton ? 4
                                                           : 0;
    if (code != 0) model_.pressButton(code);
    if (event->button() == Qt::LeftButton) model_.clickAt(valueAt(at));
    sync();
}

}  // namespace kolt
