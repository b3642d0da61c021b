/*
 * Gives a day report test its whole world: a shop, a fixed time, a table and the provider
 * container that reads them. Requests from the container's client go through the TCP relay, then
 * the HTTP relay, then to the table. A test fills the table with putOrder and putPayment, calls
 * open() before using the container, and can count the queries that got through. The clock is
 * shared by the container and the helpers, so both work in the same zone.
 */
#pragma once

// One shop's orders and payments in a table of DynamoDB Local of the test's own, reached
// through a relay the test can script or cut, and a container whose day report reads them.

#include "dynamo_table.h"
#include "fake_clock.h"
#include "http_relay.h"
#include "local_cloud.h"
#include "tcp_relay.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "features/inventory/services/stock/wastage_service.h"
#include "features/settings/model/site.h"
#include "utils/date_extensions.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_service.h"

#include <QJsonArray>
#include <QTimeZone>

#include <functional>
#include <memory>

namespace brelvo::test {

struct DayReportCloud {
    explicit DayReportCloud(const char* zone = "Pacific/Auckland")
    {
        clock.setTimeZone(QTimeZone(zone));
        // With the default zone this is 02:00 UTC on the same date, as Auckland is 13 hours ahead
        // in March. Local times before 13:00 fall on the previous UTC day.
        clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(15, 0), QTimeZone(zone)));
        site.id = QStringLiteral("s1");
        site.accountId = QStringLiteral("a1");
        site.name = QStringLiteral("Harbour Cafe");
        Register front;
        front.id = QStringLiteral("R1");
        front.name = QStringLiteral("Front");
        Register back;
        back.id = QStringLiteral("R2");
        back.name = QStringLiteral("Back");
        site.registers = {front, back};
        Category coffee;
        coffee.id = QStringLiteral("c1");
        coffee.name = QStringLiteral("Coffee");
        coffee.swatch = QStringLiteral("terracotta");
        Category food;
        food.id = QStringLiteral("c2");
        food.name = QStringLiteral("Food");
        food.swatch = QStringLiteral("green");
        site.categories = {coffee, food};
    }

    // The container of the till, its register R1. `wastage` answers the day's wastage read.
    void open(std::function<QCoro::Task<QList<WastageLog>>(const WastageWindow&)> wastage = {})
    {
        // The clock is a member, so its shared_ptr has an empty deleter and must not free it. The
        // site is copied here, so changes made to it after open() don't reach the container.
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            currentSiteProvider.overrideWithValue(std::optional<Site>(site)),
            dynamoServiceProvider.overrideWith([this](Ref&) {
                const QString name = table.name();
                return DynamoService(localDynamoClient(wire.urlFor(relay.url())), [name] { return name; }, clock);
            }),
        };
        if (wastage)
            overrides.push_back(wastageLogsFutureProvider.overrideWith(
                [wastage](Ref&, const WastageWindow& window) { return wastage(window); }));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentSiteIdProvider.notifier()).set(site.id);
        container->read(currentRegisterIdProvider.notifier()).set(QStringLiteral("R1"));
    }

    // An order recorded at `local` (the clock's zone), its key from the UTC time.
    QString putOrder(const QDateTime& local, double sale, const QJsonArray& items = {}, const QString& padding = {})
    {
        // Orders and payments draw on the same counter, so two records at the same time still get
        // different ids: a first order ends in #o0000001 and a payment after it in #p0000002.
        const QString id = DynamoService::getDateAsIdString(local, 14) + QStringLiteral("#o%1").arg(++made, 7, 10, QLatin1Char('0'));
        QJsonObject order{{"pk", "SITE#" + site.id},
                          {"sk", "ORDER#" + id},
                          {"date", toIso8601WithTz(local)},
                          {"status", "COMPLETED"},
                          {"total", QJsonObject{{"sale", sale}}},
                          {"items", items}};
        // Padding makes the item bigger, which lets a few orders fill a DynamoDB query page,
        // limited to 1 MB.
        if (!padding.isEmpty())
            order.insert("note", padding);
        dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb(order)}});
        return id;
    }
    void putPayment(const QString& registerId, const QDateTime& local, const QString& type, double amount, double fee = 0)
    {
        const QString id = DynamoService::getDateAsIdString(local, 14) + QStringLiteral("#p%1").arg(++made, 7, 10, QLatin1Char('0'));
        // The register id comes before the time in the sort key, so payments sort by register
        // first and then by time, unlike orders.
        dynamoCall("PutItem", {{"TableName", table.name()},
                               {"Item", jsonToDdb(QJsonObject{{"pk", "SITE#" + site.id},
                                                              {"sk", "PAYMENT#" + registerId + "#" + id},
                                                              {"type", type},
                                                              {"amt", amount},
                                                              {"fee", fee},
                                                              {"date", toIso8601WithTz(local)}})}});
    }
    QDateTime at(QDate day, int hour, int minute) const { return QDateTime(day, QTime(hour, minute), clock.timeZone()); }
    int queries() const
    {
        // Each page of a query is a request of its own and counts separately. Requests cut at the
        // TCP relay never reach this one and are not counted.
        int count = 0;
        for (const RecordedRequest& request : relay.requests())
            count += request.header("X-Amz-Target").endsWith(".Query") ? 1 : 0;
        return count;
    }

    // Declaration order matters: each relay is built from the member above it. The container comes
    // last so that it is destroyed first, while the clock and relays it refers to still exist. The
    // overrides also capture this object's address, so it must not move after open().
    TestTable table;
    HttpRelay relay{table.endpoint()};
    TcpRelay wire{QStringLiteral("127.0.0.1"), static_cast<quint16>(relay.url().port())};
    FakeClock clock;
    Site site;
    int made = 0;
    // Null until open() runs; a second call replaces it.
    std::unique_ptr<ProviderContainer> container;
};

// The product id comes from the name, so two lines named Latte share p-Latte.
inline QJsonObject dayReportLine(const QString& name, const QString& catId, double price,
                                 std::optional<double> qty = std::nullopt)
{
    QJsonObject line{{"name", name}, {"catId", catId}, {"prdId", "p-" + name}, {"base", price}, {"price", price}};
    // This tests presence, not value: a quantity of 0 is written, while an absent one leaves the
    // key out altogether.
    if (qty)
        line.insert("qty", *qty);
    return line;
}

}  // namespace brelvo::test
