/*
 * Draws shifts as bars on a half-hour time axis, one CoverageColumn per day, and turns presses on
 * it into CoverageActions callbacks. RosterCoverageGrid sets a week of columns beside one gutter
 * and RosterCoverageDay sets a single one; both build new columns whenever they get new input. A
 * column computes its boxes anew in bars() and tails() for painting and for hit testing, so the
 * two agree at whatever width it has. A press becomes a tap, or a range of rows that ends in
 * addAt. The busy times strip is separate and reports its switch and gap button through callbacks.
 */
#include "features/roster/ui/roster_coverage.h"

#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"
#include "features/food_safety/model/day_key.h"
#include "features/roster/ui/roster_day_chips.h"
#include "features/settings/model/service_hours.h"
#include "utils/date_extensions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// The pixel height of one half hour. Columns, gutter and scroll offsets share it, which keeps
// labels and bars level.
constexpr int kCoverageRow = CoverageColumn::kRowHeight;
// Milliseconds a press on free space must last before it starts a range.
constexpr int kCoverageHoldMs = 500;

// Multiplies the alpha the colour already has, so a translucent one stays in proportion: 0.5 with
// a factor of 0.4 becomes 0.2.
QColor coverageAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(colour.alphaF() * alpha);
    return colour;
}

const PaintedSwatch& coverageStaffPaint(const QWidget* widget, const std::optional<QString>& staffId)
{
    return paintSwatch(PosTokensContext::of(widget).level, swatchForStaff(staffId.value_or(QString())), SwatchTone::soft);
}

// The shifts of the whole week that a row touches: the overnight part is left out.
QSet<int> coverageEmptyRows(const CoverageAxis& axis, const QList<Shift>& shifts)
{
    QList<MinuteSpan> spans;
    // Shifts with a problem are dropped before their span is asked for, so they do not make a row
    // count as staffed.
    for (const Shift& shift : shifts)
        if (!shift.problem())
            spans.append(shift.span());
    QSet<int> empty;
    for (int row = 0; row < axis.rowCount(); ++row)
        if (coverageRowIsEmpty(axis, row, spans))
            empty.insert(row);
    return empty;
}

// The hours of this day that are busy with nothing rostered. Days are matched by their key, and
// the set folds duplicates.
QSet<int> coverageGapHours(const QList<BusyGap>& gaps, const QDate& day)
{
    QSet<int> hours;
    const QString key = dayKey(day);
    for (const BusyGap& gap : gaps)
        if (dayKey(gap.day) == key)
            hours.insert(gap.hour);
    return hours;
}

// Maps staff ids to display names. A shift whose staff member is not in the week's list finds no
// entry and is drawn with "?".
QHash<QString, QString> coverageNames(const RosterWeekView& week)
{
    QHash<QString, QString> names;
    for (const Staff& member : week.staff())
        names.insert(member.id, member.displayName());
    return names;
}

QScrollArea* coverageScrollArea(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setProperty("clear", true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the viewport's width, so the columns share what there is and no
    // sideways scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

}  // namespace

// Takes the first letter of the first two words: "ana maria lopez" gives "AM" and "cher" gives
// "C". A missing or blank name gives "?", and that early return is why words.at(0) exists further
// down.
QString coverageInitials(const std::optional<QString>& name)
{
    const QString trimmed = name.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    const QStringList words = trimmed.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QString initials = words.at(0).left(1);
    if (words.size() > 1)
        initials += words.at(1).left(1);
    return initials.toUpper();
}

// ---- a day's column ----

CoverageColumn::CoverageColumn(CoverageColumnInput input, CoverageActions actions, QWidget* parent)
    : QWidget(parent), m_input(std::move(input)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("coverage-column-") + dayKey(m_input.day));
    // Move events then arrive only while a button is held, which is the one case mouseMoveEvent
    // handles.
    setMouseTracking(false);
    m_hold.setSingleShot(true);
    m_hold.setInterval(kCoverageHoldMs);
    // Turns a long press on free space into a range of one row. Such a range is not painted yet;
    // the ghost appears once the pointer reaches another row.
    connect(&m_hold, &QTimer::timeout, this, [this] {
        if (!m_pressAt || m_pressOnShift)
            return;
        const int row = rowAt(m_pressAt->y());
        m_range = std::pair{row, row};
        update();
    });
}

// The height is the part that counts: the grid and the day view fix the column to it and let the
// layout stretch the width.
QSize CoverageColumn::sizeHint() const
{
    return {120, rowCount() * kCoverageRow};
}

