/*
 * Builds and paints the week table as nested scroll areas: the outer one moves everything
 * sideways, the inner one moves just the rows up and down between a fixed header and footers. Each
 * setWeek call rebuilds header, rows and footers from the view and refills the lists that the read
 * accessors answer from, so those always describe the last week set. Clicks travel the other way,
 * from a cell or card through the callbacks given at construction. The small widgets in the
 * unnamed namespace only paint, and all share the same column widths so that their edges line up.
 */
#include "features/roster/ui/roster_week_grid.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"
#include "features/food_safety/model/day_key.h"
#include "features/roster/ui/shift_card.h"
#include "utils/date_extensions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// Header, rows and footers are separate layouts that line up only because they all use these two
// widths; the table's fixed width comes from the same class.
constexpr int kGridNameWidth = RosterWeekView::nameColumnWidth;
constexpr int kGridDayWidth = RosterWeekView::dayColumnWidth;
constexpr int kGridCellMinHeight = 44;
constexpr int kGridEmptyCell = 32;
constexpr char16_t kGridTimerGlyph = 0xe425;   // the icon font's "timer"

// A painted strip: the sunken surface with a rule along one edge.
class RosterGridStrip : public QWidget {
public:
    // `ruleOnTop`: a footer's rule; a header's runs along the bottom. A footer also rules its days apart.
    RosterGridStrip(bool ruleOnTop, QWidget* parent) : QWidget(parent), m_ruleOnTop(ruleOnTop) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& t = PosTokensContext::of(this);
        QPainter painter(this);
        painter.fillRect(rect(), t.well);
        painter.setPen(QPen(t.rule, 1));
        // A one-pixel line at height() would fall outside the widget, so the bottom rule sits on
        // the last pixel row.
        const int y = m_ruleOnTop ? 0 : height() - 1;
        painter.drawLine(0, y, width(), y);
        // The first line falls where the name column ends, then one per day column. The header
        // needs none of this, as its day headings each draw their own left rule.
        if (m_ruleOnTop)
            for (int x = kGridNameWidth; x < width(); x += kGridDayWidth)
                painter.drawLine(x, 0, x, height());
    }

private:
    bool m_ruleOnTop;
};

