#pragma once

// The loyalty table as the till reads it, held in memory: programmes, cards, and a failure to
// give on the next reads.

#include "features/customers/customer_stubs.h"
#include "features/customers/data/loyalty_remote_repository.h"
#include "utils/http_client.h"

#include <QHash>

#include <memory>
#include <stdexcept>

namespace brelvo::test {

struct FakeLoyalty : LoyaltyRemoteRepository {
    QList<LoyaltyProgram> programs;
    QList<LoyaltyEnrollment> cards;
    bool offline = false;             // reads fail as an outage does
    std::optional<QString> refusal;   // reads fail with this text
    int cardReads = 0;

    QCoro::Task<QList<LoyaltyProgram>> fetchPrograms(bool activeOnly, std::optional<QString>) override
    {
        fail();
        QList<LoyaltyProgram> found;
        for (const LoyaltyProgram& program : programs)
            if (!activeOnly || program.active)
                found.append(program);
        co_return found;
    }
    QCoro::Task<QList<LoyaltyEnrollment>> fetchCustomerEnrollments(QString customerId, std::optional<QString>) override
    {
        ++cardReads;
        fail();
        QList<LoyaltyEnrollment> found;
        for (const LoyaltyEnrollment& card : cards)
            if (card.customerId == customerId)
                found.append(card);
        co_return found;
    }
    void fail() const
    {
        if (offline)
            throw HttpTransportException("ClientException: Connection refused", QNetworkReply::ConnectionRefusedError);
        if (refusal)
            throw std::runtime_error(refusal->toStdString());
    }
    Override binding() { return loyaltyRemoteRepositoryProvider.overrideWithValue(std::shared_ptr<LoyaltyRemoteRepository>(this, [](LoyaltyRemoteRepository*) {})); }
};

// The shop's customers, for the search field.
struct FakeCustomers : CustomerRecordStubs {
    QList<Customer> cloud;
    QList<Customer> accounts;
    bool offline = false;
    QStringList searched;
    int accountReads = 0;
    bool accountReadsFail = false;

    QCoro::Task<std::optional<Customer>> fetchCustomer(QString id) override
    {
        for (const Customer& customer : cloud)
            if (customer.id == id)
                co_return customer;
        co_return std::nullopt;
    }
    QCoro::Task<QList<Customer>> fetchCustomers(QString query) override
    {
        searched.append(query);
        if (offline)
            throw HttpTransportException("ClientException: Connection refused", QNetworkReply::ConnectionRefusedError);
        QList<Customer> found;
        for (const Customer& customer : cloud)
            if (customer.name.contains(query, Qt::CaseInsensitive))
                found.append(customer);
        co_return found;
    }
    QCoro::Task<std::optional<Customer>> cachedAccountCustomer(QString) override { co_return std::nullopt; }
    // The cloud's account customers to the refresh, the local copy's to the search field.
    QCoro::Task<QList<Customer>> fetchAccountCustomers() override
    {
        ++accountReads;
        if (accountReadsFail)
            throw HttpTransportException("ClientException: Connection refused", QNetworkReply::ConnectionRefusedError);
        co_return QList<Customer>(accounts);
    }
    std::vector<Override> bindings()
    {
        return {customersRemoteRepositoryProvider.overrideWithValue(
                    std::shared_ptr<CustomersRemoteRepository>(this, [](CustomersRemoteRepository*) {})),
                customersCachedRepositoryProvider.overrideWithValue(
                    std::shared_ptr<CustomersCachedRepository>(this, [](CustomersCachedRepository*) {}))};
    }
};

inline LoyaltyProgram freeCoffeeProgram(int threshold = 10)
{
    return LoyaltyProgram{.id = QStringLiteral("20260101000000#coffee01"),
                          .name = QStringLiteral("Coffee card"),
                          .basis = LoyaltyBasis::item,
                          .per = 1,
                          .categoryIds = {QStringLiteral("drinks")},
                          .threshold = threshold,
                          .rewardKind = LoyaltyRewardKind::item,
                          .rewardLabel = std::nullopt};
}

inline LoyaltyProgram moneyOffProgram(double value = 10, int threshold = 5)
{
    return LoyaltyProgram{.id = QStringLiteral("20260101000000#spend001"),
                          .name = QStringLiteral("Spend & save"),
                          .per = 10,
                          .threshold = threshold,
                          .rewardKind = LoyaltyRewardKind::voucher,
                          .rewardValue = value};
}

}  // namespace brelvo::test
