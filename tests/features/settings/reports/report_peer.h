/*
 * Builds a small sales database and the provider container that report tests read through. The
 * constructor starts PostgreSQL, creates the two tables with their filtered views and fills in the
 * site; sale(), payment() and seedWeek() then insert straight into the tables, so they can add
 * rows for a shop the views hide. open() must run before the container is used, and it can run
 * again to replace the container while the rows stay.
 */
#pragma once

// The reporting service over a real PostgreSQL: the fake runs every query on views that keep to
// the sites the request may read, as the service does, over one shop's seeded sales.

#include "reporting_on_postgres.h"

#include "base/clock_provider.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "features/settings/model/site.h"

#include <QTimeZone>

#include <memory>

namespace brelvo::test {

struct ReportPeer : ReportingOnPostgres {
    ReportPeer()
    {
        // Zone and time are fixed, so "this week" is Monday 2 to Thursday 5 March 2026 on whatever
        // day the tests run.
        start(QTimeZone("Pacific/Auckland"), QDateTime(QDate(2026, 3, 5), QTime(15, 0), QTimeZone("Pacific/Auckland")));
        pg.exec(R"(
            CREATE TABLE sale_item (site_id text, sold_at_local timestamp, order_id text, product_id text,
                                    product_name text, category_id text, category_name text, net_amount numeric,
                                    qty numeric);
            CREATE VIEW v_sale_item AS
                SELECT sold_at_local::date AS sold_date, sold_at_local, order_id, product_id, product_name,
                       category_id, category_name, net_amount, qty FROM sale_item
                WHERE site_id = ANY (reporting.authorized_sites());
            CREATE TABLE payment (site_id text, paid_at timestamp, type text, amount numeric, card_fee numeric);
            CREATE VIEW v_payment AS
                SELECT paid_at::date AS paid_date, type, amount, card_fee FROM payment
                WHERE site_id = ANY (reporting.authorized_sites());
        )");
        site.id = QStringLiteral("s1");
        site.accountId = QStringLiteral("a1");
        site.name = QStringLiteral("Harbour Cafe");
        Category coffee;
        coffee.id = QStringLiteral("c1");
        coffee.name = QStringLiteral("Coffee");
        coffee.swatch = QStringLiteral("terracotta");
        site.categories = {coffee};
    }
    void open(std::vector<Override> more = {})
    {
        // The shared pointers have deleters that do nothing, because the provider and the clock
        // belong to this object. The container must therefore not outlive it.
        std::vector<Override> overrides{
            awsCredentialProviderProvider.overrideWithValue(std::shared_ptr<AwsCredentialProvider>(&s.provider, [](auto*) {})),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&s.clock, [](Clock*) {})),
            currentSiteProvider.overrideWithValue(std::optional<Site>(site)),
        };
        for (Override& extra : more)
            overrides.push_back(std::move(extra));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // The site id is set apart from the site itself, so a test can clear the id alone.
        container->read(currentSiteIdProvider.notifier()).set(site.id);
    }
    // Dollar quoting lets a text hold apostrophes without escapes, but it must not contain $q$
    // itself. A null pointer becomes SQL NULL.
    static QString quoted(const char* text)
    {
        return text ? QStringLiteral("$q$") + QString::fromUtf8(text) + QStringLiteral("$q$") : QStringLiteral("NULL");
    }
    // The values follow the table's column order, since the INSERT names no columns. Numbers are
    // written with six significant digits, so longer amounts would be rounded.
    void sale(const char* site, const char* at, const char* order, const char* product, const char* name,
              const char* category, double amount, double qty)
    {
        // "c1" gives Coffee, another id gives Food, and null leaves both category columns NULL.
        const char* categoryName = category ? (QByteArray(category) == "c1" ? "Coffee" : "Food") : nullptr;
        pg.exec(QStringList{quoted(site), quoted(at), quoted(order), quoted(product), quoted(name), quoted(category),
                            quoted(categoryName), QString::number(amount), QString::number(qty)}
                    .join(',')
                    .prepend(QStringLiteral("INSERT INTO sale_item VALUES ("))
                + QLatin1Char(')'));
    }
    void payment(const char* site, const char* at, const char* type, double amount, std::optional<double> fee = {})
    {
        pg.exec(QStringList{quoted(site), quoted(at), quoted(type), QString::number(amount),
                            fee ? QString::number(*fee) : QStringLiteral("NULL")}
                    .join(',')
                    .prepend(QStringLiteral("INSERT INTO payment VALUES ("))
                + QLatin1Char(')'));
    }
    // A week of the shop, 2 to 5 March 2026, the week before, a year earlier and another shop.
    void seedWeek()
    {
        // The two lines of o1 share an order id, so the week has four rows but three orders.
        sale("s1", "2026-03-02 09:15", "o1", "p-flat", "Flat white", "c1", 5.5, 1);
        sale("s1", "2026-03-02 09:15", "o1", "p-muffin", "Muffin", "c2", 4, 1);
        sale("s1", "2026-03-03 12:30", "o2", "p-flat", "Flat white", "c1", 11, 2);
        sale("s1", "2026-03-05 08:00", "o3", "p-odd", "=1+1", nullptr, 3, 1);
        sale("s1", "2026-02-24 10:00", "o4", "p-flat", "Flat white", "c1", 5.5, 1);
        sale("s1", "2025-03-04 09:00", "o5", "p-flat", "Flat white", "c1", 5, 1);
        // This row lies in the same week, so a query that ignored the site would give 123.5
        // instead of 23.5.
        sale("s2", "2026-03-03 10:00", "o6", "p-other", "Elsewhere", nullptr, 100, 1);
        payment("s1", "2026-03-02 09:16", "CASH", 9.5);
        payment("s1", "2026-03-03 12:31", "CARD", 11, 0.2);
        payment("s1", "2026-03-05 08:01", "ONLINE", 3);
        payment("s1", "2026-03-05 08:02", "ACCOUNT", 40);
        payment("s1", "2025-03-04 09:01", "CASH", 5);
        payment("s2", "2026-03-03 10:01", "CASH", 100);
    }

    Site site;
    // Declared last, so it is destroyed before the site and the base's members that its overrides
    // point to.
    std::unique_ptr<ProviderContainer> container;
};

}  // namespace brelvo::test
