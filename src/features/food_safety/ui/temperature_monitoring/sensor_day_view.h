#pragma once

// The pieces of a sensor's own page: the summary card of its latest state, the placeholder of a
// day without readings, and the day's raw readings in a card that opens and closes.

#include "base/clock.h"
#include "common_widgets/keyed_list_model.h"
#include "features/food_safety/model/sensor_records.h"
#include "features/food_safety/ui/widgets/tone_glyph.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QWidget>

class QLabel;

namespace brelvo {

class CollapsibleSection;
class RowListView;
class SensorStatusChip;
class BatteryBadge;

// "Last reading " and the reading's age in words.
QString lastReadingText(const SensorReading& reading, const Clock& clock);

// The sensor's status chip and battery, its latest temperature in large type, its range and the
// age of its reading, on its status's colours.
class SensorSummaryCard : public ToneCard {
public:
    SensorSummaryCard(const SensorWithReading& sensor, const Clock& clock, QWidget* parent = nullptr);
    const SensorWithReading& sensor() const { return m_sensor; }
    SensorStatusChip* statusChip() const { return m_chip; }
    BatteryBadge* batteryBadge() const { return m_battery; }
    QString temperatureText() const;
    QString rangeText() const;
    // Empty without a reading.
    QString lastReadingText() const;

private:
    SensorWithReading m_sensor;
    SensorStatusChip* m_chip;
    BatteryBadge* m_battery = nullptr;
    QLabel* m_temperature;
    QLabel* m_range;
    QLabel* m_last = nullptr;
};

// A chart icon over "No readings for this day.".
class EmptyChartPlaceholder : public QWidget {
public:
    explicit EmptyChartPlaceholder(QWidget* parent = nullptr);
};

// One line of the raw readings: "14:05:09", "3.5 °C", "57%" (or "—").
QStringList rawReadingCells(const SensorReading& reading, const QTimeZone& zone);

class RawReadingsModel : public KeyedListModel<SensorReading, qint64> {
public:
    explicit RawReadingsModel(QTimeZone zone, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QTimeZone m_zone;
};

// "Raw readings (N)", closed at first; opened, the columns "Time", "Temp" and "Battery" and one
// line per reading, newest first, laid out in the page's own scrolling.
class ReadingsAccordion : public QFrame {
public:
    ReadingsAccordion(const QList<SensorReading>& readings, const QTimeZone& zone, QWidget* parent = nullptr);
    QString headerText() const;
    CollapsibleSection* section() const { return m_section; }
    RowListView* rows() const { return m_rows; }
    // The lines as shown, newest first.
    QList<QStringList> lines() const;

private:
    CollapsibleSection* m_section;
    RawReadingsModel* m_model;
    RowListView* m_rows;
};

}  // namespace brelvo
