/*
 * Turns a sensor's status, reading, thresholds and battery level into the words, colours and icon
 * glyphs the screens show. The free functions and SensorStatusX keep no state: the result depends
 * on what is passed in, the theme tokens and the clock. BatteryBadge and SensorStatusChip are thin
 * widgets over them, and the chip looks its colours up at each paint, so it keeps nothing but the
 * status.
 */
#include "features/food_safety/ui/temperature_monitoring/sensor_status.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"
#include "utils/time_ago.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace brelvo {

namespace {

constexpr char16_t kStatusOkGlyph = 0xe86c;
constexpr char16_t kStatusWarningGlyph = 0xe002;
constexpr char16_t kSensorsOffGlyph = 0xe51f;
constexpr char16_t kBatteryFullGlyph = 0xe1a4;

// Whole degrees; -0.4 reads 0, not "-0".
QString wholeDegrees(double value)
{
    // std::round(-0.4) gives -0.0, which compares equal to 0 and so is swapped for a plain 0.0
    // before it is printed.
    const double rounded = std::round(value);
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 0);
}

}  // namespace

StatusTone SensorStatusX::tone(SensorStatus status)
{
    switch (status) {
    case SensorStatus::online: return StatusTone::pass;
    case SensorStatus::outOfRange: return StatusTone::fail;
    case SensorStatus::offline: return StatusTone::neutral;
    }
    // Reached when the value is none of the listed ones; it then counts as neutral, like an
    // offline sensor.
    return StatusTone::neutral;
}

std::shared_ptr<const StatusToneTokens> SensorStatusX::style(SensorStatus status, const PosTokens& tokens)
{
    return StatusToneX::solveFor(tone(status), tokens);
}

QString SensorStatusX::label(SensorStatus status)
{
    switch (status) {
    case SensorStatus::online: return QStringLiteral("In range");
    case SensorStatus::outOfRange: return QStringLiteral("Out of range");
    case SensorStatus::offline: return QStringLiteral("Offline");
    }
    return {};
}

char16_t SensorStatusX::glyph(SensorStatus status)
{
    switch (status) {
    case SensorStatus::online: return kStatusOkGlyph;
    case SensorStatus::outOfRange: return kStatusWarningGlyph;
    case SensorStatus::offline: return kSensorsOffGlyph;
    }
    return kSensorsOffGlyph;
}

QString sensorTemperatureText(double celsius)
{
    return QString::number(celsius, 'f', 1) + QStringLiteral(" °C");
}

QString sensorTemperatureText(const std::optional<SensorReading>& reading)
{
    return reading ? sensorTemperatureText(reading->temperature) : QStringLiteral("— °C");
}

QString sensorRangeText(const SensorThresholds& thresholds)
{
    // Each bound is rounded on its own: 1.4 and 7.6 read "Range: 1–8 °C".
    return QStringLiteral("Range: ") + wholeDegrees(thresholds.min) + QChar(0x2013) + wholeDegrees(thresholds.max)
           + QStringLiteral(" °C");
}

QString batteryText(qint64 level)
{
    return QString::number(level) + QLatin1Char('%');
}

QColor batteryColour(qint64 level, const PosTokens& tokens)
{
    // The tests run from high to low, so 30 falls through to the warning colour and 15, 0 or a
    // negative level ends at danger.
    if (level > 30)
        return tokens.success;
    if (level >= 16)
        return tokens.warn;
    return tokens.danger;
}

QString readingAgeText(const SensorReading& reading, const Clock& clock)
{
    return timeAgo(reading.timestamp.toTimeZone(clock.timeZone()), clock);
}

BatteryBadge::BatteryBadge(qint64 level, QWidget* parent)
    : TintPill(batteryText(level), [level](const PosTokens& tokens) { return batteryColour(level, tokens); },
               kBatteryFullGlyph, 8, parent),
      m_level(level)
{
    setObjectName(QStringLiteral("sensor-battery"));
}

SensorStatusChip::SensorStatusChip(SensorStatus status, QWidget* parent) : QWidget(parent), m_status(status)
{
    setObjectName(QStringLiteral("sensor-status-chip"));
    setProperty("paintsOwnText", true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void SensorStatusChip::setStatus(SensorStatus status)
{
    m_status = status;
    setAccessibleName(text());
    // The words differ in width and the size policy is fixed, so the layout has to ask for
    // sizeHint again; update alone would repaint at the old width.
    updateGeometry();
    update();
}

QFont SensorStatusChip::labelFont() const
{
    return textFont(TextRole::labelMedium, font(), QFont::DemiBold);
}

QSize SensorStatusChip::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // Width is left edge 10, icon 13, gap 5, the text, right edge 10. paintEvent relies on the
    // same sums: its text starts at 10 + 13 + 5 = 28, so change both together.
    return {10 + 13 + 5 + metrics.horizontalAdvance(text()) + 10, std::max(13, metrics.height()) + 8};
}

void SensorStatusChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto tones = SensorStatusX::style(m_status, PosTokensContext::of(this));
    painter.setPen(QPen(tones->ink, 1));
    painter.setBrush(Qt::NoBrush);
    const double radius = std::min(20.0, height() / 2.0);
    // The half-pixel inset keeps the 1-wide outline wholly inside the widget instead of half cut
    // off at its edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setFont(iconFont(13));
    painter.drawText(QRectF(10, 0, 13, height()), Qt::AlignCenter, QString(QChar(SensorStatusX::glyph(m_status))));
    painter.setPen(tones->text);
    painter.setFont(labelFont());
    painter.drawText(QRectF(28, 0, width() - 28 - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace brelvo
