/*
 * Paints tables, room shapes and labels with their box's corner at the painter's origin, and whole
 * plans as thumbnails. The paint functions take their sizes from the small radius, text-size and
 * fit functions beside them, so a caller who asks those gets the numbers the drawing uses. No
 * state is kept between calls: a paint function saves the painter, changes pen, brush and
 * transform freely, and restores it before it returns. Names, seat counts and badges are shrunk to
 * fit a fixed box, while a label works the other way round and gets its box from its measured
 * text.
 */
#include "features/tables/ui/plan_figures.h"

#include "features/tables/model/layout_geometry.h"
#include "features/tables/model/layout_palette.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace brelvo {

namespace {

// With radii of half the width and half the height the four corner arcs meet and the path is an
// ellipse, which is how circles come out of the same call as rectangles.
QPainterPath roundedBox(const QRectF& box, const CornerRadii& radii)
{
    QPainterPath path;
    path.addRoundedRect(box, radii.x, radii.y);
    return path;
}

// Multiplies the alpha the colour already has instead of replacing it: a colour at 0.5 taken at
// 0.7 ends at 0.35.
QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QFont sizedFont(double size, int weight)
{
    QFont font;
    // QFont does not accept a pixel size of zero or less, so a size that rounds to 0 becomes 1.
    font.setPixelSize(std::max(1, qRound(size)));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Text shrunk uniformly, never grown, into `room`, centred there.
void drawFitted(QPainter& painter, const QRectF& room, const QString& text, const QFont& font, const QColor& colour)
{
    const QFontMetricsF metrics(font);
    // Measured in a huge rectangle, so the text breaks only at its own newlines and never wraps
    // for lack of width. Only the size of the result is used, not its position.
    const QRectF needed = metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignCenter, text);
    // Leaving here on empty text or an empty room also keeps the divisions below away from zero.
    if (needed.isEmpty() || room.width() <= 0 || room.height() <= 0)
        return;
    // The tighter direction decides. Text of 120 × 20 in a room of 60 × 30 gives min(1, 0.5, 1.5)
    // = 0.5 and is drawn 60 × 10.
    const double shrink = std::min({1.0, room.width() / needed.width(), room.height() / needed.height()});
    painter.save();
    painter.translate(room.center());
    painter.scale(shrink, shrink);
    painter.setFont(font);
    painter.setPen(colour);
    // The origin now lies at the room's centre, so a rectangle placed evenly around (0, 0) is
    // scaled about that centre and stays in the middle.
    const QRectF at(-needed.width() / 2, -needed.height() / 2, needed.width(), needed.height());
    painter.drawText(at, Qt::AlignCenter, text);
    painter.restore();
}

// A soft shadow below the box: the ink at 10 % in a few widening rings.
void drawShadow(QPainter& painter, const QRectF& box, const CornerRadii& radii, const QColor& ink)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    constexpr int rings = 3;
    for (int ring = rings; ring >= 1; --ring) {
        // Gives 3, 2 and 1 units for the rings 3, 2 and 1. The rings overlap: under the box all
        // three add up to nearly 10 %, while the outermost unit gets a single layer, which makes
        // the soft edge.
        const double spread = 6.0 * ring / rings / 2;
        painter.setBrush(withOpacity(ink, 0.10 / rings));
        painter.drawPath(roundedBox(box.translated(0, 2).adjusted(-spread, -spread, spread, spread),
                                    {radii.x + spread, radii.y + spread}));
    }
    painter.restore();
}

}  // namespace

CornerRadii tableRadius(TableShape shape, double width, double height)
{
    if (shape == TableShape::circle)
        return {width / 2, height / 2};
    // A 60 × 100 table gets 10.8. Once the shorter side passes about 66.7 the cap of 12 holds, so
    // large tables keep the same corners.
    const double radius = std::min(0.18 * std::min(width, height), 12.0);
    return {radius, radius};
}

CornerRadii shapeRadius(const LayoutObject& object)
{
    // A rectangle leaves the switch for the radius of 8 below. Without a default case the compiler
    // can warn when a new form is not handled here.
    switch (object.form) {
    case LayoutShapeForm::circle: return {object.width / 2, object.height / 2};
    case LayoutShapeForm::line: return {2, 2};
    case LayoutShapeForm::rectangle: break;
    }
    return {8, 8};
}

