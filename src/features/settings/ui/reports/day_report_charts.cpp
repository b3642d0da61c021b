/*
 * Builds the day report's column, line and doughnut charts and the revenue chart, turning plain
 * plan structs into Qt Charts widgets. Each builder themes a QChart, fills it and wraps it in a
 * view, which the caller receives as a QWidget. The revenue view keeps its zoom apart from the
 * date axis: wheel, pinch and drag change the zoom, and apply() writes it to the axis. The free
 * functions at the end find that view again by dynamic_cast, so another widget gets no effect or a
 * default value.
 */
#include "features/settings/ui/reports/day_report_charts.h"

#include "common_widgets/chart_gestures.h"
#include "core/theme/text_role.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QXYSeries>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include <QApplication>
#include <QCursor>
#include <QGesture>
#include <QMouseEvent>
#include <QLocale>
#include <QWheelEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <optional>

namespace brelvo {

namespace {

void dayChartTheme(QChart* chart, const PosTokens& tokens)
{
    chart->setBackgroundBrush(tokens.surface);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setLabelColor(tokens.ink);
    chart->legend()->setFont(
        textFont(TextRole::bodySmall, chart->legend()->font(), QFont::Weight(chart->legend()->font().weight())));
}

void dayAxisTheme(QAbstractAxis* axis, const PosTokens& tokens)
{
    axis->setLabelsColor(tokens.inkMuted);
    axis->setGridLineColor(tokens.rule);
    axis->setLinePenColor(tokens.rule);
    axis->setLabelsFont(textFont(TextRole::labelSmall, axis->labelsFont(), axis->labelsFont().weight()));
}

// Runs from 0 to a tenth above the highest value, so the tallest column or point stays clear of
// the top: 200 gives 0 to 220, which applyNiceNumbers then fits to round steps. With nothing above
// zero the range is 0 to 1, as 0 to 0 has no height.
QValueAxis* dayValueAxis(const QString& format, double highest, const PosTokens& tokens)
{
    auto* axis = new QValueAxis;
    axis->setLabelFormat(format);
    axis->setRange(0, highest > 0 ? highest * 1.1 : 1);
    axis->applyNiceNumbers();
    axis->setMinorTickCount(0);
    dayAxisTheme(axis, tokens);
    return axis;
}

QImage dayDiamondMarker(const QColor& colour)
{
    QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the corners outside the diamond are not painted
    // below, so they are cleared here.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath diamond;
    diamond.moveTo(6, 0);
    diamond.lineTo(12, 6);
    diamond.lineTo(6, 12);
    diamond.lineTo(0, 6);
    diamond.closeSubpath();
    painter.fillPath(diamond, colour);
    return image;
}

// Turns the category labels upright once the slots are too narrow for them to lie flat.
class DayReportChartView : public QChartView {
public:
    DayReportChartView(QChart* chart, QBarCategoryAxis* categories) : QChartView(chart), m_categories(categories) {}

protected:
    // Compares the widest label, plus 4 pixels, with the width of one category's slot and picks
    // one angle for all labels. With 12 categories on a 480 pixel plot a slot is 40: a widest
    // label of 36 lies flat, one of 37 turns upright. The angle is set before the base class lays
    // the chart out at its new size.
    void resizeEvent(QResizeEvent* event) override
    {
        if (m_categories && m_categories->count() > 0) {
            // Before the first layout the plot area has no width, so four fifths of the view's
            // width stands in for it. The count is above zero here.
            const double slot = chart()->plotArea().width() > 0 ? chart()->plotArea().width() / m_categories->count()
                                                                : width() * 0.8 / m_categories->count();
            int widest = 0;
            const QFontMetrics metrics(m_categories->labelsFont());
            for (const QString& label : m_categories->categories())
                widest = std::max(widest, metrics.horizontalAdvance(label));
            m_categories->setLabelsAngle(widest + 4 > slot ? -90 : 0);
        }
        QChartView::resizeEvent(event);
    }

private:
    // Null for the doughnut. Not owned: the chart takes the axis over in addAxis.
    QBarCategoryAxis* m_categories;
};

// The background is copied from the chart, so dayChartTheme has to run on the chart first. The
// chart joins the view's scene and is destroyed with it.
QChartView* dayChartView(QChart* chart, const QString& objectName, int height, QBarCategoryAxis* categories = nullptr)
{
    auto* view = new DayReportChartView(chart, categories);
    view->setObjectName(objectName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(height);
    view->setMinimumWidth(240);
    view->setMaximumWidth(600);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(chart->backgroundBrush());
    return view;
}

}  // namespace

// The order of steps matters to Qt Charts: axes and series are added to the chart before
// attachAxis joins them, and legend markers exist only once their series has been added.
QWidget* makeDayReportChart(const DayChartPlan& plan, const PosTokens& tokens)
{
    auto* chart = new QChart;
    dayChartTheme(chart, tokens);
    chart->legend()->setAlignment(Qt::AlignTop);

    auto* categories = new QBarCategoryAxis;
    categories->append(plan.categories.isEmpty() ? QStringList{QString()} : plan.categories);
    dayAxisTheme(categories, tokens);
    categories->setGridLineVisible(false);
    chart->addAxis(categories, Qt::AlignBottom);

    // The highest value per axis, over the series that use it, so those series share one scale.
    double moneyHigh = 0;
    double countHigh = 0;
    for (const DayChartSeries& series : plan.series)
        for (const std::optional<double>& value : series.values)
            if (value)
                (series.onCountAxis ? countHigh : moneyHigh) = std::max(series.onCountAxis ? countHigh : moneyHigh, *value);
    QValueAxis* moneyAxis = dayValueAxis(QStringLiteral("$%.0f"), moneyHigh, tokens);
    QValueAxis* countAxis = dayValueAxis(QStringLiteral("%.0f"), countHigh, tokens);
    // The two axes have steps of their own; a second set of grid lines would not line up with the
    // first.
    countAxis->setGridLineVisible(false);
    chart->addAxis(moneyAxis, Qt::AlignLeft);
    chart->addAxis(countAxis, Qt::AlignRight);

    QStringList names;
    const auto money = plan.money ? plan.money : [](double value) { return QString::number(value, 'f', 2); };
    for (const DayChartSeries& series : plan.series) {
        names << series.name;
        QValueAxis* axis = series.onCountAxis ? countAxis : moneyAxis;
        // Captures copies, since the plan is only borrowed for this call and taps come later.
        // Counts drop trailing zeros: 3 reads 3, 2.5 reads 2.5.
        const auto tip = [money, series, categories = plan.categories](int index, double value) {
            const QString at = categories.value(index);
            const QString shown = series.onCountAxis ? QString::number(value, 'g', 6) : money(value);
            QToolTip::showText(QCursor::pos(), series.name + QStringLiteral("\n") + at + QStringLiteral(": ") + shown);
        };
        if (series.kind == DayChartSeries::Kind::columns) {
            QAbstractBarSeries* bars = nullptr;
            if (series.columnColours.isEmpty()) {
                auto* plain = new QBarSeries;
                auto* set = new QBarSet(series.name);
                // A missing value becomes a 0 column: a set is matched to the categories by
                // position, so leaving one out would shift the rest.
                for (const std::optional<double>& value : series.values)
                    set->append(value.value_or(0));
                set->setColor(series.colour);
                set->setBorderColor(series.colour);
                QObject::connect(set, &QBarSet::clicked, set, [set, tip](int index) { tip(index, set->at(index)); });
                plain->append(set);
                bars = plain;
            } else {
                // One set per column, stacked, so each column takes its own colour in one slot.
                auto* stacked = new QStackedBarSeries;
                // The real values sit on a diagonal. For 4, 7 and 2 the sets are 4 0 0, 0 7 0 and
                // 0 0 2; stacked, each slot shows a single column at its own height.
                for (qsizetype index = 0; index < series.values.size(); ++index) {
                    auto* set = new QBarSet(series.name);
                    for (qsizetype at = 0; at < series.values.size(); ++at)
                        set->append(at == index ? series.values[at].value_or(0) : 0);
                    const QColor colour = series.columnColours.value(index, series.colour);
                    set->setColor(colour);
                    set->setBorderColor(colour);
                    QObject::connect(set, &QBarSet::clicked, set, [set, tip](int at) { tip(at, set->at(at)); });
                    stacked->append(set);
                }
                bars = stacked;
            }
            bars->setName(series.name);
            bars->setBarWidth(plan.columnWidth);
            chart->addSeries(bars);
            bars->attachAxis(categories);
            bars->attachAxis(axis);
            // The legend makes one marker per bar set, so a series coloured by column would repeat
            // its name for each column. The first marker stays and takes the series colour, as it
            // would otherwise show that of the first column.
            const QList<QLegendMarker*> markers = chart->legend()->markers(bars);
            for (qsizetype index = 1; index < markers.size(); ++index)
                markers[index]->setVisible(false);
            if (!markers.isEmpty()) {
                markers.front()->setLabel(series.name);
                markers.front()->setBrush(series.colour);
            }
            continue;
        }
        auto* line = new QLineSeries;
        line->setName(series.name);
        // x is the value's position, where the axis centres that category. A missing value adds no
        // point but still uses up its position: 3, none, 5 gives (0, 3) and (2, 5), joined by a
        // straight line across category 1.
        for (qsizetype index = 0; index < series.values.size(); ++index)
            if (series.values[index])
                line->append(static_cast<double>(index), *series.values[index]);
        QPen pen(series.colour, 2);
        if (series.kind == DayChartSeries::Kind::dashedLine)
            pen.setDashPattern({5.0 / 2, 5.0 / 2});   // in units of the pen's width: 5 and 5 pixels
        line->setPen(pen);
        line->setPointsVisible(true);
        line->setMarkerSize(8);
        if (series.diamonds)
            line->setLightMarker(dayDiamondMarker(series.colour));
        // The signal carries axis units, so a tap a little off a point is rounded to a category: x
        // 2.3 reads category 2.
        QObject::connect(line, &QLineSeries::clicked, line,
                         [tip](const QPointF& point) { tip(qRound(point.x()), point.y()); });
        chart->addSeries(line);
        line->attachAxis(categories);
        line->attachAxis(axis);
    }
    QChartView* view = dayChartView(chart, plan.objectName, plan.height, categories);
    view->setProperty("seriesNames", names);
    return view;
}

// Slices and legend say different things: a slice shows its amount, the legend its name. A legend
// marker starts with its slice's label, so the names are put in once addSeries has made the
// markers.
QWidget* makeDayReportDoughnut(const QString& objectName, const QList<DayDoughnutSlice>& slices, const PosTokens& tokens,
                               int height)
{
    auto* chart = new QChart;
    dayChartTheme(chart, tokens);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* pie = new QPieSeries;
    pie->setHoleSize(0.5);
    pie->setPieSize(0.75);
    QStringList names;
    for (const DayDoughnutSlice& part : slices) {
        QPieSlice* slice = pie->append(part.text, part.amount);
        slice->setColor(part.colour);
        slice->setBorderColor(tokens.surface);
        slice->setLabelVisible(true);
        slice->setLabelColor(tokens.ink);
        names << part.label;
    }
    chart->addSeries(pie);
    const QList<QLegendMarker*> markers = chart->legend()->markers(pie);
    for (qsizetype index = 0; index < markers.size() && index < names.size(); ++index)
        markers[index]->setLabel(names[index]);
    QChartView* view = dayChartView(chart, objectName, height);
    view->setProperty("seriesNames", names);
    return view;
}

// ---- revenue ----

namespace {

// The points a tap on one series reads: the day and the value that series draws for it.
struct RevenueTapSeries {
    QString name;
    QList<QPointF> points;
};

// Shows a window of the span from m_from to m_to. m_zoom holds that window as fractions of the
// span, and m_drag tells a drag from a tap. Neither touches the axis, so a change to m_zoom has to
// be followed by apply().
class RevenueChartView : public QChartView {
public:
    RevenueChartView(QChart* chart, QDateTimeAxis* dates, QDateTime from, QDateTime to, std::function<QString(double)> money)
        : QChartView(chart), m_dates(dates), m_from(from), m_to(to), m_money(std::move(money))
    {
        viewport()->grabGesture(Qt::PinchGesture);
    }
    RevenueChartZoom& zoom() { return m_zoom; }
    // Turns the fractions into dates. For a span of 30 days, position 0.5 and factor 0.1 show day
    // 15 to day 18, counted from m_from.
    void apply()
    {
        const qint64 span = m_from.msecsTo(m_to);
        m_dates->setRange(m_from.addMSecs(qint64(span * m_zoom.position())),
                          m_from.addMSecs(qint64(span * (m_zoom.position() + m_zoom.factor()))));
    }
    double plotWidth() const { return chart()->plotArea().width(); }
    // `scale` above 1 zooms in about `x`, in viewport pixels.
    void zoomAt(double x, double scale)
    {
        // Zero before the first layout, when a pixel cannot yet be turned into a fraction of the
        // plot.
        const double width = plotWidth();
        if (width <= 0)
            return;
        m_zoom.zoom((x - chart()->plotArea().left()) / width, scale);
        apply();
    }
    // Snaps a tap to the point nearest in time; its height plays no part. With a point at each
    // midnight, a tap at 14:00 on 10 June is 10 hours from the 11th and 14 from the 10th, so it
    // reads the 11th. The value shown is the stored one, not the curve's height under the tap.
    void tapped(const RevenueTapSeries& series, const QPointF& at)
    {
        if (series.points.isEmpty())
            return;
        const auto nearest = std::min_element(series.points.begin(), series.points.end(), [&](const QPointF& a, const QPointF& b) {
            return std::abs(a.x() - at.x()) < std::abs(b.x() - at.x());
        });
        const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(nearest->x())).date();
        const QString tip = QLocale().toString(day, QStringLiteral("d MMM yyyy")) + QStringLiteral("\n") +
                            (m_money ? m_money(nearest->y()) : QString::number(nearest->y(), 'f', 2));
        setProperty("tip", tip);
        QToolTip::showText(QCursor::pos(), tip, this);
    }

protected:
    bool viewportEvent(QEvent* event) override
    {
        if (const std::optional<ChartZoomRequest> zoom = chartZoomGesture(event, viewport())) {
            zoomAt(zoom->x, zoom->scale);
            return true;
        }
        return QChartView::viewportEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override
    {
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            QChartView::wheelEvent(event);
            return;
        }
        event->accept();   // claimed, so the page does not scroll with it
        // The exponential lets steps multiply evenly: 120 units up give exp(0.6), about 1.82, and
        // 120 down about 0.55, so the two cancel out.
        zoomAt(event->position().x(), std::exp(event->angleDelta().y() / 200.0));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        m_drag.press(event);
        QChartView::mousePressEvent(event);   // the series see the press, for a tap
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || !m_drag.pressed()) {
            QChartView::mouseMoveEvent(event);
            return;
        }
        const std::optional<double> moved = m_drag.move(event);
        if (!moved)
            return;
        const double width = plotWidth();
        // Pixels become a share of the plot: 50 to the right on a 500 pixel plot pans by -0.1.
        if (width > 0) {
            // The dates follow the finger: dragging right shows earlier days.
            m_zoom.pan(-*moved / width);
            apply();
        }
        event->accept();
    }
    // A series sends clicked when the release reaches it, so holding the release back after a drag
    // keeps a tooltip from opening.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (m_drag.release()) {
            event->accept();   // a drag is no tap
            return;
        }
        QChartView::mouseReleaseEvent(event);
    }

