#include "features/customers/data/customer_search_index.h"

#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace brelvo;

namespace {

// What the cloud table's search returns: every customer whose key holds every term, by name
// then id.
QStringList searchedOver(const QMap<QString, Customer>& shop, const QStringList& terms)
{
    QList<Customer> found;
    for (const Customer& customer : shop) {
        const bool holds =
            terms.isEmpty() || (customer.search && std::all_of(terms.begin(), terms.end(), [&](const QString& term) {
                                    return customer.search->contains(term);
                                }));
        if (holds)
            found.append(customer);
    }
    std::sort(found.begin(), found.end(),
              [](const Customer& a, const Customer& b) { return a.name != b.name ? a.name < b.name : a.id < b.id; });
    QStringList ids;
    for (const Customer& customer : found)
        ids.append(customer.id);
    return ids;
}

QStringList idsOf(const QList<Customer>& customers)
{
    QStringList ids;
    for (const Customer& customer : customers)
        ids.append(customer.id);
    return ids;
}

// A shop whose keys share many runs: names from few syllables, phones from few stretches of
// digits, some keys another program wrote with letters beyond ASCII, some customers without one.
Customer madeCustomer(int number, std::mt19937& random)
{
    static const QStringList syllables{"ka", "ri", "mo", "ana", "te", "hu", "li", "son", "ng", "ta"};
    QString name;
    for (int i = 0; i < 2 + int(random() % 3); ++i)
        name += syllables.at(int(random() % syllables.size()));
    name += QLatin1Char(' ') + syllables.at(int(random() % syllables.size())) + syllables.at(int(random() % 4));
    Customer customer{.id = QStringLiteral("c%1").arg(number), .name = name};
    if (random() % 3 != 0)
        customer.phone = QStringLiteral("02%1 %2").arg(random() % 3).arg(5550000 + random() % 400);
    if (random() % 4 != 0)
        customer.email = name.section(QLatin1Char(' '), 0, 0) + QStringLiteral("@tui.nz");
    if (random() % 40 != 0)
        customer.refreshSarch();
    if (random() % 30 == 0)
        customer.search =
            customer.search.value_or(QString()) + QStringLiteral("caf\u00e9\u4e2d");  // another program's key
    return customer;
}

}  // namespace

// Through puts, replacements and removals past the point the index packs itself again, every
// search finds what the table's rule finds, in its order, with long and short lists of runs,
// digits over six in a row, terms under three characters and runs no key holds.
TEST(CustomerSearchIndex, FindsWhatTheTablesRuleFindsInItsOrderThroughChanges)
{
    std::mt19937 random(11);
    CustomerSearchIndex index;
    QMap<QString, Customer> shop;
    const auto put = [&](Customer customer) {
        shop.insert(customer.id, customer);
        index.put(std::move(customer));
    };
    const auto remove = [&](const QString& id) {
        shop.remove(id);
        index.remove(id);
    };
    const auto expectSameAsTheRule = [&](const char* stage) {
        QList<QStringList> searches{{},
                                    {"ka"},
                                    {"kari"},
                                    {"son", "ri"},
                                    {"5550123"},
                                    {"0215550123"},
                                    {"5550"},
                                    {"555", "tui"},
                                    {"f\u00e9\u4e2d"},
                                    {"caf\u00e9"},
                                    {"zzz"},
                                    {"kariz"},
                                    {"999999"},
                                    {"tuinz", "mo", "hu"}};
        const QStringList keys = [&] {
            QStringList held;
            for (const Customer& customer : shop)
                if (customer.search)
                    held.append(*customer.search);
            return held;
        }();
        for (int i = 0; i < 150; ++i) {
            QStringList terms;
            for (int t = 0; t <= int(random() % 2); ++t) {
                const QString& key = keys.at(int(random() % keys.size()));
                terms.append(key.mid(int(random() % key.size()), 1 + int(random() % 9)));
            }
            searches.append(terms);
        }
        for (const QStringList& terms : searches)
            ASSERT_EQ(idsOf(index.search(terms)), searchedOver(shop, terms))
                << stage << ": " << terms.join('|').toStdString();
        ASSERT_EQ(index.size(), shop.size()) << stage;
        QStringList ids = index.ids();
        ids.sort();
        QStringList expected = shop.keys();
        expected.sort();
        ASSERT_EQ(ids, expected) << stage;
        for (const Customer& customer : shop)
            ASSERT_EQ(*index.find(customer.id), customer) << stage;
    };

    for (int number = 0; number < 3000; ++number)
        put(madeCustomer(number, random));
    expectSameAsTheRule("filled");

    for (int number = 0; number < 3000; number += 7)
        put(madeCustomer(number, random));  // the same id, a new name, phone and key
    expectSameAsTheRule("replaced");

    for (int number = 0; number < 3000; ++number)
        if (number % 10 < 7)
            remove(QStringLiteral("c%1").arg(number));
    EXPECT_EQ(index.find(QStringLiteral("c1")), nullptr);
    expectSameAsTheRule("most removed");

    index.clear();
    shop.clear();
    EXPECT_TRUE(index.search({"ka"}).isEmpty());
    put(madeCustomer(1, random));
    expectSameAsTheRule("cleared");
}
