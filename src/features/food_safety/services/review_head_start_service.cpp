/*
 * Drafts answers for a review form from what the site has already recorded. The form's cadence and
 * its last completed entry set a review period, the records of that period become a digest, and
 * the digest goes into a prompt for the assistant. The tool call that comes back is used as data:
 * its field values are filtered against the form and returned with the period and the model's
 * reply. Probe monitoring is an optional extra, and its failures are logged without stopping the
 * draft.
 */
#include "features/food_safety/services/review_head_start_service.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "features/food_safety/data/food_safety_remote_repository.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/services/food_safety_tools.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/review_head_start_prompt.h"
#include "features/food_safety/services/review_period_digest.h"
#include "features/food_safety/services/reviewed_turn.h"
#include "features/food_safety/services/temp_monitoring_service.h"
#include "features/food_safety/model/answer_text.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QDebug>

namespace brelvo {

namespace {

// Field types that a draft must not answer: three need a picture, a signature or a file, and info
// is left out with them. The prompt asks the model to skip the first three, but this check is what
// enforces it.
bool dropped(FieldType type)
{
    return type == FieldType::image || type == FieldType::signature || type == FieldType::attachment ||
           type == FieldType::info;
}

// Text made of spaces counts as empty. The values false and 0 do not, because "no" and zero are
// real answers.
bool emptyValue(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull() || (value.isString() && value.toString().trimmed().isEmpty()) ||
           (value.isArray() && value.toArray().isEmpty());
}

}  // namespace

// Brings the shapes a model may use for a table into a list of row objects: an array of objects,
// one lone object, or plain strings. Anything else, such as a bare number, yields no row.
QJsonArray ReviewHeadStartService::coerceRows(const FormElement& element, const QJsonValue& value)
{
    const QList<FormElement> columns = element.rowElements.value_or(QList<FormElement>{});
    QSet<QString> allowed;
    for (const FormElement& column : columns)
        allowed.insert(column.id);
    // Column that receives a plain string: the first text column, otherwise the first column of
    // whatever type. A table without columns has no fallback, so its strings are dropped.
    std::optional<QString> fallback;
    for (const FormElement& column : columns)
        if (column.type == FieldType::text) {
            fallback = column.id;
            break;
        }
    if (!fallback && !columns.isEmpty())
        fallback = columns.first().id;
    const QJsonArray items = value.isArray() ? value.toArray() : QJsonArray{value};
    QJsonArray rows;
    for (const QJsonValue& item : items) {
        if (item.isObject()) {
            const QJsonObject given = item.toObject();
            QJsonObject row;
            bool anything = false;
            for (auto it = given.begin(); it != given.end(); ++it) {
                // Keys that are not columns of this table are left out, since the form has no cell
                // to hold them.
                if (!allowed.contains(it.key()) || it.value().isUndefined() || it.value().isNull())
                    continue;
                row.insert(it.key(), it.value());
                // One cell with text is enough to keep the row, and blank cells beside it stay as
                // given. A row of blanks alone is discarded.
                anything = anything || !answerText(it.value()).trimmed().isEmpty();
            }
            if (anything)
                rows.append(row);
        } else if (item.isString() && !item.toString().trimmed().isEmpty() && fallback) {
            // With columns "item" (text) and "qty", the string " milk " becomes the row {"item":
            // "milk"}.
            rows.append(QJsonObject{{*fallback, item.toString().trimmed()}});
        }
    }
    return rows;
}

// Works as an allow-list: a value survives when its key is an element id of the form, its type can
// be drafted and it holds something. Ids made up by the model fall away here.
QJsonObject AssistantReviewHeadStart::sanitise(const FoodSafetyForm& form, const QJsonObject& values)
{
    QHash<QString, FormElement> elements;
    for (const FormElement& element : form.allElements())
        elements.insert(element.id, element);
    // A value naming a device file would have the filing upload and then delete it.
    const QJsonObject withoutFiles = withoutFileReferences(values, form);
    QJsonObject kept;
    for (auto it = withoutFiles.begin(); it != withoutFiles.end(); ++it) {
        const auto element = elements.constFind(it.key());
        if (element == elements.constEnd() || dropped(element->type))
            continue;
        if (element->type == FieldType::repeatableRow) {
            const QJsonArray rows = coerceRows(*element, it.value());
            if (!rows.isEmpty())
                kept.insert(it.key(), rows);
        } else if (!emptyValue(it.value())) {
            kept.insert(it.key(), it.value());
        }
    }
    return kept;
}

// Both arguments are taken by value so that the coroutine owns them while it is suspended. An
// empty result tells draft to add no monitoring section.
QCoro::Task<QString> AssistantReviewHeadStart::monitoringDigest(QString siteId, ReviewPeriod period)
{
    ProviderContainer& container = m_container;
    try {
        const TempMonitoringData readings = co_await container.read(tempMonitoringServiceProvider).getLatestReadings();
        if (readings.sensors.isEmpty())
            co_return QString();
        QList<FoodSafetyAlert> alerts;
        // Has its own handler so that a failed alert fetch does not discard the sensor readings
        // already loaded.
        try {
            alerts = co_await container.read(foodSafetyRemoteRepositoryProvider).fetchAlerts(siteId);
        } catch (...) {
            qCDebug(lcFoodSafety).noquote() << QStringLiteral("head start: alerts unavailable (")
                                                   + ErrorLogger::errorText(std::current_exception())
                                                   + QLatin1Char(')');
        }
        co_return buildMonitoringDigest(alerts, period, readings.sensors);
    } catch (...) {
        qCDebug(lcFoodSafety).noquote() << QStringLiteral("head start: monitoring unavailable (")
                                               + ErrorLogger::errorText(std::current_exception()) + QLatin1Char(')');
    }
    co_return QString();
}

QCoro::Task<ReviewHeadStart> AssistantReviewHeadStart::draft(FoodSafetyForm form)
{
    ProviderContainer& container = m_container;
    // The value is not used; the read is made for the effect of creating the provider, ahead of
    // the assistant call below.
    container.read(foodSafetyToolsRegistrarProvider);
    const AssistantSite site = co_await assistantSite(container, noSiteText);
    const QString& siteId = site.siteId;
    const QList<FoodSafetyForm> forms = co_await settledValue(container, formsProvider);
    const QList<ScheduledTask> tasks = co_await settledValue(container, pendingScheduledTasksProvider);
    FormService& service = container.read(formServiceProvider);
    QList<FormEntry> filed = co_await service.recentForForm(form.id);
    // Unfinished entries are removed before the newest is picked, so an abandoned draft does not
    // count as the last review or shorten the period. The code below takes the first remaining
    // entry as the latest, which relies on newest-first order.
    filed.removeIf([](const FormEntry& entry) { return !entry.isComplete; });
    Clock& clock = container.read(clockProvider);
    const std::optional<QDateTime> latest = filed.isEmpty() ? std::nullopt : std::optional(filed.first().coveredAt());
    const ReviewPeriod period = resolveReviewPeriod(cadenceOf(tasks, form.id), form.name, latest, clock.now());
    QString digest = buildReviewDigest(co_await service.entriesSince(siteId, period.start), forms, period, filed, form,
                                       tasks);
    // The digest already ends in a newline, so one more leaves a blank line before the monitoring
    // section.
    if (const QString monitoring = co_await monitoringDigest(siteId, period); !monitoring.isEmpty())
        digest += QLatin1Char('\n') + monitoring;
    const QString prompt = buildReviewHeadStartPrompt(site.userName, digest, form, clock.now(), siteId, site.rules);
    const HeldCall held =
        co_await firstHeldCall(container, QStringLiteral("reviewHeadStart"), QStringLiteral("entries.create"), prompt,
                               QStringLiteral("Pencil in what the records can answer on the ") + form.name +
                                   QStringLiteral(" form."));
    ReviewHeadStart started{.period = period, .note = held.reply};
    // Without a tool call the values stay empty and only the period and the reply are returned. A
    // `fieldValues` that is missing or not an object reads as an empty object and likewise gives
    // no values.
    if (held.input)
        started.values = sanitise(form, held.input->value("fieldValues").toObject());
    co_return started;
}

const Provider<ReviewHeadStartService> reviewHeadStartServiceProvider{
    [](Ref& ref) { return std::make_unique<AssistantReviewHeadStart>(ref.container()); }};

}  // namespace brelvo
