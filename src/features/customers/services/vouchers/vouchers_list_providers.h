#pragma once

// The vouchers page's state: the site's vouchers read once a visit, and the status, source and
// search text chosen on the page (kept for the life of the application), which filter the list
// in memory.

#include "base/di/future_provider.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "features/customers/model/voucher.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

template <typename T>
class VoucherFilterState : public Notifier<std::optional<T>> {
public:
    void set(std::optional<T> value) { this->setState(std::move(value)); }

protected:
    std::optional<T> build(Ref&) override { return std::nullopt; }
};

class VoucherSearchTextState : public Notifier<QString> {
public:
    void set(QString text) { setState(std::move(text)); }

protected:
    QString build(Ref&) override { return {}; }
};

// Every voucher of the site, newest first; read afresh once nothing watches it. Marked stale
// after a write of the voucher pages.
extern const FutureProvider<QList<Voucher>> vouchersListControllerProvider;
inline const NotifierProvider<VoucherFilterState<VoucherStatus>> voucherStatusFilterProvider;
inline const NotifierProvider<VoucherFilterState<VoucherSourceType>> voucherSourceTypeFilterProvider;
// The text as typed.
inline const NotifierProvider<VoucherSearchTextState> voucherSearchQueryRawProvider;
// The text that searches: as typed from two characters, else empty.
extern const Provider<QString> voucherSearchQueryProvider;
// The list as the search and the filters leave it; empty while the list loads or failed.
extern const FutureProvider<QList<Voucher>> filteredVouchersListProvider;

void updateVoucherSearchQuery(ProviderContainer& container, const QString& text);

// Vouchers whose code, or reference, holds the query once both are upper case without blanks
// and dashes; the list unchanged for a query under two characters.
QList<Voucher> searchVouchers(const QList<Voucher>& vouchers, const QString& query);

QList<Voucher> filteredVouchers(const QList<Voucher>& vouchers, const QString& query, std::optional<VoucherStatus> status,
                                std::optional<VoucherSourceType> source);

}  // namespace brelvo
