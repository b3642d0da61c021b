/*
 * Paints a report as a grid of squares, one row per report line and one column per period, with
 * the row names and totals fixed at the left while the squares scroll sideways. AdherenceGrid owns
 * the report and the geometry; the two painted surfaces read both from it, which keeps names and
 * squares level. Mouse positions go the other way: the cell surface turns a point into a row and
 * column and passes them to the grid for the tooltip or the tap. The legend draws its samples with
 * the same paint helpers as the grid.
 */
#include "features/food_safety/ui/reports/adherence_grid.h"

#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/status_pill.h"
#include "core/theme/text_role.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// Day and month names come from this fixed locale, so labels and tooltips do not change with the
// system language.
const QLocale kGridEnglish(QLocale::English, QLocale::UnitedKingdom);

// Adds an "s" for any count but 1: "1 record", "2 records", "0 records".
QString gridCount(int count, const QString& noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

QString gridColumnLabel(const QDateTime& start, ReportBucket bucket)
{
    return bucket == ReportBucket::week ? QStringLiteral("week of ") + dayLabel(start) : dayLabel(start);
}

QColor toneInk(StatusTone tone, const QWidget* context)
{
    return resolveStatusTone(tone, context)->ink;
}

// One square as the grid and the legend draw it.
void paintSquare(QPainter& painter, const QRectF& box, std::optional<CellCoverage> coverage, const QWidget* context,
                 double barWidth)
{
    const PosTokens& tokens = PosTokensContext::of(context);
    painter.setPen(Qt::NoPen);
    // No coverage draws an outline only. The half-pixel inset keeps the one-pixel stroke inside
    // the box, where a path along the edge would spill half of it outside.
    if (!coverage) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(tokens.rule, 1));
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        return;
    }
    painter.setBrush(toneInk(*coverage == CellCoverage::filed ? StatusTone::pass : StatusTone::actionRequired, context));
    painter.drawRoundedRect(box, 4, 4);
    // A draft is told apart by shape as well as colour: a two-pixel bar in the surface colour lies
    // across the middle of the filled square.
    if (*coverage == CellCoverage::draft) {
        painter.setBrush(tokens.surface);
        const QRectF bar(box.center().x() - barWidth / 2, box.center().y() - 1, barWidth, 2);
        painter.drawRoundedRect(bar, 1, 1);
    }
}

// The border takes the surface colour, which sets the dot off from the square beneath it. The
// legend draws its dot on its own and goes without.
void paintDot(QPainter& painter, const QPointF& centre, const QWidget* context, bool bordered)
{
    const PosTokens& tokens = PosTokensContext::of(context);
    painter.setBrush(toneInk(StatusTone::fail, context));
    painter.setPen(bordered ? QPen(tokens.surface, 1.5) : Qt::NoPen);
    painter.drawEllipse(centre, 4.5, 4.5);
}

// The names and totals that stay put while the squares scroll.
class RowLabels : public QWidget {
public:
    // Keeps a reference and no copy, so the report has to outlive this widget. The grid passes its
    // own member.
    explicit RowLabels(const FoodSafetyReport& report) : m_report(report) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const PosTokens& tokens = PosTokensContext::of(this);
        QFont small = textFont(TextRole::bodySmall, font());
        painter.setFont(small);
        const QFontMetricsF metrics(small);
        // Rows start below the month band and advance by one pitch, the same steps as cellRect()
        // uses, so each name lines up with its squares.
        int y = AdherenceGrid::kBand;
        for (const AdherenceRow& row : m_report.rows) {
            const QString total = QString::number(row.records);
            const double totalWidth = metrics.horizontalAdvance(total);
            const QRectF line(0, y, width() - 8, AdherenceGrid::kPitch);
            painter.setPen(tokens.inkMuted);
            painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, total);
            painter.setPen(tokens.ink);
            // The total is drawn in full and the name gets what is left after a gap of 6, cut with
            // an ellipsis if need be. The floor of 0 covers a strip narrower than the total.
            const double nameRoom = std::max(0.0, line.width() - totalWidth - 6);
            painter.drawText(QRectF(0, y, nameRoom, AdherenceGrid::kPitch), Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(row.name, Qt::ElideRight, nameRoom));
            y += AdherenceGrid::kPitch;
        }
    }

