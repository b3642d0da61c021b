/*
 * Draws one day of a sensor's temperatures: a smoothed curve over the band between the thresholds,
 * with a dot on each reading outside it. Positions along the time axis are seconds since the day's
 * midnight in the given zone, and labels and tooltips turn them back into clock times. The
 * constructor builds the view and its series once; after that only the visible window of hours and
 * the colours change. Wheel, pinch and drag go from the view to the chart widget, which updates
 * the shared zoom state and then calls applyZoom to redo the time axis, the reset button and the
 * signal.
 */
#include "features/food_safety/ui/temperature_monitoring/temperature_chart.h"

#include "common_widgets/chart_gestures.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"

#include <QAreaSeries>
#include <QApplication>
#include <QBoxLayout>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGestureEvent>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QPushButton>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

namespace brelvo {

// The chart's own view: the wheel and a pinch zoom about the pointer, a drag pans, a double tap
// goes back to the whole day. Taps still reach the series, for their tooltips.
class TemperatureChartView : public QChartView {
public:
    // The view takes ownership of the chart. Rubber-band selection is off because a drag pans, and
    // the backgrounds are cleared so whatever lies behind the widget shows through.
    TemperatureChartView(QChart* chart, TemperatureChart* owner) : QChartView(chart), m_owner(owner)
    {
        setRenderHint(QPainter::Antialiasing);
        setRubberBand(QChartView::NoRubberBand);
        setFrameShape(QFrame::NoFrame);
        setBackgroundBrush(Qt::NoBrush);
        viewport()->setAutoFillBackground(false);
        viewport()->grabGesture(Qt::PinchGesture);
    }

    QChart* chart() const { return QChartView::chart(); }
    // Null until setupChart fills them in. The chart owns the axes and series once they are added
    // to it; these pointers only reach them again for zooming and theming.
    QCategoryAxis* time = nullptr;
    QCategoryAxis* values = nullptr;
    QAreaSeries* band = nullptr;
    QLineSeries* curve = nullptr;
    QScatterSeries* dots = nullptr;

protected:
    // Turns a horizontal position in the view into a share of the plot: 0 at its left edge, 1 at
    // its right. With a plot from 40 to 440, x = 140 gives 0.25. A pointer over the axis labels
    // falls outside 0 to 1, and a plot without width gives the middle.
    double anchorOf(double x) const
    {
        const QRectF plot = chart()->plotArea();
        return plot.width() > 0 ? (x - plot.left()) / plot.width() : 0.5;
    }
    bool viewportEvent(QEvent* event) override
    {
        // The pinch is grabbed on the viewport, so its events arrive here. What is not a zoom must
        // go on to the base class, which hands out the mouse and paint events.
        if (const std::optional<ChartZoomRequest> zoom = chartZoomGesture(event, viewport())) {
            m_owner->zoomAt(anchorOf(zoom->x), zoom->scale);
            return true;
        }
        return QChartView::viewportEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override
    {
        event->accept();   // claimed, so the page does not scroll with it
        // The exponential makes equal turns multiply equally, so a turn back undoes a turn
        // forward. One usual wheel notch of 120 gives exp(0.25), about 1.28, and the opposite
        // notch about 0.78.
        m_owner->zoomAt(anchorOf(event->position().x()), std::exp(event->angleDelta().y() / 480.0));
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        m_owner->resetZoom();
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // The press is noted for a possible drag and still passed on, since a series needs it to
        // report a click.
        m_drag.press(event);
        QChartView::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Without the left button held and a press noted, this is plain hovering and belongs to
        // the base class.
        if (!(event->buttons() & Qt::LeftButton) || !m_drag.pressed()) {
            QChartView::mouseMoveEvent(event);
            return;
        }
        const std::optional<double> moved = m_drag.move(event);
        if (!moved)
            return;
        const double width = chart()->plotArea().width();
        // A share of the visible plot, not of the day: a move of 100 across a plot 400 wide calls
        // pan(-0.25).
        if (width > 0)
            m_owner->pan(-*moved / width);   // the hours follow the finger
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release that ends a drag is kept from the series, so panning does not also open a
        // tooltip; any other release goes through and completes the tap.
        if (m_drag.release()) {
            event->accept();
            return;
        }
        QChartView::mouseReleaseEvent(event);
    }

private:
    TemperatureChart* m_owner;
    ChartDrag m_drag;
};

// Cubic Hermite interpolation with limited tangents, so the curve passes through each point and
// never swings above or below the two readings it joins. An unlimited spline could show a
// temperature nobody measured. Expects the points in time order.
QList<QPointF> monotoneCurve(const QList<QPointF>& points, int steps)
{
    const qsizetype n = points.size();
    // Two points make a straight line anyway, and the arrays below need at least two, so short or
    // empty lists come back unchanged.
    if (n < 3 || steps < 2)
        return points;
    QList<double> slope(n - 1);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double dx = points[i + 1].x() - points[i].x();
        // Two readings at the same moment would divide by zero; the segment counts as flat
        // instead.
        slope[i] = dx > 0 ? (points[i + 1].y() - points[i].y()) / dx : 0;
    }
    QList<double> tangent(n);
    tangent[0] = slope[0];
    tangent[n - 1] = slope[n - 2];
    // At a peak or a dip the neighbouring slopes differ in sign and the tangent is 0, which keeps
    // the extreme on the reading itself. Otherwise it is their mean: slopes 1 and 9 give 5.
    for (qsizetype i = 1; i + 1 < n; ++i)
        tangent[i] = slope[i - 1] * slope[i] <= 0 ? 0 : (slope[i - 1] + slope[i]) / 2;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (slope[i] == 0) {
            tangent[i] = 0;
            tangent[i + 1] = 0;
            continue;
        }
        const double a = tangent[i] / slope[i];
        const double b = tangent[i + 1] / slope[i];
        const double length = a * a + b * b;
        // Keeps the tangents, measured against the slope, within a circle of radius 3, which is
        // enough to keep the segment monotone. For slopes 1 and 9 the first segment has a = 1 and
        // b = 5, so 26 is over 9, t is about 0.59 and the tangents become 0.59 and 2.94. Tangents
        // only shrink here, so a segment already handled stays within its limit.
        if (length > 9) {
            const double t = 3 / std::sqrt(length);
            tangent[i] = t * a * slope[i];
            tangent[i + 1] = t * b * slope[i];
        }
    }
    QList<QPointF> curve;
    curve.reserve((n - 1) * steps + 1);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QPointF& p0 = points[i];
        const QPointF& p1 = points[i + 1];
        const double h = p1.x() - p0.x();
        // Stops short of t = 1, because that point is the next segment's first; the very last
        // reading is added after the loop. Three points with 8 steps give 17.
        for (int step = 0; step < steps; ++step) {
            const double t = double(step) / steps;
            const double t2 = t * t;
            const double t3 = t2 * t;
            const double y = (2 * t3 - 3 * t2 + 1) * p0.y() + (t3 - 2 * t2 + t) * h * tangent[i]
                             + (-2 * t3 + 3 * t2) * p1.y() + (t3 - t2) * h * tangent[i + 1];
            curve.append(QPointF(p0.x() + t * h, y));
        }
    }
    curve.append(points.back());
    return curve;
}