// Just moves the now line. Nothing is rebuilt, so a range being dragged survives the minute tick.
void CoverageColumn::setNow(const QDateTime& now)
{
    m_input.now = now;
    update();
}

// Rows are counted from 0 at the top. A y one and a half row heights down gives row 1; a position
// above or below the column gives the first or last row, so a drag that leaves the column still
// has a valid end.
int CoverageColumn::rowAt(double y) const
{
    return std::clamp(static_cast<int>(std::floor(y / kCoverageRow)), 0, std::max(0, rowCount() - 1));
}

// Places the bars side by side in the lanes that layoutLanes assigns. At a width of 120 with two
// lanes, w is (120 - 2) / 2 = 59: lane 0 starts at x 1 and lane 1 at x 60, each 58 wide, which
// leaves a gap of one pixel between them.
QList<CoverageColumn::BarPlace> CoverageColumn::bars() const
{
    const double W = width();
    const double H = rowCount() * kCoverageRow;
    const CoverageAxis& axis = m_input.axis;
    QList<BarPlace> places;
    for (const CoverageBar& bar : layoutLanes(m_input.shifts)) {
        const MinuteSpan span = bar.shift.span();
        const double w = (W - 2) / bar.laneCount;
        const double top = axis.fractionOf(span.start) * H;
        // An end past 1440, which is midnight, is cut there; tails() draws the rest in the next
        // day's column.
        const double height = axis.fractionOf(std::min(span.end, 1440)) * H - top;
        // A very short shift still gets 6 pixels to see and tap. The inner max keeps the upper
        // bound from falling below the lower one, which std::clamp requires. The height before
        // clamping is kept for the arrow test in paintEvent.
        places.append(BarPlace{bar, QRectF(bar.lane * w + 1, top, w - 1, std::clamp(height, 6.0, std::max(6.0, H))), w,
                               height});
    }
    return places;
}

// The morning part of the previous day's overnight shifts, drawn at the full column width from the
// top edge. Without a previous day, as in the first column of a week, there are none.
QList<CoverageColumn::TailPlace> CoverageColumn::tails() const
{
    QList<TailPlace> places;
    if (!m_input.previous)
        return places;
    const double H = rowCount() * kCoverageRow;
    for (const Shift& shift : *m_input.previous) {
        if (shift.problem() || !shift.wrapsMidnight())
            continue;
        // The end on the following morning, in minutes. If the axis starts at 06:00 and the shift
        // ends at 02:00, 120 is below 360 and a stub of 4 pixels remains as a hint; a later end
        // reaches down to its place on the axis.
        const int to = wallClockMinutes(shift.to);
        const double height = to <= m_input.axis.startMinute
                                  ? 4.0
                                  : std::clamp(m_input.axis.fractionOf(to) * H, 4.0, std::max(4.0, H));
        places.append(TailPlace{shift, QRectF(1, 0, width() - 2, height)});
    }
    return places;
}

// Empty unless the time is valid, falls on this column's day and lies within the axis, both ends
// included.
std::optional<double> CoverageColumn::nowLineY() const
{
    if (!m_input.now.isValid() || dayKey(m_input.now) != dayKey(m_input.day))
        return std::nullopt;
    const int minute = m_input.now.time().hour() * 60 + m_input.now.time().minute();
    if (minute < m_input.axis.startMinute || minute > m_input.axis.endMinute)
        return std::nullopt;
    return m_input.axis.fractionOf(minute) * rowCount() * kCoverageRow;
}