// One day's heading: the weekday over the date.
class RosterGridDayHeading : public QWidget {
public:
    RosterGridDayHeading(QDate day, bool today, QWidget* parent) : QWidget(parent), m_day(day), m_today(today)
    {
        setFixedWidth(kGridDayWidth);
        const QFontMetrics top(textFont(TextRole::labelLarge, font()));
        const QFontMetrics under(textFont(TextRole::bodySmall, font()));
        // The same sums as in paintEvent: 6 above, the two lines, 6 below. Change the offsets in
        // both places together.
        setFixedHeight(6 + top.height() + under.height() + 6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& t = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setPen(QPen(t.rule, 1));
        painter.drawLine(0, 0, 0, height());
        // Today is marked by the heavier weekday alone; colours and the date line stay the same.
        const QFont top = textFont(TextRole::labelLarge, font(), m_today ? QFont::Bold : QFont::Medium);
        const QFont under = textFont(TextRole::bodySmall, font());
        const int lineHeight = QFontMetrics(top).height();
        painter.setFont(top);
        painter.setPen(t.ink);
        painter.drawText(QRect(8, 6, width() - 16, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         formatDate(m_day.startOfDay(), QStringLiteral("EEE")));
        painter.setFont(under);
        painter.setPen(t.inkMuted);
        painter.drawText(QRect(8, 6 + lineHeight, width() - 16, QFontMetrics(under).height()),
                         Qt::AlignLeft | Qt::AlignVCenter, formatDate(m_day.startOfDay(), QStringLiteral("d MMM")));
    }

private:
    QDate m_day;
    bool m_today;
};

// The name cell: the row's label and its second line, which warns when over the cap.
class RosterGridNameCell : public QWidget {
public:
    RosterGridNameCell(QString label, QString second, bool warn, QWidget* parent)
        : QWidget(parent), m_label(std::move(label)), m_second(std::move(second)), m_warn(warn)
    {
        setFixedWidth(kGridNameWidth);
        const int lines = QFontMetrics(textFont(TextRole::bodyMedium, font())).height() +
                          (m_second.isEmpty() ? 0 : QFontMetrics(textFont(TextRole::bodySmall, font())).height());
        // A minimum and not a fixed height, because the row may be made taller by a day with
        // several cards.
        setMinimumHeight(10 + lines + 10);
        // The painted name is cut with an ellipsis when too long, so the tooltip carries it in
        // full.
        setToolTip(m_label);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& t = PosTokensContext::of(this);
        QPainter painter(this);
        const QFont name = textFont(TextRole::bodyMedium, font(), QFont::DemiBold);
        const QFont second = textFont(TextRole::bodySmall, font(), m_warn ? QFont::Bold : QFont::Normal);
        const int nameHeight = QFontMetrics(name).height();
        const int secondHeight = m_second.isEmpty() ? 0 : QFontMetrics(second).height();
        const int textWidth = width() - 16;
        // Centres the one or two lines as a block. In a cell 60 high with lines of 20 and 16, the
        // name starts at 12 and the second line at 32.
        int y = (height() - nameHeight - secondHeight) / 2;
        painter.setFont(name);
        painter.setPen(t.ink);
        painter.drawText(QRect(8, y, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(name).elidedText(m_label, Qt::ElideRight, textWidth));
        if (m_second.isEmpty())
            return;
        y += nameHeight;
        painter.setFont(second);
        painter.setPen(m_warn ? t.warn : t.inkMuted);
        painter.drawText(QRect(8, y, textWidth, secondHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(second).elidedText(m_second, Qt::ElideRight, textWidth));
    }

private:
    QString m_label;
    QString m_second;
    bool m_warn;
};

// A row's background and its bottom rule.
class RosterGridRow : public QWidget {
public:
    RosterGridRow(bool highlighted, QWidget* parent) : QWidget(parent), m_highlighted(highlighted) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& t = PosTokensContext::of(this);
        QPainter painter(this);
        if (m_highlighted)
            painter.fillRect(rect(), t.accentWash);
        painter.setPen(QPen(t.rule, 1));
        painter.drawLine(0, height() - 1, width(), height() - 1);
    }

private:
    bool m_highlighted;
};

// The clock records of a cell, behind a timer mark.
class RosterGridActualsLine : public QWidget {
public:
    RosterGridActualsLine(QString text, QWidget* parent) : QWidget(parent), m_text(std::move(text))
    {
        // One pixel above the text and two below, the same ones paintEvent takes off again before
        // placing glyph and text.
        setFixedHeight(1 + QFontMetrics(textFont(TextRole::labelSmall, font())).height() + 2);
        setToolTip(m_text);
        // A click on this line lands on the cell beneath, so it adds a shift just as a click on
        // the bare cell does.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& t = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect line = rect().adjusted(0, 1, 0, -2);
        painter.setFont(iconFont(11));
        painter.setPen(t.inkMuted);
        // An 11 by 11 box around the line's middle. The text starts at 13, which leaves 2 pixels
        // between them.
        painter.drawText(QRect(0, line.center().y() - 5, 11, 11), Qt::AlignCenter, QString(QChar(kGridTimerGlyph)));
        const QFont small = textFont(TextRole::labelSmall, font());
        painter.setFont(small);
        const QRect text = line.adjusted(13, 0, 0, 0);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(small).elidedText(m_text, Qt::ElideRight, text.width()));
    }

private:
    QString m_text;
};

// True for a day marked off and also for one given as time spans with no span in it. Any other
// kind, or at least one span, counts as available, even if only for part of the day.
bool rosterOffThatDay(const Staff& member, const QDate& day)
{
    const DayAvailability availability = member.availabilityFor(day);
    return availability.kind() == DayAvailability::Kind::off ||
           (availability.kind() == DayAvailability::Kind::spans && availability.spans().isEmpty());
}

// "8 h", "8 / 38 h", or nothing for someone with no hours and no cap.
QString rosterRowSecondLine(const Staff& member, double hours)
{
    if (hours <= 0 && !member.maxHoursPerWeek)
        return {};
    // With a cap the line appears even at zero hours, so the room left in the week can be read
    // from it.
    if (member.maxHoursPerWeek)
        return formatRosterHours(hours) + QStringLiteral(" / ") + QString::number(*member.maxHoursPerWeek) +
               QStringLiteral(" h");
    return formatRosterHours(hours) + QStringLiteral(" h");
}

}  // namespace

// Draws from the painter's origin and puts its state back, so the caller's pen and clip survive.
void HatchPainter::paint(QPainter& painter, const QSize& size) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(QRect(QPoint(0, 0), size));
    painter.setPen(QPen(colour, 1));
    const int h = size.height();
    // Starts at minus the height because each line leans right by that much; starting at 0 would
    // leave the upper left corner bare. For 100 by 44 the first line runs from (-44, 44) to (0,
    // 0), the next reaches the top at 7, and the last starts at 96. The clip trims what sticks
    // out.
    for (int x = -h; x < size.width(); x += gap)
        painter.drawLine(QPointF(x, h), QPointF(x + h, 0));
    painter.restore();
}

