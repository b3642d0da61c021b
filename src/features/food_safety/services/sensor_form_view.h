#pragma once

// What the sensor dialog shows and stores: which fridge a sensor is in (one of the site's units,
// or "Somewhere else" with its own name, place and range), the checks of its number fields and
// the config a save writes. Widget-free; the dialog renders it.

#include "features/food_safety/model/food_safety_unit.h"
#include "features/food_safety/model/sensor_records.h"
#include "utils/decimal_text.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace brelvo {

// The checks of the dialog's number fields: a message, or none when the text is acceptable.
// "Required" / "Enter a number".
inline std::optional<QString> validateTemp(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return QStringLiteral("Required");
    if (!parseDecimal(*text))
        return QStringLiteral("Enter a number");
    return std::nullopt;
}

// Two bounds that read as numbers: "Min must be below Max" unless min < max.
inline std::optional<QString> validateTempRange(const QString& min, const QString& max)
{
    const std::optional<double> low = parseDecimal(min);
    const std::optional<double> high = parseDecimal(max);
    if (low && high && *low >= *high)
        return QStringLiteral("Min must be below Max");
    return std::nullopt;
}

// A whole number as typed, none for anything else.
inline std::optional<qint64> sensorWholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Blank passes; else "Must be a positive integer" unless a whole number of at least 1.
inline std::optional<QString> validateOptionalPositiveInt(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const std::optional<qint64> value = sensorWholeNumber(*text);
    if (!value || *value < 1)
        return QStringLiteral("Must be a positive integer");
    return std::nullopt;
}

// Blank passes; else "Must be a positive number" unless a number above 0.
inline std::optional<QString> validateOptionalPositiveDouble(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> value = parseDecimal(*text);
    if (!value || !(*value > 0))
        return QStringLiteral("Must be a positive number");
    return std::nullopt;
}

// Up to 18 characters whole; a longer id as its first 6, "…" and its last 8.
inline QString shortSensorId(const QString& sensorId)
{
    if (sensorId.size() <= 18)
        return sensorId;
    return sensorId.left(6) + QChar(0x2026) + sensorId.right(8);
}

// A stored bound as the shortest text that reads back as it (2.6, 7.4, 3).
inline QString boundText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The texts of the dialog's fields as typed.
struct SensorFormTexts {
    QString name{};
    QString location{};
    QString min = QStringLiteral("1");
    QString max = QStringLiteral("8");
    QString alertDelay{};
    QString minInterval{};
    QString tempDelta{};

    // 1 to 8 for a new sensor; a stored sensor's own texts, its bounds unrounded so that a save
    // that does not touch them keeps them.
    static SensorFormTexts startFor(const std::optional<SensorConfig>& stored)
    {
        SensorFormTexts texts;
        if (!stored)
            return texts;
        texts.name = stored->name;
        texts.location = stored->location.value_or(QString());
        texts.min = boundText(stored->thresholds.min);
        texts.max = boundText(stored->thresholds.max);
        if (stored->alertDelayMinutes)
            texts.alertDelay = QString::number(*stored->alertDelayMinutes);
        if (stored->minReportIntervalSeconds)
            texts.minInterval = QString::number(*stored->minReportIntervalSeconds);
        if (stored->alertTempDeltaCelsius) {
            texts.tempDelta = boundText(*stored->alertTempDeltaCelsius);
            if (!texts.tempDelta.contains(QLatin1Char('.')) && !texts.tempDelta.contains(QLatin1Char('e')))
                texts.tempDelta += QStringLiteral(".0");
        }
        return texts;
    }
};

// The message under each field, none where it passed.
struct SensorFormChecks {
    std::optional<QString> name{};
    std::optional<QString> min{};
    std::optional<QString> max{};
    std::optional<QString> delay{};
    std::optional<QString> interval{};
    std::optional<QString> delta{};

    bool passed() const { return !name && !min && !max && !delay && !interval && !delta; }
    // A refused override sits under "More settings", which then opens.
    bool refusesMoreSettings() const { return delay || interval || delta; }

