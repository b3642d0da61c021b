/*
 * Narrows a fetched voucher list by text, status and source in memory.
 * filteredVouchersListProvider watches the searchable text, both filters and the fetched list,
 * then hands them to filteredVouchers, which searches first and applies the filters to what is
 * left. The fetch sits in a provider of its own that watches none of the filters, so changing one
 * reruns the matching and not the read.
 */
#include "features/customers/services/vouchers/vouchers_list_providers.h"

#include "base/di/provider_container.h"
#include "features/customers/data/vouchers_remote_repository.h"

#include <QRegularExpression>

namespace brelvo {

namespace {

// Both sides of a comparison go through this, so grouping and case don't matter: "ab-12 c" and
// "AB12C" both become "AB12C".
QString searchForm(const QString& text)
{
    static const QRegularExpression dropped(QStringLiteral("[\\s-]"));
    return text.toUpper().remove(dropped);
}

}  // namespace

QList<Voucher> searchVouchers(const QList<Voucher>& vouchers, const QString& query)
{
    if (query.size() < 2)
        return vouchers;
    const QString wanted = searchForm(query);
    QList<Voucher> found;
    for (const Voucher& voucher : vouchers) {
        const QString reference = searchForm(voucher.normalizedReferenceId.value_or(voucher.referenceId.value_or(QString())));
        if (searchForm(voucher.normalizedCode.isEmpty() ? voucher.code : voucher.normalizedCode).contains(wanted)
            || (!reference.isEmpty() && reference.contains(wanted)))
            found.append(voucher);
    }
    return found;
}

QList<Voucher> filteredVouchers(const QList<Voucher>& vouchers, const QString& query, std::optional<VoucherStatus> status,
                                std::optional<VoucherSourceType> source)
{
    QList<Voucher> kept;
    // An unset filter lets every voucher through; set filters must both hold.
    for (const Voucher& voucher : searchVouchers(vouchers, query))
        if ((!status || voucher.status == *status) && (!source || voucher.source == *source))
            kept.append(voucher);
    return kept;
}

void updateVoucherSearchQuery(ProviderContainer& container, const QString& text)
{
    container.read(voucherSearchQueryRawProvider.notifier()).set(text);
}

const FutureProvider<QList<Voucher>> vouchersListControllerProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<Voucher>> {
        co_return co_await ref.watch(vouchersRemoteRepositoryProvider).fetchAllVouchers();
    }};

const Provider<QString> voucherSearchQueryProvider{[](Ref& ref) {
    const QString raw = ref.watch(voucherSearchQueryRawProvider);
    // The length is taken as typed, blanks included: "a" gives empty text, "ab" gives "ab".
    return raw.size() >= 2 ? raw : QString();
}};

const FutureProvider<QList<Voucher>> filteredVouchersListProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<Voucher>> {
        const QString query = ref.watch(voucherSearchQueryProvider);
        const std::optional<VoucherStatus> status = ref.watch(voucherStatusFilterProvider);
        const std::optional<VoucherSourceType> source = ref.watch(voucherSourceTypeFilterProvider);
        const AsyncValue<QList<Voucher>>& all = ref.watch(vouchersListControllerProvider);
        // Without a value the result is an empty list and not an error, so loading or failure
        // shows only on vouchersListControllerProvider.
        const QList<Voucher>* loaded = all.hasValue() ? all.latestValue() : nullptr;
        co_return loaded ? filteredVouchers(*loaded, query, status, source) : QList<Voucher>{};
    }};

}  // namespace brelvo