TemperatureChart::TemperatureChart(const QList<SensorReading>& readings, const SensorThresholds& thresholds,
                                   const QString& day, const QTimeZone& zone, QWidget* parent)
    : QWidget(parent),
      m_readings(readings),
      m_thresholds(thresholds),
      m_reset(new QPushButton(posIcon(PosIcon::zoomOut, TextTone::accent), QStringLiteral("Reset zoom"))),
      m_hint(new QLabel(QStringLiteral("Pinch or scroll to zoom · drag to pan · double-tap to reset")))
{
    setObjectName(QStringLiteral("temperature-chart"));
    const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    m_dayStart = QDateTime(date, QTime(0, 0), zone);
    // Elapsed seconds, so the length follows the zone: 86399 on an ordinary day, 3600 fewer or
    // more when the clock changes by an hour.
    m_daySeconds = double(m_dayStart.secsTo(QDateTime(date, QTime(23, 59, 59), zone)));
    for (const SensorReading& reading : m_readings)
        m_points.append(QPointF(secondsOf(reading.timestamp), reading.temperature));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setupReset(column);
    // Must come before the steps below: the value axis, the taps, the theme and the zoom all use
    // the view made here.
    setupChart();
    setupValueAxis();
    setupTaps();
    column->addWidget(m_view);
    setupHint(column);
    applyTheme();
    applyZoom();
}

// "Reset zoom", shown once zoomed in.
void TemperatureChart::setupReset(QVBoxLayout* column)
{
    m_reset->setObjectName(QStringLiteral("temperature-chart-reset"));
    m_reset->setProperty("variant", QStringLiteral("text"));
    m_reset->setIconSize(QSize(16, 16));
    m_reset->setMinimumHeight(48);
    m_reset->hide();
    connect(m_reset, &QPushButton::clicked, this, &TemperatureChart::resetZoom);
    column->addWidget(m_reset, 0, Qt::AlignRight);
}

