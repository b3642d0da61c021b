/*
 * Adds up what active and partly used standard vouchers still hold, from the repository's list of
 * active vouchers to a provider that can be watched. The provider reads the service, which fetches
 * the list and hands it to a static sum that needs no container.
 */
#include "features/customers/services/vouchers/voucher_reporting.h"

#include "features/customers/data/vouchers_remote_repository.h"

#include <cmath>

namespace brelvo {

double VoucherReportingService::liabilityOf(const QList<Voucher>& vouchers)
{
    // Rounding comes before the sum: 0.29 * 100 is 28.999999999999996, which a plain cast would
    // cut to 28.
    qint64 cents = 0;
    for (const Voucher& voucher : vouchers)
        if (voucher.source == VoucherSourceType::standard
            && (voucher.status == VoucherStatus::active || voucher.status == VoucherStatus::partialUsed))
            cents += std::llround(voucher.currentValue * 100);
    return double(cents) / 100;
}

QCoro::Task<double> VoucherReportingService::fetchOutstandingLiability()
{
    co_return liabilityOf(co_await m_container.read(vouchersRemoteRepositoryProvider).fetchActiveVouchers());
}

const Provider<VoucherReportingService> voucherReportingServiceProvider{
    [](Ref& ref) { return std::make_unique<VoucherReportingService>(ref.container()); }};

const FutureProvider<double> outstandingLiabilityProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<double> {
        co_return co_await ref.read(voucherReportingServiceProvider).fetchOutstandingLiability();
    }};

}  // namespace brelvo