double tableTextSize(double width, double height)
{
    // A shorter side of 80 gives 19.2. Below about 46 the lower limit of 11 applies, above about
    // 92 the upper limit of 22.
    return std::clamp(0.24 * std::min(width, height), 11.0, 22.0);
}

// Works from back to front: shadow, box with its border, then a centred column of name, seats row
// and badge pill. The heights of the column are settled before any of it is drawn, and `top` then
// walks down by the same heights, so a change to a row's size has to be made in both places.
void paintTable(QPainter& painter, const TableFigure& figure, const FigureInk& ink)
{
    const RestaurantTable& table = figure.table;
    const LayoutSwatch& swatch = LayoutSwatch::swatchFor(table.colorKey);
    const QRectF box(0, 0, table.width, table.height);
    const CornerRadii radii = tableRadius(table.shape, table.width, table.height);
    const double base = tableTextSize(table.width, table.height);
    // The zoom factor changes the text sizes alone; box, corners and border stay in plan units.
    const double scaled = base * figure.textScale;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawShadow(painter, box, radii, ink.ink);
    QColor border = swatch.stroke;
    double borderWidth = 1.5;
    // Selection wins over a badge. The badge colours the border only when it has both a text and a
    // colour.
    if (figure.selected) {
        border = QColor::fromRgba(kPlanSelectionBlue);
        borderWidth = 3;
    } else if (figure.badgeText && figure.badgeColor) {
        border = *figure.badgeColor;
        borderWidth = 3;
    }
    painter.setBrush(swatch.fill);
    painter.setPen(QPen(border, borderWidth));
    // The border lies inside the box, so a neighbour's figure never covers it.
    const QRectF inside = box.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    // The path runs along the middle of the border, so its radius is smaller by half the border's
    // width. With a radius of 12 and a border of 3 the path has 10.5 and the visible outer edge
    // keeps 12.
    painter.drawPath(roundedBox(inside, {std::max(0.0, radii.x - borderWidth / 2), std::max(0.0, radii.y - borderWidth / 2)}));

    const bool circle = table.shape == TableShape::circle;
    // A circle's corners are lost to the curve, so its text area is drawn in further: a 100 × 100
    // circle leaves 72 × 84, a rectangle of that size 92 × 100.
    const double padX = circle ? std::max(0.14 * table.width, 4.0) : 4;
    const double padY = circle ? 0.08 * table.height : 0;
    const QRectF content = box.adjusted(padX, padY, -padX, -padY);

    // A gap of 2 and a row 1.2 times its text size, which is 0.8 of the name's: 21.2 for a name
    // size of 20. The row below is placed with the same numbers.
    const double seatsHeight = figure.showsSeats() ? 2 + 0.8 * scaled * 1.2 : 0;
    const double badgeSize = std::max(0.8 * scaled, 8.0);
    const double badgeHeight = figure.showsBadgePill() ? 3 + badgeSize * 1.2 + 2 : 0;
    // A name shows its first two lines; further ones are dropped.
    const QStringList lines = table.name.split(QLatin1Char('\n')).mid(0, 2);
    const QString name = lines.join(QLatin1Char('\n'));
    // Seats and badge take their height first and the name gets the rest. In a 52 × 52 rectangle
    // at text scale 1 the size is 12.48, so seats take about 14 and the badge about 17. Of the
    // 27.5 that two name lines want, 21 are left, and drawFitted shrinks the name into them.
    const double nameHeight =
        std::min(scaled * 1.1 * lines.size(), std::max(0.0, content.height() - seatsHeight - badgeHeight));
    const double column = nameHeight + seatsHeight + badgeHeight;
    double top = content.top() + (content.height() - column) / 2;

    drawFitted(painter, QRectF(content.left(), top, content.width(), nameHeight), name, sizedFont(scaled, 700),
               swatch.ink);
    top += nameHeight;
    if (figure.showsSeats()) {
        const double size = 0.8 * scaled;
        const QColor muted = withOpacity(swatch.ink, 0.7);
        const QFont font = sizedFont(size, 600);
        const QString count = QString::number(table.seats);
        // Icon, gap and number are measured as one row, so the pair is centred together and not
        // the number alone.
        const double rowWidth = size + 2 + QFontMetricsF(font).horizontalAdvance(count);
        const double left = content.center().x() - rowWidth / 2;
        const double rowTop = top + 2;
        // A person outline: head and shoulders.
        painter.setPen(QPen(muted, std::max(1.0, size / 10)));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(left + size * 0.3, rowTop + size * 0.1, size * 0.4, size * 0.4));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
        // this is the upper half of the ellipse: the shoulders.
        painter.drawArc(QRectF(left + size * 0.1, rowTop + size * 0.6, size * 0.8, size * 0.8), 0, 180 * 16);
        drawFitted(painter, QRectF(left + size + 2, rowTop, rowWidth - size - 2, size * 1.2), count, font, muted);
        top += seatsHeight;
    }
    if (figure.showsBadgePill()) {
        const QFont font = sizedFont(badgeSize, 700);
        // showsBadgePill() has already found a text, which is what allows the dereference.
        const double textWidth = QFontMetricsF(font).horizontalAdvance(*figure.badgeText);
        // Six units of padding on either side of the text. A badge wider than the table's content
        // area is held to that width and its text shrinks inside it.
        const double pillWidth = std::min(textWidth + 12, content.width());
        const double pillHeight = badgeSize * 1.2 + 2;
        const QRectF pill(content.center().x() - pillWidth / 2, top + 3, pillWidth, pillHeight);
        painter.setPen(Qt::NoPen);
        // A badge without a colour still gets a pill, filled with the theme's ink.
        painter.setBrush(figure.badgeColor.value_or(ink.ink));
        painter.drawRoundedRect(pill, pillHeight / 2, pillHeight / 2);
        drawFitted(painter, pill.adjusted(6, 1, -6, -1), *figure.badgeText, font, ink.surface);
    }
    painter.restore();
}