RosterDayCell::RosterDayCell(QDate day, std::optional<QString> staffId, bool hatched, std::function<void()> onTap,
                             QWidget* parent)
    : QWidget(parent), m_day(day), m_staffId(std::move(staffId)), m_hatched(hatched), m_onTap(std::move(onTap))
{
    setFixedWidth(kGridDayWidth);
    setMinimumHeight(kGridCellMinHeight);
    setCursor(Qt::PointingHandCursor);
    // The name joins the day key and the staff id; a cell of the open row has nothing after the
    // last dash.
    setObjectName(QStringLiteral("roster-cell-") + dayKey(day) + QLatin1Char('-') + m_staffId.value_or(QString()));
}

QList<ShiftCard*> RosterDayCell::cards() const
{
    // The cards are found through the widget tree, not a list of their own, so they must stay
    // direct children of the cell.
    return findChildren<ShiftCard*>(Qt::FindDirectChildrenOnly);
}

void RosterDayCell::paintEvent(QPaintEvent*)
{
    const PosTokens& t = PosTokensContext::of(this);
    QPainter painter(this);
    // The hatching goes first so that the left rule lies on top of it; cards are child widgets and
    // cover both.
    if (m_hatched)
        HatchPainter{t.rule}.paint(painter, size());
    painter.setPen(QPen(t.rule, 1));
    painter.drawLine(0, 0, 0, height());
}

void RosterDayCell::mousePressEvent(QMouseEvent* event)
{
    // A plain QWidget ignores a press, which would hand it to the parent and the release with it.
    // Accepting it here is what brings the release to this cell.
    event->accept();
}

void RosterDayCell::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // The tap counts on release, with the left button and still inside the cell, so dragging off
    // before letting go cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

// The table and rows area are built in the initialiser list, which runs in the order the members
// are declared: m_table has to stay declared ahead of the layout and the rows area that use it.
RosterWeekGrid::RosterWeekGrid(RosterWeekGridActions actions, QWidget* parent)
    : QScrollArea(parent), m_actions(std::move(actions)), m_table(new QWidget), m_tableLayout(new QVBoxLayout(m_table)),
      m_rowsArea(new QScrollArea(m_table))
{
    setObjectName(QStringLiteral("roster-week-grid"));
    setProperty("clear", true);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // The outer area never scrolls vertically; if it did, header and footers would leave with the
    // rows. The inner area below is the reverse and has no sideways bar.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setObjectName(QStringLiteral("roster-week-table"));
    m_table->setFixedWidth(RosterWeekView::gridWidth);
    m_tableLayout->setContentsMargins(0, 0, 0, 0);
    m_tableLayout->setSpacing(0);
    m_rowsArea->setProperty("clear", true);
    m_rowsArea->setFrameShape(QFrame::NoFrame);
    m_rowsArea->setWidgetResizable(true);
    m_rowsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The stretch gives the rows all the height that header and footers leave over.
    m_tableLayout->addWidget(m_rowsArea, 1);
    // The table had no parent until here; the scroll area now owns it.
    setWidget(m_table);
}

