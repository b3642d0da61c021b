#pragma once

// The search behind the till's customer field: the device's copy answers as staff type, the
// cloud a moment after they stop (never for every keystroke), and offline the account customers
// kept here stand in. A newer query overtakes an older one. Widget-free: the field renders
// `CustomerSuggestionsView` of `results()` when told through `CustomerSearchPort`.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/connectivity/offline_error.h"
#include "core/deadline.h"
#include "core/session/current_session.h"
#include "features/customers/data/customers_cached_repository.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/customers/model/customer.h"
#include "utils/http_client.h"
#include "utils/log_categories.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

namespace brelvo {

// Two characters at least, and not a number of 1 to 3 digits.
inline bool shouldSearchCustomers(const QString& text)
{
    static const QRegularExpression shortNumber(QStringLiteral("^\\d{1,3}$"));
    const QString trimmed = text.trimmed();
    return trimmed.size() >= 2 && !shortNumber.match(trimmed).hasMatch();
}

// The customers whose name, phone as stored or e-mail holds the text whole, in any letter case.
inline QList<Customer> customersMatching(const QList<Customer>& customers, const QString& text)
{
    const QString wanted = text.toLower();
    QList<Customer> found;
    for (const Customer& customer : customers)
        if (customer.name.toLower().contains(wanted) || customer.phone.value_or(QString()).contains(wanted)
            || customer.email.value_or(QString()).toLower().contains(wanted))
            found.append(customer);
    return found;
}

struct CustomerSearchResults {
    QString query;
    std::optional<QList<Customer>> customers{};  // none while the first search runs
    bool fromCache = false;                      // offline: only the account customers kept here
    bool failed = false;
};

// What the suggestions list: a note first when there is one, the customers, then the line that
// adds a customer by the query.
struct CustomerSuggestionsView {
    enum class Note { none, searching, offline, failed, noMatch };
    Note note = Note::none;
    QString noteText{};  // for `offline`, what cannot be done without the internet
    QList<Customer> customers{};
    QString newCustomer;

    static CustomerSuggestionsView of(const CustomerSearchResults& results)
    {
        CustomerSuggestionsView view;
        if (!results.customers) {
            view.note = Note::searching;
            view.noteText = QStringLiteral("Searching...");
        } else if (results.fromCache) {
            view.note = Note::offline;
            view.noteText = QStringLiteral("search customers not on account");
        } else if (results.failed) {
            view.note = Note::failed;
            view.noteText = QStringLiteral("Couldn't search customers just now.");
        } else if (results.customers->isEmpty()) {
            view.note = Note::noMatch;
            view.noteText = QStringLiteral("No customer matches \"%1\".").arg(results.query);
        }
        view.customers = results.customers.value_or(QList<Customer>{});
        view.newCustomer = QStringLiteral("New customer \"%1\"").arg(results.query);
        return view;
    }
    bool operator==(const CustomerSuggestionsView&) const = default;
};

// What the search tells the field it serves.
class CustomerSearchPort {
public:
    virtual ~CustomerSearchPort() = default;
    // `results()` changed: the suggestions are shown again.
    virtual void resultsChanged() = 0;
};

class CustomerSearch {
public:
    static constexpr std::chrono::milliseconds searchDelay{250};
    static constexpr std::chrono::seconds searchLimit{15};

    CustomerSearch(ProviderContainer& container, CustomerSearchPort& field)
        : m_container(container),
          m_clock(container.read(clockProvider)),
          m_field(field),
          m_tasks(logFailureTo(lcCustomers(), "CustomerSearch"))
    {
    }
    ~CustomerSearch() { m_timer.cancel(); }

    const std::optional<CustomerSearchResults>& results() const { return m_results; }

