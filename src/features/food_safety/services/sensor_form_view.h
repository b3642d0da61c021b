#pragma once

// What the sensor dialog shows and stores: which fridge a sensor is in (one of the site's units,
// or "Somewhere else" with its own name, place and range), the checks of its number fields, the
// config a save writes, and the controller behind Save and "Delete sensor". Widget-free; the
// dialog renders it and answers through `SensorFormScreenPort`.

#include "base/async/cancellation_token.h"
#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_session.h"
#include "features/food_safety/data/food_safety_remote_repository.h"
#include "features/food_safety/model/food_safety_unit.h"
#include "features/food_safety/model/sensor_records.h"
#include "features/food_safety/services/food_safety_service.h"
#include "features/food_safety/services/temp_monitoring_service.h"
#include "utils/decimal_text.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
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

// What the controller asks of the dialog it serves.
class SensorFormScreenPort {
public:
    virtual ~SensorFormScreenPort() = default;
    virtual void redraw() = 0;
    // Whether to delete the sensor of that name.
    virtual QCoro::Task<bool> confirmDelete(const QString& name) = 0;
    virtual void closeSaved(const SensorConfig& saved) = 0;
    virtual void closeDeleted() = 0;
};

class SensorFormController {
public:
    // `stored` none: adding the sensor a hub heard; else editing it. `onDeleted` runs after a
    // removal, before the dialog closes.
    SensorFormController(ProviderContainer& container, QString sensorId, std::optional<QString> hubId,
                         std::optional<SensorConfig> stored, std::function<QCoro::Task<void>()> onDeleted,
                         SensorFormScreenPort& screen)
        : m_container(container),
          m_sensorId(std::move(sensorId)),
          m_hubId(std::move(hubId)),
          m_stored(std::move(stored)),
          m_onDeleted(std::move(onDeleted)),
          m_screen(screen)
    {
    }

    const QString& sensorId() const { return m_sensorId; }
    // The sensor as it stands: as opened, or as another device left it when a save was refused.
    const std::optional<SensorConfig>& stored() const { return m_stored; }
    bool isSaving() const { return m_saving; }
    const std::optional<QString>& error() const { return m_error; }
    void setError(std::optional<QString> error) { m_error = std::move(error); }

    // Writes the config of `typed` (or of the fridge `chosen`) and links the sensor to that
    // fridge. A refusal because another device changed the sensor keeps the edits and builds on
    // what now stands. After `alive` is cancelled (the dialog went) nothing more is touched.
    QCoro::Task<void> save(std::optional<FoodSafetyUnit> chosen, SensorFormTexts typed, CancellationToken alive)
    {
        const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
        if (m_saving || !siteId)
            co_return;
        m_saving = true;
        m_error.reset();
        m_screen.redraw();
        ProviderContainer& container = m_container;
        std::exception_ptr failure;
        std::optional<SensorConfig> standing;
        SensorConfig config;
        try {
            config = sensorConfigToSave(m_sensorId, m_hubId, m_stored, chosen, typed,
                                        container.read(clockProvider).nowUtc());
            const std::optional<QDateTime> read = m_stored ? std::optional(m_stored->updatedAt) : std::nullopt;
            co_await container.read(foodSafetyRemoteRepositoryProvider).saveSensorConfigOver(*siteId, config, read);
            co_await container.read(foodSafetyServiceProvider)
                .linkSensorToUnit(config.sensorId, chosen ? std::optional(chosen->id) : std::nullopt);
            container.invalidate(latestSensorReadingsProvider);
            container.invalidate(activeUnitsProvider);
        } catch (const SensorChangedElsewhereException& refused) {
            failure = std::current_exception();
            standing = refused.stored;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            qCDebug(lcFoodSafety).noquote() << QStringLiteral("sensor form: save failed (")
                                                   + ErrorLogger::errorText(failure) + QStringLiteral(")");
            // A config already written stays written; the dashboard shows it once reloaded.
            container.invalidate(latestSensorReadingsProvider);
        }
        if (!alive)
            co_return;
        m_saving = false;
        if (!failure) {
            m_screen.closeSaved(config);
            co_return;
        }
        m_error = QStringLiteral("Could not save. Check your connection and try again.");
        if (standing) {
            // The next Save is a choice made knowing of the other change.
            m_error = staffSentence(failure, *m_error, lcFoodSafety())
                      + QStringLiteral(" Save again to put your edits over it.");
            m_stored = standing;
        }
        m_screen.redraw();
    }

    // Asks first; the sensor's readings stay, its fridge is unlinked.
    QCoro::Task<void> remove(CancellationToken alive)
    {
        const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
        if (!siteId || m_saving)
            co_return;
        ProviderContainer& container = m_container;
        const QString name =
            m_stored && !m_stored->name.isEmpty() ? m_stored->name : QStringLiteral("this sensor");
        const bool confirmed = co_await m_screen.confirmDelete(name);
        if (!alive || !confirmed)
            co_return;
        m_saving = true;
        m_error.reset();
        m_screen.redraw();
        const QString sensorId = m_sensorId;
        const std::function<QCoro::Task<void>()> onDeleted = m_onDeleted;
        std::exception_ptr failure;
        try {
            co_await container.read(foodSafetyRemoteRepositoryProvider).deleteSensorConfig(*siteId, sensorId);
            container.invalidate(latestSensorReadingsProvider);
            try {
                co_await container.read(foodSafetyServiceProvider).linkSensorToUnit(sensorId, std::nullopt);
                container.invalidate(activeUnitsProvider);
            } catch (...) {
                qCDebug(lcFoodSafety).noquote() << QStringLiteral("sensor delete: unit not unlinked (")
                                                       + ErrorLogger::errorText(std::current_exception())
                                                       + QStringLiteral(")");
            }
            if (onDeleted)
                co_await onDeleted();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            co_return;
        m_saving = false;
        if (failure) {
            m_error = QStringLiteral("Could not delete. Check your connection and try again.");
            m_screen.redraw();
            co_return;
        }
        m_screen.closeDeleted();
    }

private:
    ProviderContainer& m_container;
    QString m_sensorId;
    std::optional<QString> m_hubId;
    std::optional<SensorConfig> m_stored;
    std::function<QCoro::Task<void>()> m_onDeleted;
    SensorFormScreenPort& m_screen;
    bool m_saving = false;
    std::optional<QString> m_error;
};

}  // namespace brelvo