// Safe to call repeatedly, but it destroys the previous rows, so a cell pointer got from cellOf
// must not be kept across a call.
void RosterWeekGrid::setWeek(const RosterWeekView& view, const std::optional<RosterActuals>& actuals,
                             const QMap<QString, StaffPay>& rates, const QDate& today)
{
    // Read before the rows are replaced and put back afterwards, so that a reload does not send
    // the reader to the top. The scroll bar clamps it to the range it then has.
    const int scrolled = m_rowsArea->verticalScrollBar()->value();
    for (QWidget* old : {m_header, m_hoursFooter, m_costFooter})
        if (old) {
            // deleteLater only takes effect back in the event loop; until then the old strip would
            // keep its place in the layout next to the new one.
            m_tableLayout->removeWidget(old);
            old->deleteLater();
        }
    // The cost footer may not be made again below, and showsCost tests this very pointer.
    m_header = m_hoursFooter = m_costFooter = nullptr;
    // makeRow appends to these three lists, so they have to be empty before the first row is made.
    // The cell pointers also belong to rows about to be destroyed.
    m_rowTexts.clear();
    m_overCap.clear();
    m_cells.clear();

    auto* header = new RosterGridStrip(false, m_table);
    header->setObjectName(QStringLiteral("roster-grid-header"));
    auto* headerLayout = new QHBoxLayout(header);
    // Leaves the name column's width free, so the first heading stands over the first day cell.
    headerLayout->setContentsMargins(kGridNameWidth, 0, 0, 0);
    headerLayout->setSpacing(0);
    for (const QDate& day : view.days())
        headerLayout->addWidget(new RosterGridDayHeading(day, dayKey(day) == dayKey(today), header));
    m_header = header;
    // The rows area stays in the layout from week to week: the header goes in above it at 0, and
    // the footers are appended below it.
    m_tableLayout->insertWidget(0, header);

    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("roster-grid-rows"));
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    // The open shifts are always row 0, which puts the person at position i in row i + 1. The
    // accessors count rows by the order of these calls, while the index passed in only names the
    // widget, so keep the two in step.
    rowsLayout->addWidget(makeRow(view, std::nullopt, actuals, 0));
    // This notice is not a row: the row lists then hold the open row alone.
    if (view.staff().isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No staff to roster yet. Add people under Staff."), rows);
        none->setObjectName(QStringLiteral("roster-no-staff"));
        none->setWordWrap(true);
        none->setContentsMargins(24, 24, 24, 24);
        setTextRole(none, TextRole::bodyMedium, TextTone::muted);
        rowsLayout->addWidget(none);
    }
    for (int i = 0; i < view.staff().size(); ++i)
        rowsLayout->addWidget(makeRow(view, view.staff().at(i), actuals, i + 1));
    // Takes up spare height, so a short list keeps its rows at the top and does not spread them
    // out.
    rowsLayout->addStretch(1);
    m_rowsArea->setWidget(rows);   // the old rows go with it
    m_rows = rows;
    m_rowsArea->verticalScrollBar()->setValue(scrolled);

    m_hours.clear();
    for (const QDate& day : view.days())
        m_hours.append(formatRosterHours(view.hoursOn(day)));
    m_hoursFooter = makeFooter(QStringLiteral("Rostered hours"), m_hours, QStringLiteral("roster-hours-footer"));
    m_tableLayout->addWidget(m_hoursFooter);
    m_costs.clear();
    // Cleared first and filled only here, so costTexts is empty whenever the footer is absent.
    if (view.showsCost(rates)) {
        for (const QDate& day : view.days())
            m_costs.append(view.costOn(day, rates));
        m_costFooter = makeFooter(QStringLiteral("Labour cost"), m_costs, QStringLiteral("roster-cost-footer"));
        m_tableLayout->addWidget(m_costFooter);
    }
}

