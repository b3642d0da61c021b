#pragma once

// A sensor's day as a chart: the readings as a smooth line over the day's local hours, the safe
// band shaded behind it, readings outside the band marked in red, with zoom and pan along the
// time axis. Only temperature_chart.cpp sees Qt Charts, so no other source pays for its headers.

#include "common_widgets/chart_zoom.h"
#include "features/food_safety/model/sensor_records.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTimeZone>
#include <QWidget>

#include <utility>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class TemperatureChartView;

// Points between readings of a monotone cubic through them (Fritsch and Carlson), `steps` per
// gap: the curve never goes above or below the two readings it joins.
QList<QPointF> monotoneCurve(const QList<QPointF>& points, int steps);

class TemperatureChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 280;
    // The deepest zoom shows a hundredth of the day.
    static constexpr double kDeepestZoom = 0.01;

    // `day` is the local day "yyyy-MM-dd" in `zone`; readings oldest first.
    TemperatureChart(const QList<SensorReading>& readings, const SensorThresholds& thresholds, const QString& day,
                     const QTimeZone& zone, QWidget* parent = nullptr);

    // Seconds from the day's local midnight.
    double daySeconds() const { return m_daySeconds; }
    double secondsOf(const QDateTime& time) const;
    // The readings as drawn (x in seconds from local midnight), and those outside the band.
    const QList<QPointF>& readingPoints() const { return m_points; }
    QList<QPointF> outOfRangePoints() const;
    // What the time axis shows now, in seconds from local midnight.
    std::pair<double, double> shownRange() const;
    // "14:05" of a point on the time axis.
    QString timeLabel(double seconds) const;
    // A tapped point's tooltip: "14:05  3.5°C".
    QString tipFor(const QPointF& point) const;

    bool zoomed() const { return m_zoom.zoomed(); }
    // `anchor` 0 to 1 across the plot; `scale` above 1 zooms in.
    void zoomAt(double anchor, double scale);
    void pan(double fraction);
    void resetZoom();

    QPushButton* resetButton() const { return m_reset; }
    QLabel* hint() const { return m_hint; }
    QWidget* chartView() const;

signals:
    void zoomChanged(bool zoomed);

protected:
    void changeEvent(QEvent* event) override;

private:
    void setupReset(QVBoxLayout* column);
    void setupChart();
    void setupValueAxis();
    void setupTaps();
    void setupHint(QVBoxLayout* column);
    void applyZoom();
    void applyTheme();

    QList<SensorReading> m_readings;
    SensorThresholds m_thresholds;
    QDateTime m_dayStart;
    double m_daySeconds = 86399;
    QList<QPointF> m_points;
    ChartZoom m_zoom{kDeepestZoom};
    bool m_reportedZoomed = false;
    QPushButton* m_reset;
    QLabel* m_hint;
    TemperatureChartView* m_view = nullptr;
};

}  // namespace brelvo
