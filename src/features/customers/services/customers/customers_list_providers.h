#pragma once

// The customers list's search: the text and filter chosen on the page (kept in the container;
// the page starts each visit from none), and the customers they give.

#include "base/di/future_provider.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider_family.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/loyalty.h"

#include <QHash>
#include <QList>
#include <QString>

namespace brelvo {

enum class CustomersFilter { all, accounts, loyalty };

class CustomersFilterState : public Notifier<CustomersFilter> {
public:
    void set(CustomersFilter filter) { setState(filter); }

protected:
    CustomersFilter build(Ref&) override { return CustomersFilter::all; }
};

class CustomersSearchQueryState : public Notifier<QString> {
public:
    void set(QString text) { setState(std::move(text)); }

protected:
    QString build(Ref&) override { return {}; }
};

inline const NotifierProvider<CustomersFilterState> customersFilterProvider;
inline const NotifierProvider<CustomersSearchQueryState> customersSearchQueryStateProvider;

// The remote search by text, every customer or only those with an account; one query per text.
extern const FutureProviderFamily<QList<Customer>, QString> customersListSearchProvider;
extern const FutureProviderFamily<QList<Customer>, QString> customersListSearchAccountsProvider;
// What the list shows for the current text and filter.
extern const FutureProvider<QList<Customer>> customersSearchResultsProvider;

// The customers who take part in loyalty, in their order: dropped only when they hold a card
// for every active programme and none is enrolled; none at all without an active programme.
QList<Customer> customersInLoyalty(const QList<Customer>& customers, const QList<LoyaltyProgram>& activePrograms,
                                   const QList<LoyaltyEnrollment>& cards);

}  // namespace brelvo
