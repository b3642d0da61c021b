#pragma once

// One shop's customers held for search as the cloud table searches them: a customer matches
// when its stored search key holds every term. Every three characters of a key point at the
// customers whose key holds them, so a search with a term of three characters or more reads only
// the customers that can match, not every customer.

#include "features/customers/model/customer.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace brelvo {

class CustomerSearchIndex {
public:
    // Adds the customer, or replaces the one with its id.
    void put(Customer customer);
    void remove(const QString& id);
    void clear();

    const Customer* find(const QString& id) const;
    qsizetype size() const { return m_slotById.size(); }
    QStringList ids() const { return m_slotById.keys(); }

    // The customers whose search key holds every term (lower-case, as
    // `CustomersTableRepository::searchTerms` splits a query); every customer without terms.
    // In name order, ties by id: the order the till has always listed them in.
    QList<Customer> search(const QStringList& terms) const;

private:
    struct Slot {
        Customer customer;
        bool live = true;
    };
    void indexSlot(std::uint32_t slot);
    void compact();
    QList<Customer> ordered(const std::vector<std::uint32_t>& matched) const;

    // A replaced or removed customer's slot is left dead, never reused, so each posting list
    // stays in ascending order by appending alone.
    std::vector<Slot> m_slots;
    QHash<QString, std::uint32_t> m_slotById;
    QHash<std::uint64_t, std::vector<std::uint32_t>> m_postings;
};

}  // namespace brelvo
