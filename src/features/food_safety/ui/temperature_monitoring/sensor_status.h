#pragma once

// How a sensor shows wherever it is shown (the dashboard's cards, the sensor's own page): its
// status as a tone, a word, an icon and an outline; its temperature, safe range, battery and the
// age of its reading in words; the battery badge and the status chip that carry them.

#include "base/clock.h"
#include "core/theme/pos_tokens.h"
#include "core/theme/status_tone.h"
#include "features/food_safety/model/sensor_records.h"
#include "features/food_safety/ui/widgets/tone_glyph.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace brelvo {

struct SensorStatusX {
    // In range is pass, out of range fail, offline neutral.
    static StatusTone tone(SensorStatus status);
    static std::shared_ptr<const StatusToneTokens> style(SensorStatus status, const PosTokens& tokens);
    // "In range", "Out of range", "Offline".
    static QString label(SensorStatus status);
    // A check in a circle, a warning triangle, a sensor switched off.
    static char16_t glyph(SensorStatus status);
    // Only an out-of-range card is outlined (1.5 wide in the tone's ink, corners of 12).
    static bool outlined(SensorStatus status) { return status == SensorStatus::outOfRange; }
};

inline constexpr double kSensorOutlineWidth = 1.5;

// "3.5 °C" (one decimal), "— °C" without a reading.
QString sensorTemperatureText(const std::optional<SensorReading>& reading);
QString sensorTemperatureText(double celsius);
// "Range: 1–8 °C": the bounds rounded to whole degrees around an en dash.
QString sensorRangeText(const SensorThresholds& thresholds);
// "57%".
QString batteryText(qint64 level);
// Above 30 the success colour, 16 to 30 the warning colour, 15 or less the danger colour.
QColor batteryColour(qint64 level, const PosTokens& tokens);
// The reading's age in words ("just now", "a minute ago"), on the shop's clock.
QString readingAgeText(const SensorReading& reading, const Clock& clock);

// The battery level as a small pill: a full-battery icon and "57%", both in the level's colour
// (the colour alone tells the level).
class BatteryBadge : public TintPill {
public:
    explicit BatteryBadge(qint64 level, QWidget* parent = nullptr);
    qint64 level() const { return m_level; }

private:
    qint64 m_level;
};

// A sensor's status as an outlined pill: the status icon in the tone's ink and the word in the
// tone's text colour.
class SensorStatusChip : public QWidget {
public:
    explicit SensorStatusChip(SensorStatus status, QWidget* parent = nullptr);
    void setStatus(SensorStatus status);
    SensorStatus status() const { return m_status; }
    QString text() const { return SensorStatusX::label(m_status); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont labelFont() const;
    SensorStatus m_status;
};

}  // namespace brelvo