// Paints from back to front: row shading and lines, tails, bars, the dragged range and the now
// line. tapAt searches in the matching order, so a change of order here needs one there.
void CoverageColumn::paintEvent(QPaintEvent*)
{
    const PosTokens& t = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CoverageAxis& axis = m_input.axis;
    const int rows = rowCount();
    const double W = width();
    const double H = rows * kCoverageRow;
    const int weekday = m_input.day.dayOfWeek();
    // A curve with sales in it replaces the tint of empty rows. Without one, or with a peak of
    // zero, the rows nobody works are tinted instead.
    const bool shaded = m_input.curve && m_input.curve->peak() > 0;

    for (int row = 0; row < rows; ++row) {
        const QRectF box(0, row * kCoverageRow, W, kCoverageRow);
        const int rowStart = axis.startMinute + 30 * row;
        // Both halves of an hour map to the same hour: 540 and 570 minutes each give 9. The modulo
        // keeps minutes from 1440 on within 0 to 23.
        const int hour = (rowStart / 60) % 24;
        if (shaded) {
            if (const std::optional<QColor> shade = busyShade(m_input.curve->levelOn(weekday, hour)))
                painter.fillRect(box, *shade);
        } else if (m_input.emptyRows.contains(row)) {
            painter.fillRect(box, t.well);
        }
        // Painted after the shade, so the warning strip stays visible on top of it.
        if (m_input.gapHours.contains(hour))
            painter.fillRect(QRectF(0, box.top(), 6, kCoverageRow), t.warn);
        const bool onTheHour = rowStart % 60 == 0;
        painter.setPen(onTheHour ? QPen(t.rule, 1) : QPen(coverageAlpha(t.rule, 0.4), 0.5));
        painter.drawLine(QPointF(0, box.top()), QPointF(W, box.top()));
    }
    painter.setPen(QPen(t.rule, 1));
    // The half pixel puts the one-pixel line on pixel centres; antialiasing would otherwise blur
    // it over two columns.
    painter.drawLine(QPointF(0.5, 0), QPointF(0.5, H));

    const QFont small = textFont(TextRole::labelSmall, font());
    for (const TailPlace& tail : tails()) {
        const PaintedSwatch& paint = coverageStaffPaint(this, tail.shift.staffId);
        QPainterPath shape;
        shape.addRoundedRect(tail.box, 4, 4);
        // A plain rectangle over the top few pixels squares off the upper corners, while the lower
        // ones stay round. The bar then looks as if it carries on from the day before.
        QPainterPath square;
        square.addRect(QRectF(tail.box.left(), tail.box.top(), tail.box.width(), std::min(4.0, tail.box.height())));
        shape = shape.united(square);
        painter.fillPath(shape, coverageAlpha(paint.fill, 0.55));
        painter.setPen(QPen(paint.edge, 2));
        painter.drawLine(QPointF(tail.box.left() + 2, tail.box.bottom() - 1), QPointF(tail.box.right() - 2, tail.box.bottom() - 1));
        const int to = wallClockMinutes(tail.shift.to);
        // The label needs a tail that ends inside the axis and has room for a line of text. It
        // names the weekday on which the shift began, not this column's day.
        if (to > axis.startMinute && tail.box.height() >= 14) {
            const std::optional<QDate> from = rosterDay(tail.shift.date);
            // Saved so that the clip does not carry over to the tails and bars painted next.
            painter.save();
            painter.setClipRect(tail.box);
            painter.setFont(small);
            painter.setPen(t.inkMuted);
            painter.drawText(tail.box.adjusted(3, 0, 0, -1), Qt::AlignLeft | Qt::AlignBottom,
                             QStringLiteral("from ") +
                                 (from ? formatDate(from->startOfDay(), QStringLiteral("EEE")) : QString()));
            painter.restore();
        }
    }

    const QFont initialsFont = textFont(TextRole::labelSmall, font(), QFont::Bold);
    for (const BarPlace& place : bars()) {
        const Shift& shift = place.bar.shift;
        QPainterPath shape;
        shape.addRoundedRect(place.box, 4, 4);
        QColor textColour;
        // An open shift is just an outline. An assigned one is filled in its staff colour, at full
        // strength once published and fainter before that.
        if (shift.isOpen()) {
            painter.setPen(QPen(t.accent, 1.6));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(shape);
            textColour = t.accent;
        } else {
            const PaintedSwatch& paint = coverageStaffPaint(this, shift.staffId);
            painter.fillPath(shape, shift.status == ShiftStatus::published ? paint.fill : coverageAlpha(paint.fill, 0.55));
            painter.setPen(QPen(paint.edge, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(shape);
            textColour = paint.ink;
        }
        // Too narrow for letters. In a column of 120, three lanes of about 39 pixels still get
        // text, while four of 29.5 do not.
        if (place.laneWidth < 36)
            continue;
        const QString label = shift.isOpen() ? QStringLiteral("Open")
                                             : coverageInitials(shift.staffId && m_input.names.contains(*shift.staffId)
                                                                    ? std::optional(m_input.names.value(*shift.staffId))
                                                                    : std::nullopt);
        painter.save();
        const QRectF inner = place.box.adjusted(3, 1, -3, -1);
        painter.setClipRect(inner);
        painter.setFont(initialsFont);
        painter.setPen(textColour);
        const int lineHeight = QFontMetrics(initialsFont).height();
        painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), lineHeight), Qt::AlignLeft | Qt::AlignTop, label);
        // The arrow marks a shift that goes on past midnight. It sits on a second line, so the bar
        // has to be tall enough for two.
        if (shift.wrapsMidnight() && place.unclampedHeight > 26)
            painter.drawText(QRectF(inner.left(), inner.top() + lineHeight, inner.width(), lineHeight),
                             Qt::AlignLeft | Qt::AlignTop, QStringLiteral("→"));
        painter.restore();
    }

    // The range being dragged, shown once it covers at least two rows. The first row is where the
    // press began, so an upward drag has the larger number first and needs the min and max.
    if (m_range && m_range->first != m_range->second) {
        const int low = std::min(m_range->first, m_range->second);
        const int high = std::max(m_range->first, m_range->second);
        const int start = axis.startMinute + 30 * low;
        // The last row counts in full, hence the extra 30. On an axis from 360, rows 4 to 2 give
        // 420 to 510, which is 07:00 to 08:30; release() passes on the same times.
        const int end = axis.startMinute + 30 * high + 30;
        const QRectF ghost(1, axis.fractionOf(start) * H, W - 2, (axis.fractionOf(end) - axis.fractionOf(start)) * H);
        QPainterPath shape;
        shape.addRoundedRect(ghost, 4, 4);
        painter.fillPath(shape, coverageAlpha(t.accent, 0.12));
        painter.setPen(QPen(t.accent, 1.6));
        painter.drawPath(shape);
        painter.setFont(textFont(TextRole::labelSmall, font(), QFont::Bold));
        painter.drawText(ghost.adjusted(3, 1, -3, -1), Qt::AlignLeft | Qt::AlignTop,
                         wallClockAt(start) + QLatin1Char('-') + wallClockAt(end));
    }

    // Last, so that bars do not cover it; the two pixels are centred on the time.
    if (const std::optional<double> y = nowLineY())
        painter.fillRect(QRectF(0, *y - 1, W, 2), t.accent);
}