// Makes one row and records its texts, warning and cells under the same position in the three
// lists. No member means the open row, and the empty staff id then picks the unassigned shifts
// from the view.
QWidget* RosterWeekGrid::makeRow(const RosterWeekView& view, const std::optional<Staff>& member,
                                 const std::optional<RosterActuals>& actuals, int index)
{
    const std::optional<QString> staffId = member ? std::optional<QString>(member->id) : std::nullopt;
    QString label;
    QString second;
    bool warn = false;
    if (member) {
        label = member->displayName();
        const double hours = view.hoursFor(staffId);
        second = rosterRowSecondLine(*member, hours);
        // Only strictly more than the cap warns: with a cap of 38, 38 hours do not and 38.5 do.
        // Someone without a cap is never warned about.
        warn = member->maxHoursPerWeek && hours > *member->maxHoursPerWeek;
    } else {
        label = QStringLiteral("Open shifts");
        if (view.openCount() > 0)
            second = QString::number(view.openCount()) + QStringLiteral(" to fill");
    }
    m_rowTexts.append(second.isEmpty() ? QStringList{label} : QStringList{label, second});
    m_overCap.append(warn);

    // Made without a parent; the caller's layout adopts it. The wash is for the open row alone.
    auto* row = new RosterGridRow(!member, nullptr);
    row->setObjectName(QStringLiteral("roster-row-%1").arg(index));
    auto* layout = new QHBoxLayout(row);
    // The one pixel at the bottom keeps the cells off the rule that the row paints there.
    layout->setContentsMargins(0, 0, 0, 1);
    layout->setSpacing(0);
    layout->addWidget(new RosterGridNameCell(label, second, warn, row));
    QList<RosterDayCell*> cells;
    for (const QDate& day : view.days()) {
        const bool hatched = member && rosterOffThatDay(*member, day);
        // Day and staff id are captured by value, as both are gone by the time of a click. The
        // action is looked up at that moment, and an unset one does nothing.
        auto* cell = new RosterDayCell(day, staffId, hatched, [this, day, staffId] {
            if (m_actions.add)
                m_actions.add(day, staffId);
        }, row);
        auto* cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(4, 4, 4, 4);
        cellLayout->setSpacing(0);
        const QList<Shift> shifts = view.cell(day, staffId);
        // Each card's callbacks hold their own copy of the shift, since this list lives only as
        // long as the loop.
        for (const Shift& shift : shifts)
            cellLayout->addWidget(new ShiftCard(shift, [this, shift] {
                if (m_actions.edit)
                    m_actions.edit(shift);
            }, [this, shift] {
                if (m_actions.duplicate)
                    m_actions.duplicate(shift);
            }, std::nullopt, cell));
        QString clocked;
        // Clock records belong to a person, so the open row has none, and without actuals no row
        // does.
        if (member && actuals) {
            const QList<StaffTime> records = actuals->forCell(member->id, day);
            if (!records.isEmpty())
                clocked = RosterActuals::describeAll(records);
        }
        if (!clocked.isEmpty()) {
            cell->setActualsText(clocked);
            cellLayout->addWidget(new RosterGridActualsLine(clocked, cell));
        }
        // Gives a cell with neither cards nor clock line some height: 32 plus the margins of 4 and
        // 4 makes 40, and the cell's own minimum of 44 still applies.
        if (shifts.isEmpty() && clocked.isEmpty())
            cellLayout->addSpacing(kGridEmptyCell);
        // Cells are as tall as the row's tallest one; the stretch keeps the cards of a quieter day
        // at the top.
        cellLayout->addStretch(1);
        layout->addWidget(cell);
        cells.append(cell);
    }
    m_cells.append(cells);
    return row;
}

QWidget* RosterWeekGrid::makeFooter(const QString& label, const QStringList& texts, const QString& name)
{
    auto* footer = new RosterGridStrip(true, m_table);
    footer->setObjectName(name);
    auto* layout = new QHBoxLayout(footer);
    // The top pixel is left free for the rule that the strip paints at 0.
    layout->setContentsMargins(0, 1, 0, 0);
    layout->setSpacing(0);
    const auto cell = [footer](const QString& text, int width) {
        auto* box = new QLabel(text, footer);
        box->setFixedWidth(width);
        box->setContentsMargins(8, 6, 8, 6);
        setTextRole(box, TextRole::labelMedium, TextTone::ink);
        return box;
    };
    // Same widths as the rows above, so each figure stands under its day.
    layout->addWidget(cell(label, kGridNameWidth));
    for (const QString& text : texts)
        layout->addWidget(cell(text, kGridDayWidth));
    layout->addStretch(1);
    return footer;
}

QList<QStringList> RosterWeekGrid::rowTexts() const
{
    return m_rowTexts;
}

// Row 0 is the open row and day 0 the first day of the view. Anything out of range gives null, as
// does every call before the first setWeek.
RosterDayCell* RosterWeekGrid::cellOf(int row, int day) const
{
    if (row < 0 || row >= m_cells.size() || day < 0 || day >= m_cells.at(row).size())
        return nullptr;
    return m_cells.at(row).at(day);
}

QStringList RosterWeekGrid::hoursTexts() const
{
    return m_hours;
}

QStringList RosterWeekGrid::costTexts() const
{
    return m_costs;
}

bool RosterWeekGrid::showsCost() const
{
    return m_costFooter != nullptr;
}

// False for a row that does not exist, and for row 0, since open shifts have no cap.
bool RosterWeekGrid::overCap(int row) const
{
    return row >= 0 && row < m_overCap.size() && m_overCap.at(row);
}

}  // namespace brelvo