    // Only the fields on show are checked: a unit's own name and range stand for the hidden ones.
    static SensorFormChecks of(const SensorFormTexts& texts, bool ownShown)
    {
        SensorFormChecks checks;
        if (ownShown) {
            if (texts.name.trimmed().isEmpty())
                checks.name = QStringLiteral("Name is required");
            checks.min = validateTemp(texts.min);
            checks.max = validateTemp(texts.max);
            // Each bound may read alone; the sensor alerts on a range that holds nothing otherwise.
            if (!checks.min && !checks.max)
                checks.max = validateTempRange(texts.min, texts.max);
        }
        checks.delay = validateOptionalPositiveInt(texts.alertDelay);
        checks.interval = validateOptionalPositiveInt(texts.minInterval);
        checks.delta = validateOptionalPositiveDouble(texts.tempDelta);
        return checks;
    }
};

struct SensorFormView {
    bool loading = true;
    bool unitRowShown = false;
    bool noUnitsShown = false;
    std::optional<FoodSafetyUnit> unit{};   // the fridge picked
    QString unitRangeText{};                 // the picked fridge's range; empty without one
    bool ownShown = false;                   // "Somewhere else" picked

    // `selection`: none when nothing is picked yet, "" for "Somewhere else", else a unit id.
    static SensorFormView of(const QList<FoodSafetyUnit>& units, bool unitsLoaded,
                             const std::optional<QString>& selection)
    {
        SensorFormView view;
        view.loading = !unitsLoaded;
        view.unitRowShown = unitsLoaded;
        view.noUnitsShown = unitsLoaded && units.isEmpty();
        view.ownShown = unitsLoaded && selection && selection->isEmpty();
        if (unitsLoaded && selection && !selection->isEmpty())
            for (const FoodSafetyUnit& each : units)
                if (each.id == *selection)
                    view.unit = each;
        if (view.unit)
            view.unitRangeText =
                QStringLiteral("Safe range %1 to %2 °C, from this fridge. Change it under Setup, then Units.")
                    .arg(QString::number(view.unit->minTemp, 'f', 0), QString::number(view.unit->maxTemp, 'f', 0));
        return view;
    }
};

// What is picked once the units came: the unit linked to the sensor; else "Somewhere else" when
// editing or when the site has no units; else nothing yet.
inline std::optional<QString> startingSensorSelection(const QList<FoodSafetyUnit>& units, const QString& sensorId,
                                                      bool editing)
{
    std::optional<QString> selection;
    for (const FoodSafetyUnit& each : units)
        if (each.sensorId == sensorId)
            selection = each.id;
    if (!selection && (editing || units.isEmpty()))
        selection = QString();
    return selection;
}

// The config a save writes: a picked unit's name, place and range, else the typed ones, and the
// typed overrides; `stored` (when editing) keeps its type and unit. Its time is never the one it
// replaces, or a copy read at the same moment would still match it.
inline SensorConfig sensorConfigToSave(const QString& sensorId, const std::optional<QString>& hubId,
                                       const std::optional<SensorConfig>& stored,
                                       const std::optional<FoodSafetyUnit>& chosen, const SensorFormTexts& texts,
                                       const QDateTime& nowUtc)
{
    SensorConfig config;
    config.sensorId = sensorId;
    config.deviceId = hubId;
    config.type = stored ? stored->type : QStringLiteral("temperature");
    config.thresholds.unit = stored ? stored->thresholds.unit : QStringLiteral("celsius");
    if (chosen) {
        config.name = chosen->name;
        config.location = chosen->location;
        config.thresholds.min = chosen->minTemp;
        config.thresholds.max = chosen->maxTemp;
    } else {
        config.name = texts.name.trimmed();
        const QString location = texts.location.trimmed();
        config.location = location.isEmpty() ? std::nullopt : std::optional(location);
        config.thresholds.min = parseDecimal(texts.min).value_or(0);
        config.thresholds.max = parseDecimal(texts.max).value_or(0);
    }
    config.alertDelayMinutes = sensorWholeNumber(texts.alertDelay);
    config.minReportIntervalSeconds = sensorWholeNumber(texts.minInterval);
    config.alertTempDeltaCelsius = texts.tempDelta.trimmed().isEmpty() ? std::nullopt : parseDecimal(texts.tempDelta);
    config.updatedAt = stored && stored->updatedAt >= nowUtc ? stored->updatedAt.addMSecs(1) : nowUtc;
    return config;
}

}  // namespace brelvo