// The day's axes, the safe band, the curve and the dots out of range.
void TemperatureChart::setupChart()
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins(4, 4, 8, 4));
    m_view = new TemperatureChartView(chart, this);
    m_view->setObjectName(QStringLiteral("temperature-chart-view"));
    m_view->setFixedHeight(kHeight);

    m_view->time = new QCategoryAxis;
    m_view->time->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(m_view->time, Qt::AlignBottom);
    m_view->values = new QCategoryAxis;
    m_view->values->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(m_view->values, Qt::AlignLeft);

    // The band first, so the curve and the dots are drawn over it.
    auto* upper = new QLineSeries;
    auto* lower = new QLineSeries;
    upper->append(0, m_thresholds.max);
    upper->append(m_daySeconds, m_thresholds.max);
    lower->append(0, m_thresholds.min);
    lower->append(m_daySeconds, m_thresholds.min);
    m_view->band = new QAreaSeries(upper, lower);
    // The area does not own its edges.
    upper->setParent(m_view->band);
    lower->setParent(m_view->band);
    chart->addSeries(m_view->band);
    m_view->curve = new QLineSeries;
    m_view->curve->append(monotoneCurve(m_points, 8));
    chart->addSeries(m_view->curve);
    m_view->dots = new QScatterSeries;
    m_view->dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_view->dots->setMarkerSize(6);
    m_view->dots->append(outOfRangePoints());
    chart->addSeries(m_view->dots);
    // An axis can be attached only to a series already in the same chart, hence after all of them
    // are added.
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(m_view->time);
        series->attachAxis(m_view->values);
    }
    m_view->dots->setVisible(!m_view->dots->points().isEmpty());
}

// The temperatures the readings and the band span, padded, in whole steps.
void TemperatureChart::setupValueAxis()
{
    // Taking min and max here keeps the range the right way round even if the two thresholds are
    // swapped.
    double low = std::min(m_thresholds.min, m_thresholds.max);
    double high = std::max(m_thresholds.min, m_thresholds.max);
    for (const QPointF& point : m_points) {
        low = std::min(low, point.y());
        high = std::max(high, point.y());
    }
    // Whole steps of 1, 2, 5 or 10 degrees, labelled "4°" (the axis's own format cannot take the
    // degree sign).
    const double pad = std::max(1.0, (high - low) * 0.1);
    low -= pad;
    high += pad;
    double step = 10;
    // Picks the finest step that leaves at most six intervals. A band of 0 to 4 with a reading of
    // 12 is padded to -1.2 to 13.2; 14.4 degrees needs steps of 5, so the axis runs from -5 to 15.
    // A span over 60 keeps 10 and gets more labels.
    for (const double each : {1.0, 2.0, 5.0, 10.0})
        if ((high - low) / each <= 6) {
            step = each;
            break;
        }
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
    m_view->values->setStartValue(low);
    // Half a step of slack keeps the top label whatever the rounding of the sums.
    for (double at = low; at <= high + step / 2; at += step)
        m_view->values->append(QString::number(at, 'f', 0) + QStringLiteral("°"), at);
    m_view->values->setRange(low, high);
}

void TemperatureChart::setupTaps()
{
    // A tap on the line shows the nearest reading.
    const auto tapped = [this](const QPointF& at) {
        if (m_points.isEmpty())
            return;
        // Compares times only. The curve also holds interpolated points, so the tap is matched
        // against the real readings and the tip shows a measured value.
        const auto nearest = std::min_element(m_points.begin(), m_points.end(), [&](const QPointF& a, const QPointF& b) {
            return std::abs(a.x() - at.x()) < std::abs(b.x() - at.x());
        });
        const QString tip = tipFor(*nearest);
        setProperty("tip", tip);
        QToolTip::showText(QCursor::pos(), tip, m_view);
    };
    connect(m_view->curve, &QLineSeries::clicked, this, tapped);
    connect(m_view->dots, &QScatterSeries::clicked, this, tapped);
}

void TemperatureChart::setupHint(QVBoxLayout* column)
{
    m_hint->setObjectName(QStringLiteral("temperature-chart-hint"));
    m_hint->setAlignment(Qt::AlignHCenter);
    m_hint->setWordWrap(true);
    m_hint->setContentsMargins(0, 6, 0, 4);
    setTextRole(m_hint, TextRole::bodySmall, TextTone::muted);
    column->addWidget(m_hint);
}

