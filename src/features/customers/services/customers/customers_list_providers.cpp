/*
 * Turns the current search text and filter into the customers shown. The results provider watches
 * both, picks one of the two text searches, and for the loyalty filter goes on to the active
 * programmes and then the site's cards. Each of these reads must have settled before the next is
 * used. The final narrowing is a plain function over the three lists, with no access to the
 * container.
 */
#include "features/customers/services/customers/customers_list_providers.h"

#include "base/di/settled.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/customers/data/loyalty_remote_repository.h"

namespace brelvo {

QList<Customer> customersInLoyalty(const QList<Customer>& customers, const QList<LoyaltyProgram>& activePrograms,
                                   const QList<LoyaltyEnrollment>& cards)
{
    // Without this return the loop below would never run, and customers holding no card would be
    // kept although no programme is active.
    if (activePrograms.isEmpty())
        return {};
    QHash<QString, QHash<QString, bool>> enrolledByCustomer;
    // Two cards of one customer for the same programme collapse into one entry, and the later in
    // the list wins.
    for (const LoyaltyEnrollment& card : cards)
        enrolledByCustomer[card.customerId].insert(card.programId, card.enrolled);
    QList<Customer> kept;
    for (const Customer& customer : customers) {
        const auto found = enrolledByCustomer.constFind(customer.id);
        // A customer without cards takes part at once, which also keeps the loop from
        // dereferencing the end iterator.
        bool takesPart = found == enrolledByCustomer.cend();
        for (const LoyaltyProgram& program : activePrograms) {
            if (takesPart)
                break;
            const auto card = found->constFind(program.id);
            // With programmes A and B, a lone unenrolled card for A still keeps the customer, as B
            // has no card.
            takesPart = card == found->cend() || *card;
        }
        if (takesPart)
            kept.append(customer);
    }
    return kept;
}

const FutureProviderFamily<QList<Customer>, QString> customersListSearchProvider{
    AutoDispose, [](Ref& ref, const QString& text) -> QCoro::Task<QList<Customer>> {
        CustomersRemoteRepository& repository = ref.watch(customersRemoteRepositoryProvider);
        QCoro::Task<QList<Customer>> reading = repository.fetchCustomers(text);
        co_return co_await std::move(reading);
    }};

const FutureProviderFamily<QList<Customer>, QString> customersListSearchAccountsProvider{
    AutoDispose, [](Ref& ref, const QString& text) -> QCoro::Task<QList<Customer>> {
        CustomersRemoteRepository& repository = ref.watch(customersRemoteRepositoryProvider);
        QCoro::Task<QList<Customer>> reading = repository.fetchCustomers(text);
        QList<Customer> found = co_await std::move(reading);
        found.removeIf([](const Customer& customer) { return !customer.accountEnabled; });
        co_return found;
    }};

const FutureProvider<QList<Customer>> customersSearchResultsProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<Customer>> {
        const QString text = ref.watch(customersSearchQueryStateProvider);
        const CustomersFilter filter = ref.watch(customersFilterProvider);
        const auto& search =
            filter == CustomersFilter::accounts ? customersListSearchAccountsProvider : customersListSearchProvider;
        const QList<Customer>* found = settled(ref.watch(search(text)));
        if (!found) {
            // Waiting here avoids answering with an empty list, which would read as a search
            // without matches.
            co_await untilReplaced(ref);
            co_return QList<Customer>{};
        }
        if (filter != CustomersFilter::loyalty)
            co_return *found;
        const QList<LoyaltyProgram>* programs = settled(ref.watch(loyaltyProgramsFutureProvider(true)));
        if (!programs) {
            co_await untilReplaced(ref);
            co_return QList<Customer>{};
        }
        if (programs->isEmpty())
            co_return QList<Customer>{};
        const QList<LoyaltyEnrollment>* cards = settled(ref.watch(siteLoyaltyEnrollmentsFutureProvider));
        if (!cards) {
            co_await untilReplaced(ref);
            co_return QList<Customer>{};
        }
        co_return customersInLoyalty(*found, *programs, *cards);
    }};

}  // namespace brelvo
