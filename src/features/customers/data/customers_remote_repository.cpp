/*
 * Reads and writes one shop's customers and their account ledger in a DynamoDB table, and turns
 * the table's refusals into the exceptions declared with the interface. Lists go through one
 * helper that takes an optional filter, while a single customer is read by key. Both kinds of save
 * meet in one method that sends a single transaction, so a balance set by hand and its ledger
 * entry land together or not at all. The site is settled before the first suspension, so a call
 * that has started stays with the shop it began in. The providers at the end tie the repository
 * and its reads to the current site.
 */
#include "features/customers/data/customers_remote_repository.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "features/customers/model/customer_items.h"
#include "utils/date_extensions.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_client.h"

#include <QRegularExpression>

namespace brelvo {

namespace {

// The attributes a profile save may set or remove; "bal" is never among them.
const QStringList kProfileAttributes{"name", "date", "notes", "search", "email", "phone", "isAct", "limit"};

// Gives "id#name" for a ledger entry. The loaded user replaces the bare id; until it is loaded the
// name stays empty, as in "u7#", and with no id either the result is just "#".
QString signedInUser(ProviderContainer& container)
{
    QString id = container.read(currentUserIdProvider).value_or(QString());
    QString name;
    if (const std::optional<AppUser>* user = container.read(currentUserProvider).latestValue(); user && *user) {
        id = (*user)->id;
        name = (*user)->name;
    }
    return id + QLatin1Char('#') + name;
}

// SET what the item holds of the profile, REMOVE what it leaves out; names go through
// placeholders, as "name", "date" and "limit" are reserved words.
TransactUpdate profileUpdate(const QJsonObject& item)
{
    TransactUpdate update;
    update.key = jsonToDdb(QJsonObject{{"pk", item.value("pk")}, {"sk", item.value("sk")}});
    QStringList sets;
    QStringList removes;
    QJsonObject values;
    // The position in the list numbers both placeholders, so "date" at 1 becomes "#p1 = :p1". A
    // name is registered for each attribute because each one is used, in SET or in REMOVE;
    // DynamoDB rejects a request with unused placeholders, which is why a removed attribute gets
    // no value.
    for (qsizetype i = 0; i < kProfileAttributes.size(); ++i) {
        const QString& attribute = kProfileAttributes[i];
        const QString name = QStringLiteral("#p%1").arg(i);
        update.expressionAttributeNames.insert(name, attribute);
        if (item.contains(attribute)) {
            const QString value = QStringLiteral(":p%1").arg(i);
            sets.append(name + QStringLiteral(" = ") + value);
            values.insert(value, item.value(attribute));
        } else {
            removes.append(name);
        }
    }
    // An item with only "name" and "isAct" gives "SET #p0 = :p0, #p6 = :p6 REMOVE #p1, #p2, #p3,
    // #p4, #p5, #p7". The text must begin with exactly "SET ", as saveCustomer replaces those four
    // characters to put the balance in front.
    update.updateExpression = QStringLiteral("SET ") + sets.join(QStringLiteral(", "));
    if (!removes.isEmpty())
        update.updateExpression += QStringLiteral(" REMOVE ") + removes.join(QStringLiteral(", "));
    update.expressionAttributeValues = jsonToDdb(values);
    return update;
}

// The reasons stand in the order the items were sent, one for each. A failure with too few reasons
// counts as not refused by the condition, so the caller passes it on unchanged.
bool conditionFailedAt(const std::exception& failure, qsizetype position)
{
    const QStringList reasons = DynamoService::cancellationReasons(failure);
    return position < reasons.size() && reasons.at(position) == QLatin1String("ConditionalCheckFailed");
}

}  // namespace

QString CustomersTableRepository::siteId() const
{
    return requireSiteId(m_container);
}

QStringList CustomersTableRepository::searchTerms(const QString& query)
{
    // Letters outside ASCII separate terms too: "Zoë O'Neil 42" gives "zo", "o", "neil" and "42".
    // Empty parts are skipped, so a query of spaces or signs has no terms at all.
    static const QRegularExpression separators(QStringLiteral("[^a-zA-Z0-9]"));
    return query.toLower().split(separators, Qt::SkipEmptyParts);
}

QCoro::Task<QList<Customer>> CustomersTableRepository::listCustomers(QString site, std::optional<ItemCondition> filter)
{
    // Copies: a change of site may drop this repository while the read runs.
    DynamoService table = m_table;
    // This refers to the clock itself and not to the member, so using it after the suspension does
    // not reach back into the repository. The clock must therefore outlive the read.
    const Clock& clock = m_clock;
    FetchListOptions options;
    options.filter = std::move(filter);
    QCoro::Task<QList<QJsonObject>> reading =
        table.fetchList(customeritems::sitePk(site), customeritems::customerPrefix, std::move(options));
    const QList<QJsonObject> items = co_await std::move(reading);
    QList<Customer> customers;
    customers.reserve(items.size());
    for (const QJsonObject& item : items)
        customers.append(customeritems::customerFromItem(ddbToJson(item), clock));
    co_return customers;
}

QCoro::Task<std::optional<Customer>> CustomersTableRepository::fetchCustomer(QString id)
{
    const QString site = siteId();
    DynamoService table = m_table;
    const Clock& clock = m_clock;
    QCoro::Task<std::optional<QJsonObject>> reading =
        table.fetchItem(customeritems::sitePk(site), customeritems::customerPrefix + id, true);
    const std::optional<QJsonObject> item = co_await std::move(reading);
    if (!item)
        co_return std::nullopt;
    co_return customeritems::customerFromItem(ddbToJson(*item), clock);
}

QCoro::Task<QList<Customer>> CustomersTableRepository::fetchCustomers(QString query)
{
    const QString site = siteId();
    const QStringList terms = searchTerms(query);
    // Stays empty for a query without terms, which lists every customer.
    std::optional<ItemCondition> filter;
    if (!terms.isEmpty()) {
        ItemCondition condition{.names = {{"#search", "search"}}};
        QStringList parts;
        // Each term gets its own value, so "jo smith" becomes "contains(#search, :q0) AND
        // contains(#search, :q1)". The terms may match in any order and inside words, and what was
        // typed never becomes part of the expression text.
        for (qsizetype i = 0; i < terms.size(); ++i) {
            const QString value = QStringLiteral(":q%1").arg(i);
            parts.append(QStringLiteral("contains(#search, %1)").arg(value));
            condition.values.insert(value, QJsonObject{{"S", terms[i]}});
        }
        condition.expression = parts.join(QStringLiteral(" AND "));
        filter = std::move(condition);
    }
    co_return co_await listCustomers(site, std::move(filter));
}

QCoro::Task<QList<Customer>> CustomersTableRepository::fetchAccountCustomers()
{
    const QString site = siteId();
    // A customer without the "isAct" attribute does not match, since DynamoDB finds no equality
    // with a missing attribute.
    ItemCondition filter{.expression = QStringLiteral("isAct = :true"), .values = {{":true", QJsonObject{{"BOOL", true}}}}};
    co_return co_await listCustomers(site, std::move(filter));
}

QCoro::Task<QList<CustomerTransaction>> CustomersTableRepository::fetchTransactions(QString customerId)
{
    const QString site = siteId();
    DynamoService table = m_table;
    QList<CustomerTransaction> entries;
    for (const QString& prefix : {customeritems::ledgerPrefix, customeritems::legacyLedgerPrefix}) {
        // The closing "#" ends the customer id inside the key prefix; without it the ledger of
        // customer "12" would also take the entries of "123".
        QCoro::Task<QList<QJsonObject>> reading =
            table.fetchList(customeritems::sitePk(site), prefix + customerId + QLatin1Char('#'), {.desc = true});
        const QList<QJsonObject> items = co_await std::move(reading);
        for (const QJsonObject& item : items)
            entries.append(customeritems::transactionFromItem(ddbToJson(item)));
    }
    co_return newestFirst(std::move(entries));
}

QCoro::Task<void> CustomersTableRepository::upsertCustomer(Customer customer,
                                                           std::optional<BalanceOverride> balanceOverride)
{
    co_await saveCustomer(std::move(customer), std::move(balanceOverride), false);
}

QCoro::Task<void> CustomersTableRepository::createCustomer(Customer customer)
{
    // Leaves out the condition that the row exists. A DynamoDB update adds the item when its key
    // is not stored, so the same profile update serves for a new customer.
    co_await saveCustomer(std::move(customer), std::nullopt, true);
}

QCoro::Task<void> CustomersTableRepository::saveCustomer(Customer customer,
                                                         std::optional<BalanceOverride> balanceOverride, bool creating)
{
    const QString site = siteId();
    customer.refreshSarch();
    // Only an empty timestamp is filled, so a stored customer keeps its own. This has to happen
    // before the item is built from the customer below.
    if (customer.timestamp.isEmpty())
        customer.timestamp = toIso8601WithTz(m_clock.now());
    TransactUpdate update = profileUpdate(customeritems::customerItem(customer, site));
    // A page opened before a delete elsewhere must not bring the customer back without its balance.
    QStringList conditions;
    if (!creating)
        conditions.append(QStringLiteral("attribute_exists(pk)"));
    TransactItems items;
    if (balanceOverride) {
        // Only on the balance the screen read: a sale booked on the account since then would
        // otherwise be lost under the typed value.
        const CustomerTransaction& entry = balanceOverride->entry;
        // Swaps the leading "SET " for one that starts with the balance: "SET #p0 = :p0" becomes
        // "SET #bal = :newBal, #p0 = :p0". The names cannot clash with the numbered "#p" ones.
        update.updateExpression.replace(0, 4, QStringLiteral("SET #bal = :newBal, "));
        update.expressionAttributeNames.insert("#bal", "bal");
        update.expressionAttributeValues.insert(":newBal", jsonValueToDdb(entry.balance));
        // No balance and a balance of 0 are different readings. Equality with a missing attribute
        // fails in DynamoDB, so a customer read without one needs a condition of its own.
        if (balanceOverride->readBalance) {
            conditions.append(QStringLiteral("#bal = :readBal"));
            update.expressionAttributeValues.insert(":readBal", jsonValueToDdb(*balanceOverride->readBalance));
        } else {
            conditions.append(QStringLiteral("attribute_not_exists(#bal)"));
        }
        // The entry is booked under the customer being saved, whatever customer id it came with.
        CustomerTransaction booked = entry;
        booked.customerId = customer.id;
        const QString user = customeritems::ledgerUser(booked, signedInUser(m_container));
        items.puts.append(TransactPut{jsonToDdb(customeritems::ledgerItem(booked, site, user)),
                                      QStringLiteral("attribute_not_exists(pk)"), std::nullopt, {}});
    }
    if (!conditions.isEmpty())
        update.conditionExpression = conditions.join(QStringLiteral(" AND "));
    items.updateItems.append(std::move(update));
    DynamoService table = m_table;
    // C++ does not allow co_await inside a catch handler, so the refusal is only noted there and
    // the read that explains it follows afterwards.
    bool refused = false;
    try {
        co_await table.transactItems(std::move(items));
    } catch (const DynamoException& failure) {
        // The entry's put goes first, the customer's update after it.
        if (!conditionFailedAt(failure, balanceOverride ? 1 : 0))
            throw;
        refused = true;
    }
    if (refused) {
        // The conditions are joined into one expression, and the table does not say which part
        // failed. Reading the row tells them apart: no row means the customer was deleted, a row
        // still there means the balance moved.
        QCoro::Task<std::optional<QJsonObject>> reading =
            table.fetchItem(customeritems::sitePk(site), customeritems::customerPrefix + customer.id, true);
        if (!co_await std::move(reading))
            throw CustomerGoneException();
        throw CustomerBalanceChangedException();
    }
}

QCoro::Task<void> CustomersTableRepository::deleteCustomer(QString id)
{
    const QString site = siteId();
    // A balance of -5 refuses the delete just as 5 does. A row that is already gone has no balance
    // attribute and so meets the condition, which lets a repeated delete succeed.
    DynamoService table = m_table;
    // Read at the table, not from the page: a sale on account since the page opened counts.
    ItemCondition settled{QStringLiteral("attribute_not_exists(#bal) OR #bal = :zero"),
                          {{"#bal", "bal"}},
                          jsonToDdb(QJsonObject{{":zero", 0}})};
    try {
        co_await table.deleteItem(customeritems::sitePk(site), customeritems::customerPrefix + id, std::move(settled));
    } catch (const DynamoException& failure) {
        // Only the refused condition means an open account; other failures, such as a lost
        // connection, keep their own exception.
        if (failure.isConditionalCheckFailed())
            throw CustomerOwesException();
        throw;
    }
}

const Provider<CustomersRemoteRepository> customersRemoteRepositoryProvider{[](Ref& ref) {
    // The value is not used here. Watching it is what makes the provider build a new repository
    // when the site changes.
    ref.watch(currentSiteIdProvider);
    return std::shared_ptr<CustomersRemoteRepository>(std::make_shared<CustomersTableRepository>(
        ref.container(), ref.read(dynamoServiceProvider), ref.read(clockProvider)));
}};

const FutureProviderFamily<std::optional<Customer>, QString> customerFutureProvider{
    AutoDispose, [](Ref& ref, const QString& id) -> QCoro::Task<std::optional<Customer>> {
        // Watched and not just read, so that a new repository after a change of site also starts
        // this read again for the new shop.
        CustomersRemoteRepository& repository = ref.watch(customersRemoteRepositoryProvider);
        QCoro::Task<std::optional<Customer>> reading = repository.fetchCustomer(id);
        co_return co_await std::move(reading);
    }};

const FutureProviderFamily<QList<CustomerTransaction>, QString> customerTransactionsFutureProvider{
    AutoDispose, [](Ref& ref, const QString& id) -> QCoro::Task<QList<CustomerTransaction>> {
        CustomersRemoteRepository& repository = ref.watch(customersRemoteRepositoryProvider);
        QCoro::Task<QList<CustomerTransaction>> reading = repository.fetchTransactions(id);
        co_return co_await std::move(reading);
    }};

}  // namespace brelvo
