/*
 * Stands in for the loyalty and customer repositories in tests, keeping their rows in plain lists
 * that a test fills and inspects directly. A test sets the lists and the failure switches, puts
 * the fake behind its providers with binding() or bindings(), then runs the code under test.
 * Loyalty writes change the same lists that later reads filter; customer writes change cloud but
 * leave accounts alone. The providers get pointers that do not own the fake, so it must outlive
 * whatever reads through them. Two helpers at the end build sample programmes.
 */
#pragma once

// The loyalty table as the till reads it, held in memory: programmes, cards, and a failure to
// give on the next reads.

#include "features/customers/customer_stubs.h"
#include "features/customers/data/loyalty_remote_repository.h"
#include "base/async/shared_result.h"
#include "utils/http_client.h"

#include <QHash>

#include <algorithm>

#include <memory>
#include <stdexcept>

namespace brelvo::test {

// Each override calls fail() before it touches the lists, so an outage or refusal leaves
// programmes, cards and entries as they were. The overrides are coroutines: an exception thrown
// inside one is held in its task and comes out where the caller awaits it, not at the call.
struct FakeLoyalty : LoyaltyRemoteRepository {
    QList<LoyaltyProgram> programs;
    QList<LoyaltyEnrollment> cards;
    QList<LoyaltyTransaction> entries;   // newest last
    // Writes stop too, since they go through the same fail() as the reads.
    bool offline = false;             // reads fail as an outage does
    std::optional<QString> refusal;   // reads fail with this text
    // Counts customer and site card reads together, and counts before fail() runs, so a read that
    // fails is included.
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
    QCoro::Task<QList<LoyaltyEnrollment>> fetchSiteEnrollments() override
    {
        ++cardReads;
        fail();
        co_return QList<LoyaltyEnrollment>(cards);   // a copy: returning the member would move it away
    }
    QCoro::Task<QList<LoyaltyTransaction>> fetchTransactions(QString customerId, QString programId) override
    {
        fail();
        QList<LoyaltyTransaction> found;
        // Entries are stored newest last and prepending turns them round: e1, e2, e3 come back as
        // e3, e2, e1.
        for (const LoyaltyTransaction& entry : entries)
            if (entry.customerId == customerId && entry.programId == programId)
                found.prepend(entry);
        co_return found;
    }
    QCoro::Task<void> saveProgram(LoyaltyProgram program, std::optional<QString> read) override
    {
        fail();
        const auto stored =
            std::find_if(programs.begin(), programs.end(), [&](const LoyaltyProgram& p) { return p.id == program.id; });
        // The save goes through only if the caller read the row now stored. An existing programme
        // must still carry the stamp in read, and a new one must come with no stamp. A stamp for a
        // programme that is gone is also a conflict, and then the exception carries nullopt in
        // place of the stored row.
        if (stored != programs.end() ? stored->lastUpdatedAt != read : read.has_value())
            throw LoyaltyProgramChangedException(program.name,
                                                 stored != programs.end() ? std::optional(*stored) : std::nullopt);
        // Replacing by remove and append moves an edited programme to the end of the list. It also
        // invalidates stored, so the conflict check has to come first.
        programs.removeIf([&](const LoyaltyProgram& p) { return p.id == program.id; });
        programs.append(program);
        co_return;
    }
    QCoro::Task<void> setProgramActive(QString programId, bool active) override
    {
        fail();
        // An unknown id changes nothing and raises no error. The programme's lastUpdatedAt stays
        // as it was, so a save based on an earlier read still passes the check in saveProgram.
        for (LoyaltyProgram& program : programs)
            if (program.id == programId)
                program.active = active;
        co_return;
    }
    QCoro::Task<void> upsertEnrollment(LoyaltyEnrollment enrollment) override
    {
        fail();
        // cardOf appends a blank card when there is none, so this one assignment serves both
        // insert and update.
        cardOf(enrollment.customerId, enrollment.programId) = enrollment;
        co_return;
    }
    QCoro::Task<void> setEnrolled(QString customerId, QString programId, bool enrolled) override
    {
        fail();
        // A customer with no card for the programme gets one here with 0 stamps, even when
        // enrolled is false.
        cardOf(customerId, programId).enrolled = enrolled;
        co_return;
    }
    QCoro::Task<void> applyTransaction(LoyaltyEnrollment enrollment, int readStamps,
                                       LoyaltyTransaction transaction) override
    {
        fail();
        LoyaltyEnrollment& card = cardOf(enrollment.customerId, enrollment.programId);
        // The caller worked out the new card from readStamps, so a card that has moved since must
        // not be overwritten: read at 7 and now at 8, it throws and books no entry. A missing card
        // counts as 0 stamps.
        if (card.stamps != readStamps)
            throw LoyaltyCardChangedException();
        card = enrollment;
        entries.append(transaction);
        co_return;
    }
    QCoro::Task<LoyaltyWriteOutcome> earn(LoyaltyTransaction transaction, QString) override
    {
        fail();
        // The transaction id makes a resend harmless: an entry with delta 2 sent twice adds 2
        // stamps once, and the second call answers alreadyWritten.
        if (booked(transaction.id))
            co_return LoyaltyWriteOutcome::alreadyWritten;
        cardOf(transaction.customerId, transaction.programId).stamps += transaction.delta;
        entries.append(transaction);
        co_return LoyaltyWriteOutcome::written;
    }
    QCoro::Task<LoyaltyWriteOutcome> settleRedeem(LoyaltyTransaction transaction, QString) override
    {
        fail();
        // This has to come before the balance check. A resent redemption that already emptied the
        // card would otherwise be reported as a shortfall instead of alreadyWritten.
        if (booked(transaction.id))
            co_return LoyaltyWriteOutcome::alreadyWritten;
        LoyaltyEnrollment& card = cardOf(transaction.customerId, transaction.programId);
        // A redemption carries a negative delta. With delta -10, a card at 8 falls short and stays
        // at 8 with nothing booked, so the same id can be tried again; a card at 12 goes down to
        // 2.
        if (card.stamps < -transaction.delta)
            co_return LoyaltyWriteOutcome::shortfall;
        card.stamps += transaction.delta;
        entries.append(transaction);
        co_return LoyaltyWriteOutcome::written;
    }
    // Looks through the entries of all customers, so an id counts as used whoever it was booked
    // for.
    bool booked(const QString& entryId) const
    {
        for (const LoyaltyTransaction& entry : entries)
            if (entry.id == entryId)
                return true;
        return false;
    }
    // Finds the card for this customer and programme, or makes one. The reference points into
    // cards, so it must not be kept across a call that may append another card.
    LoyaltyEnrollment& cardOf(const QString& customerId, const QString& programId)
    {
        for (LoyaltyEnrollment& card : cards)
            if (card.customerId == customerId && card.programId == programId)
                return card;
        cards.append(LoyaltyEnrollment{customerId, programId, 0, true, QString()});
        return cards.last();
    }
    void fail() const
    {
        // Offline is tested first, so it wins when a refusal is set as well. The two throw
        // different types, which lets a test tell a lost connection from an answer that says no.
        if (offline)
            throw HttpTransportException("ClientException: Connection refused", QNetworkReply::ConnectionRefusedError);
        if (refusal)
            throw std::runtime_error(refusal->toStdString());
    }
    // The empty deleter keeps the shared pointer from deleting a fake that the test itself owns.
    Override binding() { return loyaltyRemoteRepositoryProvider.overrideWithValue(std::shared_ptr<LoyaltyRemoteRepository>(this, [](LoyaltyRemoteRepository*) {})); }
};

// The shop's customers, for the search field and the customer screens.
struct FakeCustomers : CustomerRecordStubs {
    // The rows that searches and single reads see, and that saves and deletes change. The accounts
    // list is separate, so a test that needs a customer in both must put it in both.
    QList<Customer> cloud;
    QList<Customer> accounts;
    // Stops saves, deletes and searches. Single reads, ledger reads and account reads do not look
    // at it; the last two have their own switches.
    bool offline = false;
    bool searchesHang = false;   // a search never answers
    QStringList searched;
    int accountReads = 0;
    bool accountReadsFail = false;
    // Saves that got through, in call order, each with the balance override it came with. A save
    // refused while offline is not listed.
    QList<std::pair<Customer, std::optional<BalanceOverride>>> saved;
    QStringList deleted;
    QList<CustomerTransaction> ledger;   // every customer's account entries, newest first
    std::optional<QString> ledgerRefusal;   // ledger reads fail with this text

