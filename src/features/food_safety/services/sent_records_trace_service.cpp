/*
 * Files a food-safety record noting that a batch of records was sent. The path runs from the
 * current site, through finding or creating that site's active form, to building one complete
 * entry and handing it to the form service. Both coroutines take a cancellation token before their
 * first wait and ask it before they use the container again, so a closed session stops the work
 * early.
 */
#include "features/food_safety/services/sent_records_trace_service.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "features/food_safety/data/form_remote_repository.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/food_safety_first_run_service.h"
#include "features/food_safety/services/form_service.h"
#include "utils/error_logger.h"
#include "utils/id_gen.h"
#include "utils/log_categories.h"

namespace brelvo {

SentRecordsTraceService::SentRecordsTraceService(ProviderContainer& container)
    : m_container(container), m_tasks([](std::exception_ptr failure) {
          qCWarning(lcFoodSafety).noquote() << ErrorLogger::errorText(failure);
      })
{
}

QCoro::Task<FoodSafetyForm> SentRecordsTraceService::ensureForm(QString siteId)
{
    // Held in the coroutine's own frame, so it can be asked after a wait without reading a member
    // of this object.
    const CancellationToken alive = m_tasks.token();
    const QList<FoodSafetyForm> forms = co_await m_container.read(formRemoteRepositoryProvider).getFormsForSite(siteId);
    if (alive.isCancelled())
        throw AppException(QStringLiteral("The session closed"));
    // Matching goes by template id and not by name, so a renamed copy is still found. An inactive
    // copy does not count: a site with only that one gets a new form.
    for (const FoodSafetyForm& form : forms)
        if (form.isActive && form.examplesSourceId == templateId)
            co_return form;

    FormService& service = m_container.read(formServiceProvider);
    std::optional<QString> categoryId;
    // Categories are fetched only when the template has a default one. If none of the site's
    // categories bears that name, categoryId stays empty and the form is saved without a category.
    if (const std::optional<DefaultFormCategory> category = FoodSafetyFirstRunService::defaultCategoryFor(templateId)) {
        const QList<FormCategory> categories = co_await service.getCategoriesForSite(siteId);
        if (alive.isCancelled())
            throw AppException(QStringLiteral("The session closed"));
        for (const FormCategory& known : categories)
            if (known.name == category->name) {
                categoryId = known.id;
                break;
            }
    }
    FoodSafetyForm form =
        FoodSafetyFormClone::cloneForSite(ExampleForms::sentRecords(), siteId, m_container.read(clockProvider));
    form.categoryId = categoryId;
    co_await service.saveForm(form);   // the site's form list reloads
    co_return form;
}

QCoro::Task<bool> SentRecordsTraceService::file(QStringList formsIncluded, QString period, int recordCount,
                                                QString sentVia)
{
    const CancellationToken alive = m_tasks.token();
    try {
        const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
        if (!siteId)
            co_return false;
        const FoodSafetyForm form = co_await ensureForm(*siteId);
        if (alive.isCancelled())
            co_return false;
        FormService& service = m_container.read(formServiceProvider);
        // Read once, so submittedAt and recordedFor cannot land on different days around midnight.
        const QDateTime now = m_container.read(clockProvider).now();
        FormEntry record;
        record.id = idGen14();   // fixed before it is queued: a resend writes the same record
        record.siteId = *siteId;
        record.formId = form.id;
        record.formName = form.name;
        record.submittedByUserId = service.currentActorId();
        record.submittedByName = service.currentActorName();
        record.verifiedBy = record.submittedByName;
        record.submittedAt = now;
        // Start of the same day in the same time zone: a note filed at 14:35 is recorded for 00:00
        // that day.
        record.recordedFor = QDateTime(now.date(), QTime(0, 0), now.timeZone());
        record.fieldValues = QJsonObject{{"period", period},
                                         {"record_count", recordCount},
                                         {"forms_included", formsIncluded.join(QStringLiteral(", "))},
                                         {"sent_via", sentVia}};
        record.isComplete = true;
        // The form as it stood at filing, so later edits to it do not alter what this record
        // holds.
        record.formSnapshot = form.toJson();
        co_await service.saveEntry(record, form);   // judges its checks, stores and queues it
        co_return true;
    } catch (const std::exception& error) {
        qCWarning(lcFoodSafety).noquote() << QStringLiteral("the sent-records note was not filed:") << error.what();
    }
    co_return false;
}

std::unique_ptr<SentRecordsTraceService> makeSentRecordsTraceService(Ref& ref)
{
    return std::make_unique<SentRecordsTraceService>(ref.container());
}

}  // namespace brelvo
