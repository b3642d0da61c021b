#pragma once

// The current site's customers and their account ledgers in the cloud table ("CUST#" + id and
// "ACCOUNT_TX#" + customer id + "#" + entry id, legacy "TRX#" entries read alike, under
// "SITE#" + site id). Every read follows the table's pages to the end.

#include "base/clock.h"
#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "base/di/provider_family.h"
#include "exceptions/app_exception.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/customer_transaction.h"
#include "utils/dynamo_service.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// A balance set by hand, with the balance the screen read before it.
struct BalanceOverride {
    CustomerTransaction entry{};          // type override; its balance is the new one
    std::optional<double> readBalance{};  // none: the customer had no balance
};

// A balance override refused because the balance moved (a sale on account) since it was read;
// nothing was written.
class CustomerBalanceChangedException : public AppException {
public:
    CustomerBalanceChangedException()
        : AppException(QStringLiteral("This customer's balance has changed since it was opened. "
                                      "Reload the customer and try again."))
    {
    }
};

// A save refused because the customer was deleted (on another device) since it was read; nothing
// was written, and the customer is not brought back.
class CustomerGoneException : public AppException {
public:
    CustomerGoneException()
        : AppException(QStringLiteral("This customer has been deleted on another device. Nothing was saved."))
    {
    }
};

// A delete refused because the customer's account holds a balance; nothing was deleted.
class CustomerOwesException : public AppException {
public:
    CustomerOwesException() : AppException(QStringLiteral("Settle the account before deleting this customer.")) {}
};

class CustomersRemoteRepository {
public:
    virtual ~CustomersRemoteRepository() = default;
    // The customer row read by key; none when there is no row. Fails offline or without a loaded
    // current site.
    virtual QCoro::Task<std::optional<Customer>> fetchCustomer(QString id) = 0;
    // The customers whose search key holds every term of `query` (split at anything but ASCII
    // letters and digits); all of them for a query without terms. Fails offline.
    virtual QCoro::Task<QList<Customer>> fetchCustomers(QString query) = 0;
    // The customers with a charge account.
    virtual QCoro::Task<QList<Customer>> fetchAccountCustomers() = 0;
    // Current entries newest first, then the legacy ones newest first.
    virtual QCoro::Task<QList<CustomerTransaction>> fetchTransactions(QString customerId) = 0;
    // Saves a stored customer's profile and account settings, never its balance, only while the
    // customer is stored (else CustomerGoneException); with an override it also sets the balance
    // and books the entry, only while the stored balance is still the one read (else
    // CustomerBalanceChangedException), and an entry id already booked fails it all.
    virtual QCoro::Task<void> upsertCustomer(Customer customer, std::optional<BalanceOverride> balanceOverride = {}) = 0;
    // A customer just made, under its fresh id.
    virtual QCoro::Task<void> createCustomer(Customer customer)
    {
        co_await upsertCustomer(std::move(customer), std::nullopt);
    }
    // The customer item only, and only while its account holds no balance (else
    // CustomerOwesException); ledger entries and cards stay.
    virtual QCoro::Task<void> deleteCustomer(QString id) = 0;

    static bool isNullOrEmpty(const std::optional<QString>& value) { return !value || value->trimmed().isEmpty(); }
};

class CustomersTableRepository : public CustomersRemoteRepository {
public:
    CustomersTableRepository(ProviderContainer& container, DynamoService table, const Clock& clock = Clock::system())
        : m_container(container), m_table(std::move(table)), m_clock(clock)
    {
    }

    QCoro::Task<std::optional<Customer>> fetchCustomer(QString id) override;
    QCoro::Task<QList<Customer>> fetchCustomers(QString query) override;
    QCoro::Task<QList<Customer>> fetchAccountCustomers() override;
    QCoro::Task<QList<CustomerTransaction>> fetchTransactions(QString customerId) override;
    QCoro::Task<void> upsertCustomer(Customer customer, std::optional<BalanceOverride> balanceOverride) override;
    QCoro::Task<void> createCustomer(Customer customer) override;
    QCoro::Task<void> deleteCustomer(QString id) override;

    // The search terms of a query, in order.
    static QStringList searchTerms(const QString& query);

private:
    QString siteId() const;   // throws without a current site
    QCoro::Task<void> saveCustomer(Customer customer, std::optional<BalanceOverride> balanceOverride, bool creating);
    QCoro::Task<QList<Customer>> listCustomers(QString site, std::optional<ItemCondition> filter);

    ProviderContainer& m_container;
    DynamoService m_table;
    const Clock& m_clock;
};

// Made again when the current site changes.
extern const Provider<CustomersRemoteRepository> customersRemoteRepositoryProvider;
// One customer, and one customer's ledger, by customer id; dropped when unwatched.
extern const FutureProviderFamily<std::optional<Customer>, QString> customerFutureProvider;
extern const FutureProviderFamily<QList<CustomerTransaction>, QString> customerTransactionsFutureProvider;

}  // namespace brelvo
