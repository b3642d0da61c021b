#pragma once

// The diary's note that records left the shop: a filed record of the site's "Sent records" form
// saying which period went, how many records, which forms and how. The form is copied into the
// site from its starter template the first time it is needed.

#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "features/food_safety/model/food_safety_form.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace brelvo {

class SentRecordsTraceService {
public:
    static inline const QString templateId = QStringLiteral("tpl_sent_records_v1");

    explicit SentRecordsTraceService(ProviderContainer& container);

    // True once the record is filed (stored and queued); any failure answers false, since the
    // records have already gone and the caller only leaves the note out of its message.
    QCoro::Task<bool> file(QStringList formsIncluded, QString period, int recordCount, QString sentVia);

private:
    // The site's active copy of the template, else a new copy in its default category.
    QCoro::Task<FoodSafetyForm> ensureForm(QString siteId);

    ProviderContainer& m_container;
    TaskScope m_tasks;
};

std::unique_ptr<SentRecordsTraceService> makeSentRecordsTraceService(Ref& ref);
inline const Provider<SentRecordsTraceService> sentRecordsTraceServiceProvider{&makeSentRecordsTraceService};

}  // namespace brelvo
