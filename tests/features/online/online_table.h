#pragma once

// What the online feature's cloud tests share: a container on a fake clock at noon on Wednesday
// 16 December 2026 in Auckland, whose cloud table is a table of the test's own on DynamoDB Local.

#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/clients/cloud_table.h"

#include <QTimeZone>

#include <memory>

namespace brelvo::test {

// `endpoint` reaches the table: its own, or a relay's in front of it. `more` adds the test's own
// overrides.
inline std::unique_ptr<ProviderContainer> onlineTableContainer(FakeClock& clock, const TestTable& table, QUrl endpoint,
                                                               std::vector<Override> more = {})
{
    const QTimeZone auckland("Pacific/Auckland");
    clock.setTimeZone(auckland);
    clock.setNow(QDateTime(QDate(2026, 12, 16), QTime(12, 0), auckland));
    more.push_back(clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})));
    more.push_back(dynamoServiceProvider.overrideWith([name = table.name(), endpoint](Ref&) {
        return DynamoService(localDynamoClient(endpoint), [name] { return name; });
    }));
    return std::make_unique<ProviderContainer>(std::move(more));
}

}  // namespace brelvo::test