// Records where the press began and whether it hit a shift. A press on a shift can end as a tap
// but not grow into a range; a press on free space starts the hold timer.
void CoverageColumn::mousePressEvent(QMouseEvent* event)
{
    // An ignored press would go on to the parent widget, and the moves and the release after it
    // would not come here.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    m_pressAt = at;
    m_pressOnShift = false;
    for (const TailPlace& tail : tails())
        m_pressOnShift = m_pressOnShift || tail.box.contains(at);
    for (const BarPlace& bar : bars())
        m_pressOnShift = m_pressOnShift || bar.box.contains(at);
    if (!m_pressOnShift)
        m_hold.start();
}

// Starts or extends a range. Once there is one, the input device no longer matters: a finger whose
// hold has elapsed drags just as a mouse does.
void CoverageColumn::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_pressAt || m_pressOnShift || !(event->buttons() & Qt::LeftButton))
        return;
    const int row = rowAt(event->position().y());
    if (!m_range) {
        // With a mouse a drag needs no long press; a finger has to hold first.
        const bool mouse = event->pointingDevice() == nullptr ||
                           event->pointingDevice()->type() == QInputDevice::DeviceType::Mouse;
        if (!mouse || row == rowAt(m_pressAt->y()))
            return;
        // A timeout after this would set the range back to the single pressed row.
        m_hold.stop();
        m_range = std::pair{rowAt(m_pressAt->y()), row};
        update();
        return;
    }
    // Repaints when the row changes, not on each pixel of movement. The first row stays where the
    // press began.
    if (row != m_range->second) {
        m_range->second = row;
        update();
    }
}

// Ends the gesture as a range if one was started, otherwise as a tap, provided the pointer is
// still inside the column.
void CoverageColumn::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Stopped first, so a late timeout cannot start a range after the button is up.
    m_hold.stop();
    if (event->button() != Qt::LeftButton || !m_pressAt)
        return;
    // Reads the press point and clears it in one step, so the press is over before a callback
    // runs. The tap uses this point and not the one of the release.
    const QPointF pressed = *std::exchange(m_pressAt, std::nullopt);
    if (m_range) {
        release();
        return;
    }
    if (rect().contains(event->position().toPoint()))
        tapAt(pressed);
}

// Finds what lies under the point, with bars before tails and free space last. A hit ends the
// search even when its callback is not set, so touching a shift does not fall through to adding
// one.
void CoverageColumn::tapAt(const QPointF& point)
{
    const QList<BarPlace> placed = bars();
    // Searched from the end because later bars are painted on top.
    for (auto bar = placed.crbegin(); bar != placed.crend(); ++bar) {
        if (!bar->box.contains(point))
            continue;
        // Lanes under 18 pixels are too thin to aim at, so the whole cluster is offered instead.
        // In a column of 120, six lanes of about 19.7 open the single shift; seven of about 16.9
        // open the cluster.
        if (bar->laneWidth >= 18) {
            if (m_actions.openShift)
                m_actions.openShift(bar->bar.shift);
        } else if (m_actions.openCluster) {
            QList<Shift> cluster;
            for (const BarPlace& other : placed)
                if (other.bar.cluster == bar->bar.cluster)
                    cluster.append(other.bar.shift);
            m_actions.openCluster(cluster);
        }
        return;
    }
    for (const TailPlace& tail : tails())
        if (tail.box.contains(point)) {
            // Opens the shift itself, which belongs to the previous day.
            if (m_actions.openShift)
                m_actions.openShift(tail.shift);
            return;
        }
    // Free space proposes a start at the top of the row and no end: row 5 on an axis from 360
    // gives 510, or 08:30.
    if (m_actions.addAt)
        m_actions.addAt(m_input.day, m_input.axis.startMinute + 30 * rowAt(point.y()), std::nullopt);
}

