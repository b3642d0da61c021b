#pragma once

// The outstanding voucher liability: what customers can still spend of the vouchers they paid
// for. Sponsored vouchers were given away and do not count.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "features/customers/model/voucher.h"

#include <QList>

#include <QCoro/QCoroTask>

namespace brelvo {

class VoucherReportingService {
public:
    explicit VoucherReportingService(ProviderContainer& container) : m_container(container) {}

    // The site's active and partly used standard vouchers' current values, added in cents.
    QCoro::Task<double> fetchOutstandingLiability();

    static double liabilityOf(const QList<Voucher>& vouchers);

private:
    ProviderContainer& m_container;
};

extern const Provider<VoucherReportingService> voucherReportingServiceProvider;
// Computed when first watched, dropped when nothing watches it.
extern const FutureProvider<double> outstandingLiabilityProvider;

}  // namespace brelvo