    QCoro::Task<void> upsertCustomer(Customer customer, std::optional<BalanceOverride> balanceOverride) override
    {
        if (offline)
            throw HttpTransportException("ClientException: Connection refused", QNetworkReply::ConnectionRefusedError);
        saved.append({customer, balanceOverride});
        cloud.removeIf([&](const Customer& c) { return c.id == customer.id; });
        cloud.append(customer);
        co_return;
    }
    QCoro::Task<void> deleteCustomer(QString id) override
    {
        if (offline)
            throw HttpTransportException("ClientException: Connection refused", QNetworkReply::ConnectionRefusedError);
        deleted.append(id);
        cloud.removeIf([&](const Customer& c) { return c.id == id; });
        co_return;
    }

    QCoro::Task<QList<CustomerTransaction>> fetchTransactions(QString customerId) override
    {
        if (ledgerRefusal)
            throw std::runtime_error(ledgerRefusal->toStdString());
        QList<CustomerTransaction> found;
        for (const CustomerTransaction& entry : ledger)
            if (entry.customerId == customerId)
                found.append(entry);
        co_return found;
    }
    QCoro::Task<std::optional<Customer>> fetchCustomer(QString id) override
    {
        for (const Customer& customer : cloud)
            if (customer.id == id)
                co_return customer;
        co_return std::nullopt;
    }
    QCoro::Task<QList<Customer>> fetchCustomers(QString query) override
    {
        // Noted before the search can hang or fail, so searched holds those queries too.
        searched.append(query);
        if (searchesHang) {
            auto never = std::make_shared<SharedResult<bool>>();
            // The list shares ownership of the pending result so that the destructor can still
            // reach it and end the wait.
            hanging.append(never);
            co_await *never;
        }
        if (offline)
            throw HttpTransportException("ClientException: Connection refused", QNetworkReply::ConnectionRefusedError);
        QList<Customer> found;
        // The match is on any part of the name, without regard to case; an empty query matches
        // each customer.
        for (const Customer& customer : cloud)
            if (customer.name.contains(query, Qt::CaseInsensitive))
                found.append(customer);
        co_return found;
    }
    QList<std::shared_ptr<SharedResult<bool>>> hanging;
    // A hanging search ends when the fake goes, as a real request ends with its client.
    ~FakeCustomers() override
    {
        // The list is emptied before the waiters are woken, so a woken caller that searches again
        // appends to the member and not to the list being walked.
        for (const auto& never : std::exchange(hanging, {}))
            never->setError(std::make_exception_ptr(
                HttpTransportException("ClientException: connection closed", QNetworkReply::RemoteHostClosedError)));
    }
    // A miss for any id, even one held in accounts.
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
        // One object stands behind both providers, so the remote and the cached side share the
        // same lists, counters and switches.
        return {customersRemoteRepositoryProvider.overrideWithValue(
                    std::shared_ptr<CustomersRemoteRepository>(this, [](CustomersRemoteRepository*) {})),
                customersCachedRepositoryProvider.overrideWithValue(
                    std::shared_ptr<CustomersCachedRepository>(this, [](CustomersCachedRepository*) {}))};
    }
};

// The id is fixed, so two programmes from this helper are the same one to saveProgram, whatever
// their thresholds.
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

// Has a different id from the coffee card, so both can sit in one list. The basis is left at the
// struct's own default.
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