private:
    QDateTimeAxis* m_dates;
    QDateTime m_from;
    QDateTime m_to;
    std::function<QString(double)> m_money;
    RevenueChartZoom m_zoom;
    ChartDrag m_drag;
};

// A day's x position is its local midnight. Points, axis ends and revenueChartPosition share this
// conversion, so they line up.
QDateTime revenueChartTime(QDate day)
{
    return QDateTime(day, QTime(0, 0));
}

}  // namespace

QWidget* makeRevenueChart(const RevenueChartPlan& plan, const PosTokens& tokens)
{
    auto* chart = new QChart;
    dayChartTheme(chart, tokens);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* dates = new QDateTimeAxis;
    dates->setFormat(QStringLiteral("d MMM"));
    dayAxisTheme(dates, tokens);
    chart->addAxis(dates, Qt::AlignBottom);
    auto* values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%.0f"));
    if (plan.top)
        values->setRange(0, *plan.top);
    values->setMinorTickCount(0);
    dayAxisTheme(values, tokens);
    chart->addAxis(values, Qt::AlignLeft);
    QStringList names;

    // Records the name as it stands, so setName has to come before this call.
    const auto attach = [&](QAbstractSeries* series) {
        chart->addSeries(series);
        series->attachAxis(dates);
        series->attachAxis(values);
        names << series->name();
    };
    auto* total = new QSplineSeries;
    total->setName(QStringLiteral("Total"));
    total->setPen(QPen(tokens.success, 2.2));
    for (const RevenueChartPoint& point : plan.current)
        total->append(double(revenueChartTime(point.day).toMSecsSinceEpoch()), point.cash + point.card);
    attach(total);
    QSplineSeries* prior = nullptr;
    if (!plan.prior.isEmpty()) {
        prior = new QSplineSeries;
        prior->setName(QStringLiteral("Prior total"));
        QColor muted = tokens.inkMuted;
        muted.setAlphaF(0.82);
        QPen dashed(muted, 2.2);
        // Dash lengths count in pen widths, so dividing by 2.2 gives 7 pixels drawn and 3 left
        // open.
        dashed.setDashPattern({7 / 2.2, 3 / 2.2});
        prior->setPen(dashed);
        prior->setPointsVisible(true);
        prior->setMarkerSize(3);
        for (const RevenueChartPoint& point : plan.prior)
            prior->append(double(revenueChartTime(point.day).toMSecsSinceEpoch()), point.cash + point.card);
        attach(prior);
    }
    auto* zero = new QLineSeries;
    auto* cashTop = new QLineSeries;
    auto* cardTop = new QLineSeries;
    // Top edges of the two stacked areas. Negative amounts count as 0, so no area's top falls
    // below its bottom: cash 40 and card 60 give 40 and 100, cash -20 and card 60 give 0 and 60.
    // The total line uses the amounts as they are and stands at 40 in the second case.
    for (const RevenueChartPoint& point : plan.current) {
        const double x = double(revenueChartTime(point.day).toMSecsSinceEpoch());
        const double cash = std::max(0.0, point.cash);
        zero->append(x, 0);
        cashTop->append(x, cash);
        cardTop->append(x, cash + std::max(0.0, point.card));
    }
    auto* cash = new QAreaSeries(cashTop, zero);
    cash->setName(QStringLiteral("Cash"));
    QColor cashFill = tokens.success;
    cashFill.setAlphaF(0.28);
    QColor cashEdge = tokens.success;
    cashEdge.setAlphaF(0.7);
    cash->setBrush(cashFill);
    cash->setPen(QPen(cashEdge, 1));
    attach(cash);
    // Card rests on its own copy of the cash line, so that each line has one area as its parent
    // and is deleted with it.
    auto* card = new QAreaSeries(cardTop, new QLineSeries);
    for (const QPointF& point : cashTop->points())
        card->lowerSeries()->append(point);
    card->setName(QStringLiteral("Card"));
    // An area series does not own its lines: they go with it.
    for (QLineSeries* line : {zero, cashTop})
        line->setParent(cash);
    for (QLineSeries* line : {cardTop, card->lowerSeries()})
        line->setParent(card);
    QColor cardFill = tokens.accent;
    cardFill.setAlphaF(0.24);
    card->setBrush(cardFill);
    card->setPen(Qt::NoPen);
    attach(card);

    auto* view = new RevenueChartView(chart, dates, revenueChartTime(plan.from), revenueChartTime(plan.to), plan.money);
    view->setObjectName(QStringLiteral("revenueChart"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(300);
    view->setBackgroundBrush(tokens.surface);
    view->setProperty("seriesNames", names);
    // A tap reads the nearest day of the series it lands on, as that series draws it.
    const auto tappable = [view](QXYSeries* clicked, RevenueTapSeries series) {
        QObject::connect(clicked, &QXYSeries::clicked, view,
                         [view, series = std::move(series)](const QPointF& at) { view->tapped(series, at); });
    };
    tappable(total, {total->name(), total->points()});
    if (prior)
        tappable(prior, {prior->name(), prior->points()});
    // The card area's upper line is the height of the stack; taking the cash off leaves the card
    // amount, 60 for edges at 40 and 100. One loop filled both lines, so equal indexes mean the
    // same day.
    QList<QPointF> cardOnly;
    for (qsizetype index = 0; index < cardTop->count(); ++index)
        cardOnly << QPointF(cardTop->at(index).x(), cardTop->at(index).y() - cashTop->at(index).y());
    QObject::connect(cash, &QAreaSeries::clicked, view,
                     [view, series = RevenueTapSeries{cash->name(), cashTop->points()}](const QPointF& at) {
                         view->tapped(series, at);
                     });
    QObject::connect(card, &QAreaSeries::clicked, view,
                     [view, series = RevenueTapSeries{card->name(), cardOnly}](const QPointF& at) { view->tapped(series, at); });
    // Comes last, so that the plan's dates, not the extent of the points, decide what shows at
    // first.
    view->apply();
    return view;
}

// Ignores null and other widgets. Resetting the zoom alone would leave the axis where it was.
void resetRevenueChartZoom(QWidget* chart)
{
    if (auto* view = dynamic_cast<RevenueChartView*>(chart)) {
        view->zoom().reset();
        view->apply();
    }
}

// Returns a copy, so changing it does not move the chart.
RevenueChartZoom revenueChartZoomOf(QWidget* chart)
{
    auto* view = dynamic_cast<RevenueChartView*>(chart);
    return view ? view->zoom() : RevenueChartZoom{};
}

// Maps axis values to the chart item, the item to the scene and the scene to the viewport. The
// series share both axes, so the first serves as well as another. With no series, or for another
// widget, the result is (0, 0).
QPointF revenueChartPosition(QWidget* chart, QDate day, double value)
{
    auto* view = dynamic_cast<RevenueChartView*>(chart);
    if (!view || view->chart()->series().isEmpty())
        return {};
    const QPointF inScene = view->chart()->mapToPosition(
        QPointF(double(revenueChartTime(day).toMSecsSinceEpoch()), value), view->chart()->series().front());
    return view->viewportTransform().map(view->chart()->mapToScene(inScene));
}

// Can be 0, so check it before dividing by it.
double revenueChartPlotWidth(QWidget* chart)
{
    auto* view = dynamic_cast<RevenueChartView*>(chart);
    return view ? view->plotWidth() : 0;
}

}  // namespace brelvo