// Needs m_range to be set, which mouseReleaseEvent checks before calling. The range is cleared
// before addAt runs, so the ghost goes away whatever the callback does.
void CoverageColumn::release()
{
    const auto [first, current] = *std::exchange(m_range, std::nullopt);
    update();
    if (!m_actions.addAt)
        return;
    const int start = m_input.axis.startMinute;
    // A hold without a drag means the same as a tap, a start with no end. Rows 0 to 3 on an axis
    // from 360 give 360 and 480.
    if (first == current)
        m_actions.addAt(m_input.day, start + 30 * first, std::nullopt);
    else
        m_actions.addAt(m_input.day, start + 30 * std::min(first, current), start + 30 * std::max(first, current) + 30);
}

// Drops the gesture without calling anything. With the press point gone, the moves and the release
// that still follow are ignored.
void CoverageColumn::cancelRange()
{
    m_hold.stop();
    m_range.reset();
    m_pressAt.reset();
    update();
}

// ---- the header and the gutter ----

CoverageDayHeader::CoverageDayHeader(QList<QDate> days, QDate today, QWidget* parent)
    : QWidget(parent), m_days(std::move(days)), m_today(today)
{
    setObjectName(QStringLiteral("coverage-day-header"));
    // Two lines of text with 6 pixels above and below; paintEvent uses the same insets.
    setFixedHeight(6 + QFontMetrics(textFont(TextRole::labelMedium, font())).height() +
                   QFontMetrics(textFont(TextRole::labelSmall, font())).height() + 6);
}

void CoverageDayHeader::paintEvent(QPaintEvent*)
{
    const PosTokens& t = PosTokensContext::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), t.well);
    painter.setPen(QPen(t.rule, 1));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    // Must come before the division by the number of days.
    if (m_days.isEmpty())
        return;
    // The cells start after the gutter's width and split the rest evenly, like the columns
    // underneath. With 700 pixels left and seven days, a cell is 100 wide and its text box 92.
    const double cell = (width() - CoverageGutter::kWidth) / double(m_days.size());
    const QFont small = textFont(TextRole::labelSmall, font());
    for (int i = 0; i < m_days.size(); ++i) {
        const QDate& day = m_days.at(i);
        const QFont top = textFont(TextRole::labelMedium, font(), day == m_today ? QFont::Bold : QFont::Medium);
        const QRectF box(CoverageGutter::kWidth + i * cell + 4, 6, cell - 8, height() - 12);
        const int lineHeight = QFontMetrics(top).height();
        painter.setFont(top);
        painter.setPen(t.ink);
        painter.drawText(QRectF(box.left(), box.top(), box.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         formatDate(day.startOfDay(), QStringLiteral("EEE")));
        painter.setFont(small);
        painter.setPen(t.inkMuted);
        painter.drawText(QRectF(box.left(), box.top() + lineHeight, box.width(), box.height() - lineHeight),
                         Qt::AlignLeft | Qt::AlignTop, formatDate(day.startOfDay(), QStringLiteral("d MMM")));
    }
}

CoverageGutter::CoverageGutter(CoverageAxis axis, QWidget* parent) : QWidget(parent), m_axis(axis)
{
    setFixedWidth(kWidth);
    // The same height as a column, so the hours run to the bottom of the day.
    setMinimumHeight(m_axis.rowCount() * kCoverageRow);
}

// Full hours get a time and half hours a dot. On an axis from 540, row 1 is 570 and gives the dot,
// and row 2 is 600 and gives "10:00". Minute 1440 reads "00:00".
QString CoverageGutter::labelOf(int row) const
{
    const int minute = m_axis.startMinute + 30 * row;
    if (minute % 60 != 0)
        return QStringLiteral("·");
    return QStringLiteral("%1:00").arg((minute / 60) % 24, 2, 10, QLatin1Char('0'));
}

