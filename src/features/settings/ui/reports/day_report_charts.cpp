#include "features/settings/ui/reports/day_report_charts.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QSplineSeries>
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

#include <QCursor>
#include <QWheelEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace brelvo {

namespace {

void dayChartTheme(QChart* chart, const PosTokens& tokens)
{
    chart->setBackgroundBrush(tokens.surface);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setLabelColor(tokens.ink);
    QFont small = chart->legend()->font();
    small.setPixelSize(12);
    chart->legend()->setFont(small);
}

void dayAxisTheme(QAbstractAxis* axis, const PosTokens& tokens)
{
    axis->setLabelsColor(tokens.inkMuted);
    axis->setGridLineColor(tokens.rule);
    axis->setLinePenColor(tokens.rule);
    QFont small = axis->labelsFont();
    small.setPixelSize(11);
    axis->setLabelsFont(small);
}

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
    void resizeEvent(QResizeEvent* event) override
    {
        if (m_categories && m_categories->count() > 0) {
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
    QBarCategoryAxis* m_categories;
};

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
    view->setStyleSheet(QString());
    view->setBackgroundBrush(chart->backgroundBrush());
    return view;
}

}  // namespace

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

    double moneyHigh = 0;
    double countHigh = 0;
    for (const DayChartSeries& series : plan.series)
        for (const std::optional<double>& value : series.values)
            if (value)
                (series.onCountAxis ? countHigh : moneyHigh) = std::max(series.onCountAxis ? countHigh : moneyHigh, *value);
    QValueAxis* moneyAxis = dayValueAxis(QStringLiteral("$%.0f"), moneyHigh, tokens);
    QValueAxis* countAxis = dayValueAxis(QStringLiteral("%.0f"), countHigh, tokens);
    countAxis->setGridLineVisible(false);
    chart->addAxis(moneyAxis, Qt::AlignLeft);
    chart->addAxis(countAxis, Qt::AlignRight);

    QStringList names;
    const auto money = plan.money ? plan.money : [](double value) { return QString::number(value, 'f', 2); };
    for (const DayChartSeries& series : plan.series) {
        names << series.name;
        QValueAxis* axis = series.onCountAxis ? countAxis : moneyAxis;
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

void RevenueChartZoom::zoom(double anchor, double scale)
{
    if (scale <= 0)
        return;
    anchor = std::clamp(anchor, 0.0, 1.0);
    const double next = std::clamp(m_factor / scale, 0.02, 1.0);
    m_position = std::clamp(m_position + anchor * m_factor - anchor * next, 0.0, 1.0 - next);
    m_factor = next;
}

namespace {

class RevenueChartView : public QChartView {
public:
    RevenueChartView(QChart* chart, QDateTimeAxis* dates, QDateTime from, QDateTime to)
        : QChartView(chart), m_dates(dates), m_from(from), m_to(to)
    {
    }
    RevenueChartZoom& zoom() { return m_zoom; }
    void apply()
    {
        const qint64 span = m_from.msecsTo(m_to);
        m_dates->setRange(m_from.addMSecs(qint64(span * m_zoom.position())),
                          m_from.addMSecs(qint64(span * (m_zoom.position() + m_zoom.factor()))));
    }
    void zoomAt(double x, double delta)
    {
        const double width = chart()->plotArea().width();
        if (width <= 0)
            return;
        m_zoom.zoom((x - chart()->plotArea().left()) / width, std::exp(delta / 200.0));
        apply();
    }

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            QChartView::wheelEvent(event);
            return;
        }
        event->accept();   // claimed, so the page does not scroll with it
        zoomAt(event->position().x(), event->angleDelta().y());
    }

private:
    QDateTimeAxis* m_dates;
    QDateTime m_from;
    QDateTime m_to;
    RevenueChartZoom m_zoom;
};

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
    if (!plan.prior.isEmpty()) {
        auto* prior = new QSplineSeries;
        prior->setName(QStringLiteral("Prior total"));
        QColor muted = tokens.inkMuted;
        muted.setAlphaF(0.82);
        QPen dashed(muted, 2.2);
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
    auto* card = new QAreaSeries(cardTop, new QLineSeries);
    for (const QPointF& point : cashTop->points())
        card->lowerSeries()->append(point);
    card->setName(QStringLiteral("Card"));
    QColor cardFill = tokens.accent;
    cardFill.setAlphaF(0.24);
    card->setBrush(cardFill);
    card->setPen(Qt::NoPen);
    attach(card);

    auto* view = new RevenueChartView(chart, dates, revenueChartTime(plan.from), revenueChartTime(plan.to));
    view->setObjectName(QStringLiteral("revenueChart"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(300);
    view->setBackgroundBrush(tokens.surface);
    view->setProperty("seriesNames", names);
    view->apply();
    return view;
}

void resetRevenueChartZoom(QWidget* chart)
{
    if (auto* view = dynamic_cast<RevenueChartView*>(chart)) {
        view->zoom().reset();
        view->apply();
    }
}

RevenueChartZoom revenueChartZoomOf(QWidget* chart)
{
    auto* view = dynamic_cast<RevenueChartView*>(chart);
    return view ? view->zoom() : RevenueChartZoom{};
}

void zoomRevenueChart(QWidget* chart, double x, double delta)
{
    if (auto* view = dynamic_cast<RevenueChartView*>(chart))
        view->zoomAt(x, delta);
}

}  // namespace brelvo
