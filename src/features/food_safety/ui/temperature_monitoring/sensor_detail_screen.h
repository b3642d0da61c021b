#pragma once

// A monitored sensor's own page: its latest state, one day of its readings as a chart against
// its safe range and as a list, a day picker, and the actions to edit the sensor and to download
// its readings. The sensor handed over by the dashboard is a snapshot kept for the visit; only
// without one does the page follow the latest monitoring data.

#include "base/async/task_scope.h"
#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "features/food_safety/model/sensor_records.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class DaySelectorWidget;
class ReadingsAccordion;
class SensorSummaryCard;
class TemperatureChart;

class SensorDetailScreen : public QWidget {
    Q_OBJECT
public:
    SensorDetailScreen(ProviderContainer& container, QString sensorId, std::optional<SensorWithReading> sensor,
                       std::function<QWidget*(QWidget*)> leading, FsNav nav, QWidget* parent = nullptr);
    ~SensorDetailScreen() override;

    // "yyyy-MM-dd".
    QString selectedDate() const { return m_selectedDate; }
    const std::optional<SensorWithReading>& shownSensor() const { return m_shown; }
    // "loading", "not found" or "sensor".
    QString shownBody() const { return m_body; }
    // The chart area: "loading", "error", "empty" or "chart".
    QString chartState() const { return m_chartState; }
    QString chartErrorText() const;
    QString titleText() const;
    QString subtitleText() const;
    AppBarFrame* appBar() const { return m_bar; }
    QToolButton* downloadButton() const { return m_download; }
    QToolButton* editButton() const { return m_edit; }
    SensorSummaryCard* summaryCard() const { return m_summary; }
    DaySelectorWidget* daySelector() const { return m_days; }
    TemperatureChart* chart() const { return m_chart; }
    ReadingsAccordion* rawReadings() const { return m_raw; }

    void onDateChanged(const QDateTime& date);

private:
    void setupBar(QVBoxLayout* column, const std::function<QWidget*(QWidget*)>& leading);
    void setupContent(QVBoxLayout* column);
    void watchSensor();
    void follow(const std::optional<SensorWithReading>& sensor, bool loading);
    void showSensor();
    void watchDay();
    void setupChartArea();
    void showDay(const AsyncValue<QList<SensorReading>>& day);
    QCoro::Task<void> editSensor();

    ProviderContainer& m_container;
    QString m_sensorId;
    std::optional<SensorWithReading> m_sensor;   // the one handed over or edited here
    std::optional<SensorWithReading> m_shown;
    FsNav m_nav;
    QString m_selectedDate;
    QString m_body;
    QString m_chartState;
    AppBarFrame* m_bar;
    QToolButton* m_download;
    QToolButton* m_edit;
    QWidget* m_loading;
    QLabel* m_notFound;
    QScrollArea* m_area = nullptr;
    QWidget* m_content;
    QVBoxLayout* m_column;
    SensorSummaryCard* m_summary = nullptr;
    DaySelectorWidget* m_days = nullptr;
    QWidget* m_chartCard;
    QVBoxLayout* m_chartArea;
    QLabel* m_chartError = nullptr;
    QWidget* m_chartLoading = nullptr;
    QWidget* m_chartEmpty = nullptr;
    TemperatureChart* m_chart = nullptr;
    ReadingsAccordion* m_raw = nullptr;
    ProviderConsumer m_consumer;
    std::unique_ptr<ProviderConsumer> m_dayConsumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