double TemperatureChart::secondsOf(const QDateTime& time) const
{
    return double(m_dayStart.msecsTo(time)) / 1000.0;
}

// A reading exactly on a threshold counts as in range.
QList<QPointF> TemperatureChart::outOfRangePoints() const
{
    QList<QPointF> outside;
    for (const QPointF& point : m_points)
        if (point.y() < m_thresholds.min || point.y() > m_thresholds.max)
            outside.append(point);
    return outside;
}

std::pair<double, double> TemperatureChart::shownRange() const
{
    return {m_view->time->min(), m_view->time->max()};
}

QString TemperatureChart::timeLabel(double seconds) const
{
    // Rounds to the nearest second before the seconds are cut off, so 23399.6 on an ordinary day
    // reads 06:30 and not 06:29.
    return m_dayStart.addSecs(qint64(std::llround(seconds))).toString(QStringLiteral("HH:mm"));
}

QString TemperatureChart::tipFor(const QPointF& point) const
{
    return timeLabel(point.x()) + QStringLiteral("  ") + QString::number(point.y(), 'f', 1) + QStringLiteral("°C");
}

void TemperatureChart::zoomAt(double anchor, double scale)
{
    m_zoom.zoom(anchor, scale);
    applyZoom();
}

void TemperatureChart::pan(double fraction)
{
    m_zoom.pan(fraction);
    applyZoom();
}

void TemperatureChart::resetZoom()
{
    m_zoom.reset();
    applyZoom();
}

QWidget* TemperatureChart::chartView() const
{
    return m_view;
}

// Brings the time axis, the reset button and the signal in line with m_zoom; each change to m_zoom
// has to be followed by it.
void TemperatureChart::applyZoom()
{
    const double from = m_daySeconds * m_zoom.position();
    const double to = m_daySeconds * (m_zoom.position() + m_zoom.factor());
    QCategoryAxis* time = m_view->time;
    // Labels on whole steps of the clock, about six across whatever is shown.
    static constexpr int kStepsInMinutes[] = {5, 10, 15, 30, 60, 120, 180, 240, 360};
    double step = 360 * 60;
    // The whole day is about 8 steps of three hours but 6 of four, so it gets a label every four
    // hours. A window from 10:07 to 12:07 gets half hours, starting at 10:30.
    for (const int minutes : kStepsInMinutes)
        if ((to - from) / (minutes * 60.0) <= 7) {
            step = minutes * 60.0;
            break;
        }
    // The old labels have to go before the start value is set and new ones are added, since the
    // axis accepts only labels in ascending order. The loop runs over a copy of the list, so
    // removing is fine.
    for (const QString& label : time->categoriesLabels())
        time->remove(label);
    time->setStartValue(from);
    for (double at = std::ceil(from / step) * step; at <= to; at += step) {
        const QString label = timeLabel(at);
        // The axis holds a label once. When the clock goes back, an hour's times come twice and
        // the first of each stays.
        if (!time->categoriesLabels().contains(label))
            time->append(label, at);
    }
    time->setRange(from, to);
    const bool zoomed = m_zoom.zoomed();
    m_reset->setVisible(zoomed);
    // Emitted only when zoomed turns on or off, not on each pan or further zoom.
    if (zoomed != m_reportedZoomed) {
        m_reportedZoomed = zoomed;
        emit zoomChanged(zoomed);
    }
}

void TemperatureChart::applyTheme()
{
    // changeEvent can call this too, so it does nothing until there is a view.
    if (!m_view)
        return;
    const PosTokens& tokens = PosTokensContext::of(this);
    QColor bandFill = tokens.success;
    bandFill.setAlphaF(0.07);
    m_view->band->setBrush(bandFill);
    m_view->band->setPen(QPen(tokens.success, 1));
    m_view->curve->setPen(QPen(tokens.inkMuted, 1.5));
    m_view->dots->setColor(tokens.danger);
    m_view->dots->setBorderColor(tokens.danger);
    QFont small = font();
    small.setPixelSize(styleOf(TextRole::bodySmall).pixelSize);
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(m_view->time), static_cast<QAbstractAxis*>(m_view->values)}) {
        axis->setLabelsColor(tokens.inkMuted);
        axis->setGridLineColor(tokens.rule);
        axis->setLinePenColor(tokens.rule);
        axis->setLabelsFont(small);
    }
}

void TemperatureChart::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // applyTheme touches only the chart's series and axes, not this widget's palette or style, so
    // it does not set off another change event.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyTheme();
}

}  // namespace brelvo
