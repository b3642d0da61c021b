#pragma once

// The read side of the shop's laybys: how many are active and what is still owed on them, and
// the laybys list's search rule.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "features/customers/model/layby.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace brelvo {

struct LaybySummary {
    int activeCount = 0;
    double outstandingTotal = 0;   // the active laybys' remaining amounts added up

    bool operator==(const LaybySummary&) const = default;
};

class LaybyReportingService {
public:
    explicit LaybyReportingService(ProviderContainer& container) : m_container(container) {}

    // Without a current site: nothing active.
    QCoro::Task<LaybySummary> fetchActiveSummary();

private:
    ProviderContainer& m_container;
};

// By any part of the customer's name (a long word with a typo or two), the phone's digits
// however typed, the e-mail, or the reference or part of it. A query with no letter or digit
// matches every layby.
bool laybyMatchesQuery(const Layby& layby, const QString& query);

extern const Provider<LaybyReportingService> laybyReportingServiceProvider;
extern const FutureProvider<LaybySummary> laybyOutstandingSummaryProvider;

}  // namespace brelvo