void paintShape(QPainter& painter, const LayoutObject& object, bool selected)
{
    const ShapeStyle style = ShapeStyle::of(object);
    const QRectF box(0, 0, object.width, object.height);
    const CornerRadii radii = shapeRadius(object);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(style.fill);
    painter.setPen(style.borderWidth > 0 ? QPen(style.border, style.borderWidth) : QPen(Qt::NoPen));
    painter.drawPath(roundedBox(box, radii));
    // The name area loses 8 units on every side, so at the least height of 24 a strip of 8 remains
    // for the text.
    if (style.showsName && !object.name.trimmed().isEmpty() && object.height >= 24) {
        const double size = std::clamp(0.3 * std::min(object.width, object.height), 10.0, 16.0);
        drawFitted(painter, box.adjusted(8, 8, -8, -8), object.name, sizedFont(size, 600), style.textColor);
    }
    // Drawn last on the same path, so the selection line lies on top of the shape's own border and
    // fill.
    if (selected) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor::fromRgba(kPlanSelectionBlue), 2.5));
        painter.drawPath(roundedBox(box, radii));
    }
    painter.restore();
}

// Measuring and painting both take the text from here, so a label without text still gets a box
// that fits its placeholder.
QString labelText(const LayoutLabel& label)
{
    return label.text.isEmpty() ? QStringLiteral("Label") : label.text;
}

namespace {

// Shared by labelFigureSize() and paintLabel(). The letter spacing widens the text, so measuring
// with another font would give a box the painted words do not fit.
QFont labelFigureFont(const LayoutLabel& label)
{
    QFont font = sizedFont(label.fontSize, label.bold ? 800 : 500);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

}  // namespace

QSizeF labelFigureSize(const LayoutLabel& label)
{
    const QFontMetricsF metrics(labelFigureFont(label));
    const QRectF text = metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, labelText(label));
    // The added 12 and 4 are the insets of 6 and 2 per side that paintLabel() takes off again. At
    // a font size of 20 the height is at least 24 + 4 = 28.
    return {text.width() + 12, std::max(text.height(), 1.2 * label.fontSize) + 4};
}

void paintLabel(QPainter& painter, const LayoutLabel& label, bool selected, const FigureInk& ink)
{
    const QSizeF size = labelFigureSize(label);
    const QRectF box(QPointF(0, 0), size);
    const QRectF textBox = box.adjusted(6, 2, -6, -2);
    const QFont font = labelFigureFont(label);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    // A halo in the surface colour keeps the words readable over shapes.
    painter.setPen(withOpacity(ink.surface, 0.85 / 4));
    // Four faint copies, each 1.5 units off in one direction, build up where they overlap. They
    // have to come before the words themselves, or they would veil them.
    for (const QPointF shift : {QPointF(-1.5, 0), QPointF(1.5, 0), QPointF(0, -1.5), QPointF(0, 1.5)})
        painter.drawText(textBox.translated(shift), Qt::AlignLeft | Qt::AlignVCenter, labelText(label));
    painter.setPen(LayoutSwatch::swatchFor(label.colorKey).ink);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, labelText(label));
    if (selected) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor::fromRgba(kPlanSelectionBlue), 2));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 6, 6);
    }
    painter.restore();
}