    // Searches for `text` (trimmed): at once where the device's copy or nothing but it can
    // answer, else after `searchDelay` with the last results kept meanwhile.
    void start(const QString& text)
    {
        stop();
        const int generation = m_generation;
        if (copyAnswers()) {
            m_tasks.start(search(text, generation));
            return;
        }
        m_results = CustomerSearchResults{.query = text, .customers = m_results ? m_results->customers : std::nullopt};
        m_field.resultsChanged();
        if (!m_container.read(isOnlineProvider)) {
            m_tasks.start(search(text, generation));
            return;
        }
        m_timer =
            m_clock.singleShot(searchDelay, [this, text, generation] { m_tasks.start(search(text, generation)); });
    }

    // No search runs or answers, and nothing is shown.
    void clear()
    {
        stop();
        m_results.reset();
    }

private:
    void stop()
    {
        m_timer.cancel();
        ++m_generation;
    }

    // Whether the device's copy of the shop's customers is the one to search now.
    bool copyAnswers()
    {
        CustomersCachedRepository* found = nullptr;
        try {
            found = &m_container.read(customersCachedRepositoryProvider);
        } catch (...) {
            return false;  // no device store: the cloud answers, as without a copy
        }
        CustomersCachedRepository& copy = *found;
        switch (copy.copyState()) {
        case CustomersCopyState::fresh: return true;
        case CustomersCopyState::stale:
            if (!m_container.read(isOnlineProvider))
                return true;  // the cloud cannot be asked: the copy is the best there is
            copy.refreshSoon();
            return false;
        case CustomersCopyState::missing: return false;
        }
        return false;
    }

    static void sortByName(QList<Customer>& customers)
    {
        std::stable_sort(customers.begin(), customers.end(),
                         [](const Customer& a, const Customer& b) { return a.name < b.name; });
    }

    QCoro::Task<void> search(QString text, int generation)
    {
        const CancellationToken alive = m_tasks.token();
        CustomerSearchResults results{.query = text};
        std::exception_ptr failure;
        try {
            if (copyAnswers()) {
                results.customers = m_container.read(customersCachedRepositoryProvider).searchCopy(text);
                if (generation == m_generation) {
                    m_results = std::move(results);
                    m_field.resultsChanged();
                }
                co_return;
            }
            if (!m_container.read(isOnlineProvider))
                throw TimeoutException("offline");
            CustomersRemoteRepository& remote = m_container.read(customersRemoteRepositoryProvider);
            QCoro::Task<QList<Customer>> fetching = withDeadline(remote.fetchCustomers(text), m_clock, searchLimit);
            QList<Customer> found = co_await std::move(fetching);
            sortByName(found);
            results.customers = std::move(found);
        } catch (...) {
            failure = std::current_exception();
        }
        if (alive.isCancelled())
            co_return;
        if (failure && isOfflineError(failure)) {
            QCoro::Task<QList<Customer>> reading = accountCustomersHere(text);
            results.customers = co_await std::move(reading);
            results.fromCache = true;
            if (alive.isCancelled())
                co_return;
        } else if (failure) {
            logFailureTo(lcCustomers(), "CustomerSearch")(failure);
            results.customers = QList<Customer>{};
            results.failed = true;
        }
        if (generation != m_generation)
            co_return;  // overtaken by a newer search
        m_results = std::move(results);
        m_field.resultsChanged();
    }

    QCoro::Task<QList<Customer>> accountCustomersHere(QString text)
    {
        if (!m_container.read(currentSiteIdProvider))
            co_return QList<Customer>{};
        QList<Customer> all;
        try {
            QCoro::Task<QList<Customer>> reading =
                m_container.read(customersCachedRepositoryProvider).fetchAccountCustomers();
            all = co_await std::move(reading);
        } catch (...) {
            co_return QList<Customer>{};
        }
        QList<Customer> found = customersMatching(all, text);
        sortByName(found);
        co_return found;
    }

    ProviderContainer& m_container;
    Clock& m_clock;
    CustomerSearchPort& m_field;
    std::optional<CustomerSearchResults> m_results;
    TimerHandle m_timer;
    int m_generation = 0;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