private:
    const FoodSafetyReport& m_report;
};

}  // namespace

// The month band and the squares, one painted surface.
class AdherenceCells : public QWidget {
public:
    // Without mouse tracking, move events would come only while a button is held, and the pointing
    // hand would not appear on hover.
    explicit AdherenceCells(AdherenceGrid& grid) : m_grid(grid) { setMouseTracking(true); }

    QSize sizeHint() const override
    {
        const FoodSafetyReport& report = m_grid.report();
        return {int(report.columns.size()) * AdherenceGrid::kPitch,
                AdherenceGrid::kBand + int(report.rows.size()) * AdherenceGrid::kPitch + 2};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Gives the row and column under a point, or {-1, -1} outside the squares. The thin gaps
    // between squares count towards the cell they follow, as the division is by the pitch and not
    // by the square's size.
    std::pair<int, int> cellAt(const QPoint& point) const
    {
        const FoodSafetyReport& report = m_grid.report();
        // Has to come before the divisions: integer division rounds towards zero, so a point just
        // left of the surface or just above the first row would otherwise land in column 0 or row
        // 0.
        if (point.y() < AdherenceGrid::kBand || point.x() < 0)
            return {-1, -1};
        const int row = (point.y() - AdherenceGrid::kBand) / AdherenceGrid::kPitch;
        const int column = point.x() / AdherenceGrid::kPitch;
        if (row >= report.rows.size() || column >= report.columns.size())
            return {-1, -1};
        return {row, column};
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const auto [row, column] = cellAt(help->pos());
            // The cell's rectangle goes along with the text, so the tip closes once the pointer
            // leaves that square instead of lingering over its neighbour.
            if (row < 0)
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), m_grid.tooltipAt(row, column), this,
                                   m_grid.cellRect(row, column));
            return true;
        }
        return QWidget::event(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const auto [row, column] = cellAt(event->position().toPoint());
        // value() returns a default cell when a row has fewer cells than the report has columns,
        // where plain indexing would run past the end.
        const bool tappable = row >= 0 && !m_grid.report().rows[row].cells.value(column).isEmpty();
        if (tappable)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
    void leaveEvent(QEvent*) override { unsetCursor(); }
    void mousePressEvent(QMouseEvent* event) override { m_pressed = cellAt(event->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const auto at = cellAt(event->position().toPoint());
        // A tap needs the left button released over the same cell that was pressed, so dragging to
        // another square cancels it. The last test is needed because a press and release both
        // outside the squares also compare equal, at {-1, -1}.
        if (event->button() == Qt::LeftButton && at == m_pressed && at.first >= 0)
            m_grid.tapCell(at.first, at.second);
        m_pressed = {-1, -1};
    }
    void paintEvent(QPaintEvent*) override
    {
        const FoodSafetyReport& report = m_grid.report();
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont label = textFont(TextRole::labelSmall, font());
        painter.setFont(label);
        int x = 0;
        for (const MonthSpan& span : monthSpans(report.columns)) {
            const int width = span.columns * AdherenceGrid::kPitch;
            // Each span starts with a one-pixel rule, even when it is too narrow to carry a label.
            painter.fillRect(QRect(x, 0, 1, AdherenceGrid::kBand), tokens.rule);
            if (!span.label.isEmpty()) {
                painter.setPen(tokens.inkMuted);
                painter.drawText(QRect(x + 4, 0, width - 4, AdherenceGrid::kBand), Qt::AlignLeft | Qt::AlignVCenter,
                                 span.label);
            }
            x += width;
        }
        for (int row = 0; row < report.rows.size(); ++row) {
            const AdherenceRow& line = report.rows[row];
            for (int column = 0; column < line.cells.size(); ++column) {
                const AdherenceCell& cell = line.cells[column];
                const QRectF box = m_grid.cellRect(row, column);
                paintSquare(painter, box, cell.coverage, this, 9);
                // The dot is painted after its square so that it lies on top. Its centre is 3.5 in
                // from the corner and its radius 4.5, so it reaches one pixel past the square's
                // edges.
                if (cell.exceptions > 0)
                    paintDot(painter, QPointF(box.right() - 3.5, box.top() + 3.5), this, true);
            }
        }
    }

private:
    AdherenceGrid& m_grid;
    std::pair<int, int> m_pressed{-1, -1};
};

QString dayLabel(const QDateTime& day)
{
    const QDate date = day.date();
    return kGridEnglish.dayName(date.dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ') + QString::number(date.day())
           + QLatin1Char(' ') + kGridEnglish.monthName(date.month(), QLocale::ShortFormat);
}

// The first line names the row and the period, the second holds the counts, with exceptions and
// drafts left out at zero. Two records with one exception and one draft read "2 records · 1
// exception · 1 incomplete".
QString adherenceTooltip(const AdherenceRow& row, const AdherenceCell& cell, ReportBucket bucket)
{
    const QString head = row.name + QStringLiteral(" · ") + gridColumnLabel(cell.start, bucket) + QLatin1Char('\n');
    if (cell.isEmpty())
        return head + QStringLiteral("No record filed");
    QStringList parts{gridCount(cell.records, QStringLiteral("record"))};
    if (cell.exceptions > 0)
        parts.append(gridCount(cell.exceptions, QStringLiteral("exception")));
    if (cell.drafts > 0)
        parts.append(QString::number(cell.drafts) + QStringLiteral(" incomplete"));
    return head + parts.join(QStringLiteral(" · "));
}

// Groups neighbouring columns of the same month. Weeks starting 30 Jan, 6 Feb and 13 Feb give a
// span of one column with no label and a span of two labelled "Feb".
QList<MonthSpan> monthSpans(const QList<QDateTime>& columns)
{
    QList<MonthSpan> spans;
    QString current;
    for (const QDateTime& column : columns) {
        const QString month = kGridEnglish.monthName(column.date().month(), QLocale::ShortFormat);
        if (spans.isEmpty() || month != current) {
            spans.append({0, month});
            current = month;
        }
        ++spans.last().columns;
    }
    // A single column is too narrow for a month name, so only its label goes. The span itself
    // stays, because the painter adds up the column counts to place the spans after it.
    for (MonthSpan& span : spans)
        if (span.columns < 2)
            span.label.clear();
    return spans;
}

int adherenceLabelWidth(double widestName, double widestTotal, int available)
{
    // Adds the gap of 6 between name and total and the right margin of 8 that RowLabels paints
    // with, plus 4 to spare.
    const double needed = widestName + 6 + widestTotal + 8 + 4;
    // The strip may take 45% of the width, held between 110 and 420. At 400 available the limit is
    // 180, so a needed 288 is cut to 180 and long names are elided. At 200 the share would be 90,
    // but the limit stays at 110, which also keeps the next clamp's lower bound from exceeding its
    // upper one.
    const double upper = std::clamp(0.45 * available, 110.0, 420.0);
    return int(std::ceil(std::clamp(needed, 110.0, upper)));
}

// Both surfaces are tied to this grid and its report member, not to the constructor's argument,
// which has been moved from by the time they are built.
AdherenceGrid::AdherenceGrid(FoodSafetyReport report, OnTap onTap, QWidget* parent)
    : QWidget(parent),
      m_report(std::move(report)),
      m_onTap(std::move(onTap)),
      m_labels(new RowLabels(m_report)),
      m_cells(new AdherenceCells(*this)),
      m_scroll(clearScrollArea(QStringLiteral("fs-adherence-scroll"), Qt::Horizontal))
{
    setObjectName(QStringLiteral("fs-adherence-grid"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_labels->setObjectName(QStringLiteral("fs-adherence-names"));
    row->addWidget(m_labels, 0, Qt::AlignTop);
    m_cells->setObjectName(QStringLiteral("fs-adherence-cells"));
    // The surface keeps its full size instead of being squeezed to the viewport, and that is what
    // makes the squares scroll when the columns do not fit.
    m_scroll->setWidgetResizable(false);
    m_scroll->setWidget(m_cells);
    m_cells->resize(m_cells->sizeHint());
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    row->addWidget(m_scroll, 1);
    // Room for the horizontal scroll bar is set aside whether or not it shows, so its appearance
    // neither covers the last row nor changes the grid's height.
    const int height = m_cells->sizeHint().height() + m_scroll->horizontalScrollBar()->sizeHint().height();
    m_labels->setFixedHeight(m_cells->sizeHint().height());
    setFixedHeight(height);
    measure();
}

int AdherenceGrid::labelWidth() const
{
    return m_labels->width();
}

// Position in the cell surface's own coordinates, one pixel in from the pitch on each axis.
// Painting and tooltips both take it from here, and cellAt() has to remain its inverse.
QRect AdherenceGrid::cellRect(int row, int column) const
{
    return QRect(column * kPitch + 1, kBand + row * kPitch + 1, kCell, kCell);
}

// Checks the indices itself, so it can be called with any pair. An empty cell, or a grid built
// without a callback, ignores the tap.
void AdherenceGrid::tapCell(int row, int column)
{
    if (row < 0 || row >= m_report.rows.size() || column < 0 || column >= m_report.rows[row].cells.size())
        return;
    const AdherenceCell& cell = m_report.rows[row].cells[column];
    if (!cell.isEmpty() && m_onTap)
        m_onTap(m_report.rows[row], cell);
}

QString AdherenceGrid::tooltipAt(int row, int column) const
{
    return adherenceTooltip(m_report.rows.at(row), m_report.rows.at(row).cells.at(column), m_report.bucket);
}

void AdherenceGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    measure();
}

// The label strip's width depends on text metrics, so a new font needs a new measurement even when
// the grid keeps its size.
void AdherenceGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        measure();
}

// Takes the widest name and the widest total separately, since they may come from different rows.
// The font must be the one RowLabels paints with, or names would be cut too early or too late.
void AdherenceGrid::measure()
{
    const QFontMetricsF metrics(textFont(TextRole::bodySmall, font()));
    double name = 0;
    double total = 0;
    for (const AdherenceRow& row : m_report.rows) {
        name = std::max(name, metrics.horizontalAdvance(row.name));
        total = std::max(total, metrics.horizontalAdvance(QString::number(row.records)));
    }
    const int width = adherenceLabelWidth(name, total, std::max(1, this->width()));
    // Setting a fixed width makes the layout run again, so it is skipped when nothing changed;
    // this runs on each resize.
    if (m_labels->width() != width)
        m_labels->setFixedWidth(width);
}

AdherenceLegend::AdherenceLegend(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fs-adherence-legend"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* keys = new QWidget;
    auto* flow = new FlowLayout(16, 8, keys);
    flow->setContentsMargins(0, 0, 0, 0);
    enum class Swatch { recorded, incomplete, blank, exception };
    // This class is local to the constructor, so it can use the Swatch enum declared just above
    // it. The samples are 16 pixels square and pass a draft bar of 8, against 9 in the grid.
    class SwatchView : public QWidget {
    public:
        explicit SwatchView(Swatch kind) : m_kind(kind) { setFixedSize(16, 16); }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF box(0, 0, 16, 16);
            switch (m_kind) {
            case Swatch::recorded: paintSquare(painter, box, CellCoverage::filed, this, 8); break;
            case Swatch::incomplete: paintSquare(painter, box, CellCoverage::draft, this, 8); break;
            case Swatch::blank: paintSquare(painter, box, std::nullopt, this, 8); break;
            case Swatch::exception: paintDot(painter, box.center(), this, false); break;
            }
        }

    private:
        Swatch m_kind;
    };
    const std::pair<Swatch, const char*> entries[] = {{Swatch::recorded, "Recorded"},
                                                      {Swatch::incomplete, "Incomplete"},
                                                      {Swatch::blank, "No record filed"},
                                                      {Swatch::exception, "Exception"}};
    for (const auto& [kind, text] : entries) {
        auto* key = new QWidget;
        auto* line = new QHBoxLayout(key);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(new SwatchView(kind));
        QLabel* label = fsText(QString::fromUtf8(text), TextRole::bodySmall, TextTone::ink);
        label->setObjectName(QStringLiteral("fs-legend-key"));
        line->addWidget(label);
        flow->addWidget(key);
    }
    column->addWidget(keys);
    column->addWidget(fsWrappedText(kNote, TextRole::bodySmall, TextTone::muted, QStringLiteral("fs-legend-note")));
}

// Finds the labels by the object name the constructor gave them, so that name has to stay the same
// in both places.
QStringList AdherenceLegend::keyLabels() const
{
    QStringList labels;
    for (const QLabel* label : findChildren<QLabel*>(QStringLiteral("fs-legend-key")))
        labels.append(label->text());
    return labels;
}

}  // namespace brelvo
