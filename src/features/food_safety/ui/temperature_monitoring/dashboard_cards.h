#pragma once

// The cards of the temperature monitoring dashboard that show records: one per configured
// sensor (its temperature and status, a tap opens its page), one per sensor a hub heard that is
// not set up yet (with "Add"), and one per hub (online or not, who gets its alerts, its code and
// its technical details).

#include "base/clock.h"
#include "features/food_safety/model/sensor_records.h"
#include "features/food_safety/ui/widgets/tone_glyph.h"

#include <QJsonValue>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QAbstractButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class BatteryBadge;
class CollapsibleSection;

// One configured sensor in its status's colours; a tap calls `onOpen` with the sensor.
class SensorCard : public ToneCard {
public:
    SensorCard(const SensorWithReading& sensor, const Clock& clock, std::function<void(const SensorWithReading&)> onOpen,
               QWidget* parent = nullptr);
    const SensorWithReading& sensor() const { return m_sensor; }
    QString nameText() const;
    QString temperatureText() const;
    QString statusText() const;
    QString rangeText() const;
    // Empty without a reading.
    QString ageText() const;
    BatteryBadge* batteryBadge() const { return m_battery; }
    ToneGlyph* statusIcon() const { return m_icon; }
    // Taps the card as a person would.
    void tap();

private:
    void setupHeading(QVBoxLayout* column);
    void setupReading(QVBoxLayout* column);
    void setupFooter(QVBoxLayout* column, const Clock& clock);

    SensorWithReading m_sensor;
    std::function<void(const SensorWithReading&)> m_onOpen;
    ToneGlyph* m_icon;
    QLabel* m_name;
    QLabel* m_temperature;
    QLabel* m_status;
    QLabel* m_range;
    QLabel* m_age = nullptr;
    BatteryBadge* m_battery = nullptr;
};

// A sensor a hub heard: its id, battery, latest temperature and when it was last heard, and
// "Add", which calls `onAdd` with it.
class DiscoveredSensorCard : public ToneCard {
public:
    DiscoveredSensorCard(const SensorDiscovery& discovery, const Clock& clock,
                         std::function<void(const SensorDiscovery&)> onAdd, QWidget* parent = nullptr);
    const SensorDiscovery& discovery() const { return m_discovery; }
    QString idText() const;
    QString lineText() const;
    QPushButton* addButton() const { return m_add; }
    BatteryBadge* batteryBadge() const { return m_battery; }

private:
    SensorDiscovery m_discovery;
    QLabel* m_id;
    QLabel* m_line;
    QPushButton* m_add;
    BatteryBadge* m_battery = nullptr;
};

// What the hub card says, apart from its widgets.
struct HubLook {
    // Heard from less than 10 minutes ago.
    static bool online(const DeviceRecord& device, const QDateTime& now);
    // "Hub " and the code's last 4 characters when the site has several hubs and the code is
    // longer than 4; else "Temperature hub".
    static QString title(const DeviceRecord& device, bool severalHubs);
    // The recipients joined by ", ", or "Nobody yet".
    static QString recipients(const DeviceRecord& device);
    // "2d 3h", "1h 0m", "59m"; "—" without a number.
    static QString uptime(const QJsonValue& seconds);
    // The five technical details in order (IP, Version, Uptime, Disk, CPU temp), "—" for each
    // one missing.
    static QList<std::pair<QString, QString>> metrics(const std::optional<QJsonObject>& info);
};

// One hub, collapsed at first: its title, "Online" or "Offline" and when it was last heard
// from; opened, who gets its alerts ("Change" calls `onChange`), its code with a copy button
// and the technical details.
class DeviceCard : public QWidget {
public:
    DeviceCard(const DeviceRecord& device, bool severalHubs, Clock& clock, std::function<void(const DeviceRecord&)> onChange,
               QWidget* parent = nullptr);
    const DeviceRecord& device() const { return m_device; }
    QString titleText() const;
    QString statusText() const;
    // Empty when the hub was never heard from.
    QString subtitleText() const;
    QString recipientsText() const;
    bool isOpen() const;
    void setOpen(bool open);
    QAbstractButton* header() const { return m_header; }
    QPushButton* changeButton() const { return m_change; }
    QToolButton* copyButton() const { return m_copy; }
    CollapsibleSection* technicalDetails() const { return m_details; }
    // The metrics as shown: "IP: 10.0.0.4".
    QStringList metricTexts() const;

private:
    void setupHeader(QVBoxLayout* column, bool severalHubs);
    void setupAlerts(QVBoxLayout* body, std::function<void(const DeviceRecord&)> onChange);
    void setupCode(QVBoxLayout* body);
    void setupDetails(QVBoxLayout* body);
    void copyCode();

    DeviceRecord m_device;
    Clock& m_clock;
    QAbstractButton* m_header;
    QWidget* m_body;
    QLabel* m_title;
    TintPill* m_status;
    QLabel* m_subtitle;
    QLabel* m_recipients;
    QPushButton* m_change;
    QToolButton* m_copy;
    CollapsibleSection* m_details;
};

}  // namespace brelvo
