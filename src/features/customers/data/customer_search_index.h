#pragma once

// One shop's customers held for search as the cloud table searches them: a customer matches
// when its stored search key holds every term. Every three characters of a key (and every six
// digits) point at the customers whose key holds them, so a search with a term of three
// characters or more reads only the customers that can match, not every customer. What one
// search reads stays about the same from a small shop to a large one: a look-up per few
// characters typed, the shortest list, a signature per candidate and the key of those left.

#include "features/customers/model/customer.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace brelvo {

class CustomerSearchIndex {
public:
    CustomerSearchIndex();

    // Adds the customer, or replaces the one with its id.
    void put(Customer customer);
    void remove(const QString& id);
    void clear();

    const Customer* find(const QString& id) const;
    qsizetype size() const { return m_live; }
    QStringList ids() const;

    // The customers whose search key holds every term (lower-case, as
    // `CustomersTableRepository::searchTerms` splits a query); every customer without terms.
    // In name order, ties by id: the order the till has always listed them in.
    QList<Customer> search(const QStringList& terms) const;

private:
    struct Slot {
        // The customer alone, so a search that finds only it hands it out without a copy; empty
        // once the slot is dead.
        QList<Customer> alone;
        // Its search key, beside it so a candidate's check reads no more than this and the key.
        QString key;
        bool keyed = false;
    };
    // A run of a key and the customers holding it: the one slot itself while there is one, so
    // the many runs held by one customer alone (most six-digit runs) need no list.
    struct Run {
        std::uint64_t run = 0;
        std::uint32_t count = 0;  // 0: a free place
        std::uint32_t slotOrList = 0;
    };
    // Open addressing in parts chosen by the hash's top bits, each growing alone, so reading a
    // large shop into the index never stops a turn to move the whole table at once.
    struct RunPart {
        std::unique_ptr<Run[]> places;
        std::uint32_t capacity = 0;
        std::uint32_t used = 0;
    };
    // A bit for each run held; a key holds a search's runs only if its signature holds the
    // search's.
    struct Signature {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        void add(std::uint64_t run);
        bool holds(const Signature& other) const
        {
            return (low & other.low) == other.low && (high & other.high) == other.high;
        }
    };
    struct Postings {
        const std::uint32_t* first;
        std::uint32_t count;
    };
    static constexpr int kPartBits = 8;

    QHash<QString, std::uint32_t>& slotsOf(const QString& id);
    const QHash<QString, std::uint32_t>& slotsOf(const QString& id) const;
    void indexSlot(std::uint32_t slot);
    void addRun(std::uint64_t run, std::uint32_t slot);
    const Run* findRun(std::uint64_t run) const;
    Postings postings(const Run& run) const;
    void compact();
    QList<Customer> ordered(const std::vector<std::uint32_t>& matched) const;

    // A replaced or removed customer's slot is left dead, never reused, so each posting list
    // stays in ascending order by appending alone.
    std::vector<Slot> m_slots;
    // Each slot's runs folded into 128 bits, dense, so the many candidates of a common run are
    // sifted by every other run of a search without reading their lists or keys.
    std::vector<Signature> m_signatures;
    // In parts by the id's hash, each growing alone, as the runs' table does.
    std::array<QHash<QString, std::uint32_t>, 64> m_slotById;
    qsizetype m_live = 0;
    std::vector<RunPart> m_runs;
    std::vector<std::vector<std::uint32_t>> m_lists;  // of the runs held by two customers or more
};

}  // namespace brelvo