void CoverageGutter::paintEvent(QPaintEvent*)
{
    const PosTokens& t = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setFont(textFont(TextRole::labelSmall, font()));
    painter.setPen(t.inkMuted);
    for (int row = 0; row < m_axis.rowCount(); ++row)
        painter.drawText(QRect(0, row * kCoverageRow + 1, kWidth - 6, kCoverageRow - 1), Qt::AlignRight | Qt::AlignTop,
                         labelOf(row));
}

// ---- the week ----

RosterCoverageGrid::RosterCoverageGrid(Clock& clock, CoverageActions actions, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_actions(std::move(actions)), m_now(clock.now()),
      m_scroll(coverageScrollArea(this)),
      m_scrolling(new QPropertyAnimation(m_scroll->verticalScrollBar(), "value", this))
{
    setObjectName(QStringLiteral("roster-coverage-grid"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_scroll, 1);
    m_scrolling->setDuration(250);
    m_scrolling->setEasingCurve(QEasingCurve::OutCubic);
    // Once a minute the columns at hand get the new time and repaint. The callback goes through
    // m_columns, so that list must hold living columns only; rebuild() sees to it.
    m_minute = m_clock.repeating(std::chrono::seconds(60), [this] {
        m_now = m_clock.now();
        for (CoverageColumn* day : std::as_const(m_columns))
            day->setNow(m_now);
    });
}

void RosterCoverageGrid::setWeek(CoverageWeekInput input)
{
    m_input = std::move(input);
    rebuild();
}

// Replaces the header and the whole body from m_input, keeping the scroll position. Pointers to
// columns taken before this call are invalid afterwards.
void RosterCoverageGrid::rebuild()
{
    // Read before the old body goes, since swapping the widget can change the bar's range and
    // value.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    if (m_header) {
        layout()->removeWidget(m_header);
        delete m_header;
    }
    const RosterWeekView& week = m_input.week;
    m_header = new CoverageDayHeader(week.days(), m_now.date(), this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_header);

    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new CoverageGutter(m_input.axis, body), 0, Qt::AlignTop);
    // Taken from the shifts of the whole week, so a row is tinted across the week or not at all.
    const QSet<int> empty = coverageEmptyRows(m_input.axis, week.shifts());
    const QHash<QString, QString> names = coverageNames(week);
    // The old columns are deleted with the old body in setWidget below, so their pointers are
    // dropped first.
    m_columns.clear();
    for (int i = 0; i < week.days().size(); ++i) {
        const QDate& day = week.days().at(i);
        // The first day has no previous one, so it shows no tails. The curve is left out while
        // busy times are off, which makes the column fall back to tinting empty rows.
        CoverageColumnInput input{
            .day = day,
            .shifts = week.onDay(day),
            .previous = i > 0 ? std::optional(week.onDay(week.days().at(i - 1))) : std::nullopt,
            .axis = m_input.axis,
            .emptyRows = empty,
            .names = names,
            .curve = m_input.busyShown ? m_input.curve : std::nullopt,
            .gapHours = coverageGapHours(m_input.gaps, day),
            .now = m_now,
        };
        auto* column = new CoverageColumn(std::move(input), m_actions, body);
        // Keeps the rows level with the gutter even when the viewport is taller than the day.
        column->setFixedHeight(column->sizeHint().height());
        row->addWidget(column, 1, Qt::AlignTop);
        m_columns.append(column);
    }
    // The scroll area takes ownership of the new body and deletes the one before it.
    m_scroll->setWidget(body);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Scrolls to a minute when it differs from the last one asked for, so repeated updates with the
// same value do not pull the user back. An empty value resets this, and the same minute can then
// be revealed again.
void RosterCoverageGrid::reveal(std::optional<int> minute)
{
    const bool asked = minute && minute != m_revealed;
    m_revealed = minute;
    if (!asked)
        return;
    const int wanted = *minute;
    // Put off until control returns to the event loop, so that a body set just before can be laid
    // out and the bar's maximum fits it. With `this` as context, the call is dropped if the grid
    // is gone by then.
    QTimer::singleShot(0, this, [this, wanted] {
        QScrollBar* bar = m_scroll->verticalScrollBar();
        // Leaves two rows in view above the wanted one. For 600 on an axis from 360 that is 240 /
        // 30 - 2 = 6 rows; near the start of the axis the result is negative and becomes 0.
        const double offset = ((wanted - m_input.axis.startMinute) / 30.0 - 2) * kCoverageRow;
        const int target = std::clamp(static_cast<int>(std::lround(offset)), 0, bar->maximum());
        m_scrolling->stop();
        m_scrolling->setStartValue(bar->value());
        m_scrolling->setEndValue(target);
        m_scrolling->start();
    });
}

// The end of the latest scroll, also while it is still moving and after it has finished. Before
// the first one it is the bar's own position.
int RosterCoverageGrid::scrollTarget() const
{
    return m_scrolling->state() == QAbstractAnimation::Running || m_scrolling->endValue().isValid()
               ? m_scrolling->endValue().toInt()
               : m_scroll->verticalScrollBar()->value();
}

// ---- one day ----

RosterCoverageDay::RosterCoverageDay(CoverageActions actions, std::function<void(QDate)> onPickDay, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_chips(new RosterDayChips(std::move(onPickDay), this)),
      m_scroll(coverageScrollArea(this))
{
    setObjectName(QStringLiteral("roster-coverage-day"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_chips);
    column->addWidget(m_scroll, 1);
}

// Builds a fresh body with one column for the chosen day. The time comes from the caller, as this
// view has no clock of its own.
void RosterCoverageDay::setDay(const CoverageWeekInput& input, const QDate& day, const QDateTime& now)
{
    const RosterWeekView& week = input.week;
    m_chips->setDays(week.days(), day);
    // This is -1 for a day outside the week and 0 for its first day; neither has a previous day to
    // take tails from.
    const int at = week.days().indexOf(day);
    // Also decides the empty rows, so here they depend on this day alone, unlike in the week grid.
    const QList<Shift> shifts = week.onDay(day);
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new CoverageGutter(input.axis, body), 0, Qt::AlignTop);
    CoverageColumnInput columnInput{
        .day = day,
        .shifts = shifts,
        .previous = at > 0 ? std::optional(week.onDay(week.days().at(at - 1))) : std::nullopt,
        .axis = input.axis,
        .emptyRows = coverageEmptyRows(input.axis, shifts),
        .names = coverageNames(week),
        .curve = input.busyShown ? input.curve : std::nullopt,
        .gapHours = coverageGapHours(input.gaps, day),
        .now = now,
    };
    m_column = new CoverageColumn(std::move(columnInput), m_actions, body);
    m_column->setFixedHeight(m_column->sizeHint().height());
    row->addWidget(m_column, 1, Qt::AlignTop);
    // Deletes the earlier body along with its column; m_column already points to the new one.
    m_scroll->setWidget(body);
}

// ---- the busy times strip ----

QString busyStripText(const BusyStripInput& input)
{
    // The first case that applies wins, so the order matters: a past week that is still loading
    // gets the sentence about past weeks, not the one about reading sales.
    if (!input.on)
        return QStringLiteral("Shade the hours by how busy you have been.");
    if (!input.currentOrFuture)
        return QStringLiteral("Busy times only show on this week and later. For a week that has gone, the clock on "
                              "People shows what was worked.");
    if (input.loading)
        return QStringLiteral("Reading your sales...");
    if (input.hasData)
        return QStringLiteral("Your sales over the last four weeks.");
    return QStringLiteral("No sales to go on yet. It needs a few weeks of trading.");
}

// Zero and below give the sentence for no gaps, which setInput also asks for directly by passing
// 0.
QString busyGapsText(int gaps)
{
    if (gaps <= 0)
        return QStringLiteral("Every busy hour has a shift.");
    if (gaps == 1)
        return QStringLiteral("1 busy hour with nothing rostered");
    return QString::number(gaps) + QStringLiteral(" busy hours with nothing rostered");
}

namespace {

// A level's square and label in the legend.
class BusyLegendKey : public QWidget {
public:
    BusyLegendKey(BusyLevel level, QWidget* parent) : QWidget(parent), m_level(level)
    {
        const QFontMetrics metrics(textFont(TextRole::bodySmall, font()));
        // A square of 14, a gap of 4, the text and 2 to spare. paintEvent starts the text at 18,
        // the first two added up, so these numbers change together.
        setFixedSize(14 + 4 + metrics.horizontalAdvance(levelLabel()) + 2, std::max(20, metrics.height()));
    }
    QString levelLabel() const { return label(m_level); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& t = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF square(0.5, (height() - 14) / 2.0, 14, 14);
        QPainterPath shape;
        shape.addRoundedRect(square, 3, 3);
        // A level without a shade leaves the square empty, with just its outline.
        painter.fillPath(shape, busyShade(m_level).value_or(Qt::transparent));
        painter.setPen(QPen(t.rule, 1));
        painter.drawPath(shape);
        painter.setFont(textFont(TextRole::bodySmall, font()));
        painter.setPen(t.ink);
        painter.drawText(QRectF(18, 0, width() - 18, height()), Qt::AlignLeft | Qt::AlignVCenter, levelLabel());
    }

private:
    BusyLevel m_level;
};

}  // namespace

RosterBusyTimesStrip::RosterBusyTimesStrip(std::function<void(bool)> onSwitch, std::function<void()> onGaps,
                                           QWidget* parent)
    : QWidget(parent), m_onSwitch(std::move(onSwitch)), m_switch(new PosSwitch(this)), m_text(new QLabel(this)),
      m_legend(new QWidget(this)), m_gaps(new QPushButton(this)), m_noGaps(new QLabel(this))
{
    setObjectName(QStringLiteral("roster-busy-strip"));
    auto* flow = new FlowLayout(12, 2, this);
    flow->setContentsMargins(8, 2, 16, 3);
    m_switch->setObjectName(QStringLiteral("busy-times-switch"));
    m_switch->setCheckable(true);
    m_switch->setMinimumSize(52, 48);   // a thumb's target; the track is drawn centred
    m_switch->setAccessibleName(QStringLiteral("Busy times"));
    // The signal comes for changes made in code too, which is why setInput blocks it.
    connect(m_switch, &PosSwitch::toggled, this, [this](bool on) {
        if (m_onSwitch)
            m_onSwitch(on);
    });
    auto* switchLabel = new QLabel(QStringLiteral("Busy times"), this);
    setTextRole(switchLabel, TextRole::labelLarge, TextTone::ink);
    auto* switchBox = new QWidget(this);
    auto* switchRow = new QHBoxLayout(switchBox);
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->setSpacing(8);
    switchRow->addWidget(m_switch);
    switchRow->addWidget(switchLabel);
    flow->addWidget(switchBox);
    m_text->setObjectName(QStringLiteral("busy-times-text"));
    m_text->setWordWrap(true);
    setTextRole(m_text, TextRole::bodySmall, TextTone::muted);
    flow->addWidget(m_text);
    auto* legendRow = new QHBoxLayout(m_legend);
    legendRow->setContentsMargins(0, 0, 0, 0);
    legendRow->setSpacing(12);
    for (const BusyLevel level : {BusyLevel::quiet, BusyLevel::busy, BusyLevel::veryBusy})
        legendRow->addWidget(new BusyLegendKey(level, m_legend));
    m_legend->setObjectName(QStringLiteral("busy-legend"));
    flow->addWidget(m_legend);
    m_gaps->setObjectName(QStringLiteral("busy-gaps"));
    m_gaps->setProperty("variant", "text");
    m_gaps->setIcon(posIcon(PosIcon::warning, TextTone::statusActionRequired));
    m_gaps->setIconSize(QSize(16, 16));
    setTextRole(m_gaps, TextRole::labelLarge, TextTone::statusActionRequired);
    m_gaps->setMinimumHeight(48);
    // The callback lives in this connection and not in a member; an empty one makes the button do
    // nothing.
    connect(m_gaps, &QPushButton::clicked, this, [onGaps = std::move(onGaps)] {
        if (onGaps)
            onGaps();
    });
    flow->addWidget(m_gaps);
    setTextRole(m_noGaps, TextRole::bodySmall, TextTone::muted);
    flow->addWidget(m_noGaps);
    setInput({});
}

void RosterBusyTimesStrip::setInput(const BusyStripInput& input)
{
    // Without the blocker, setting the switch from the input would call m_onSwitch as if the user
    // had tapped it. Signals come back on when the function ends.
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(input.on);
    m_text->setText(busyStripText(input));
    // True just when the sales shading has something to explain. The gap button and the text for
    // no gaps depend on it as well, and since one needs a count above 0 and the other exactly 0,
    // they do not appear together.
    const bool legend = input.on && input.currentOrFuture && !input.loading && input.hasData;
    m_legend->setVisible(legend);
    m_gaps->setVisible(legend && input.gaps > 0);
    m_gaps->setText(busyGapsText(input.gaps));
    m_noGaps->setVisible(legend && input.gaps == 0);
    m_noGaps->setText(busyGapsText(0));
}

QString RosterBusyTimesStrip::explanation() const
{
    return m_text->text();
}

bool RosterBusyTimesStrip::showsLegend() const
{
    // isHidden looks at the legend's own setting, so the answer also holds before the window is
    // shown, when isVisible would be false.
    return !m_legend->isHidden();
}

QString RosterBusyTimesStrip::noGapsText() const
{
    return m_noGaps->isHidden() ? QString() : m_noGaps->text();
}

void RosterBusyTimesStrip::paintEvent(QPaintEvent*)
{
    const PosTokens& t = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setPen(QPen(t.rule, 1));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

}  // namespace brelvo