std::optional<ThumbnailFit> thumbnailFit(const Layout& plan, const QSizeF& box)
{
    QRectF joined;
    bool any = false;
    const auto join = [&](const QRectF& bounds) {
        // The first bounds are taken as they are, not united with the empty start value; `any`
        // also tells an empty plan from one with elements.
        joined = any ? joined.united(bounds) : bounds;
        any = true;
    };
    for (const LayoutObject& object : plan.objects)
        join(rotatedBounds(QRectF(object.x, object.y, object.width, object.height), object.rotation));
    for (const RestaurantTable& table : plan.tables)
        join(rotatedBounds(QRectF(table.x, table.y, table.width, table.height), table.rotation));
    if (!any || joined.width() <= 0 || joined.height() <= 0)
        return std::nullopt;
    // Leaves a margin of 8 on each side and lets the tighter direction decide: a plan of 400 × 100
    // in a box of 216 × 116 gives min(200 / 400, 100 / 100) = 0.5. Extents below 1 count as 1, so
    // a sliver of a plan is not blown up without limit.
    const double scale = std::min((box.width() - 16) / std::max(joined.width(), 1.0),
                                  (box.height() - 16) / std::max(joined.height(), 1.0));
    return ThumbnailFit{.scale = scale, .shown = joined};
}

namespace {

// One element of a thumbnail: a rounded box turned about its centre, outlined 1 screen unit.
void drawThumbnailBox(QPainter& painter, const QRectF& box, double rotation, double radius, const QColor& fill,
                      const QColor& outline, double scale)
{
    painter.save();
    // Moving to the centre before turning makes the box rotate about its own middle.
    painter.translate(box.center());
    painter.rotate(rotation);
    painter.setBrush(fill);
    // The painter is already scaled, so the width is divided by the scale: at 0.5 a pen of 2 plan
    // units shows as 1 on screen. A fully transparent outline means no pen.
    painter.setPen(outline.alpha() == 0 ? QPen(Qt::NoPen) : QPen(outline, 1 / scale));
    painter.drawRoundedRect(QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height()), radius, radius);
    painter.restore();
}

}  // namespace

void paintThumbnail(QPainter& painter, const Layout& plan, const QSizeF& box, const QColor& surface,
                    const QColor& outline)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(surface);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), box), 10, 10);
    const std::optional<ThumbnailFit> fit = thumbnailFit(plan, box);
    if (!fit) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(outline, 1.5));
        painter.drawRoundedRect(QRectF(QPointF(0, 0), box).adjusted(6, 6, -6, -6), 6, 6);
        // This early way out needs its own restore() to match the save() at the top.
        painter.restore();
        return;
    }
    const double k = fit->scale;
    // For a point of the plan these transforms apply from the last to the first: shift to the
    // shown corner, scale, centre. With a box of 216 × 116, k = 0.5 and 400 × 100 shown from (50,
    // 30), that corner lands at (8, 33).
    painter.translate((box.width() - fit->shown.width() * k) / 2, (box.height() - fit->shown.height() * k) / 2);
    painter.scale(k, k);
    painter.translate(-fit->shown.topLeft());
    // Shapes go first, so tables standing on them stay visible.
    for (const LayoutObject& object : plan.objects) {
        const ShapeStyle style = ShapeStyle::of(object);
        // The thumbnail uses one radius for both directions. An oblong circle of 100 × 60 gets 30
        // and shows as a pill, where paintShape() draws an ellipse.
        const double radius = object.form == LayoutShapeForm::line     ? 1
                              : object.form == LayoutShapeForm::circle ? std::min(object.width, object.height) / 2
                                                                       : 4;
        drawThumbnailBox(painter, QRectF(object.x, object.y, object.width, object.height), object.rotation, radius,
                         style.fill, style.border, k);
    }
    for (const RestaurantTable& table : plan.tables) {
        const LayoutSwatch& swatch = LayoutSwatch::swatchFor(table.colorKey);
        const double radius = table.shape == TableShape::circle ? std::min(table.width, table.height) / 2 : 4;
        drawThumbnailBox(painter, QRectF(table.x, table.y, table.width, table.height), table.rotation, radius,
                         swatch.fill, swatch.stroke, k);
    }
    painter.restore();
}

}  // namespace brelvo
