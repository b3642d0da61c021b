#pragma once

// The local stack's reporting service: the views the reports and the reporting chat read, run by
// the same safe service the tests' peer runs (PostgresReportingService) on the PostgreSQL that
// scripts/lib/peers.sh starts. Its tables hold the account's paid orders, copied from the cloud
// table every few seconds, as the real service lags the till too. A request is signed by a
// session of the local sign-in service and reads no site beyond that session's.

#include "shop_seeds.h"

#include "fake_lambda_service.h"
#include "postgres_peer.h"
#include "postgres_reporting_service.h"

#include "base/async/task_scope.h"

#include <QObject>
#include <QTimer>

#include <QCoro/QCoroTask>

namespace brelvo::devstack {

class ShopReporting : public QObject {
public:
    ShopReporting(ShopCloud cloud, QString accountId, const test::FakeSignInService& signIn);

    // The reporting address for the settings map ("dsqlProxyUrl").
    QString address() const;
    // Copies every site's paid orders of the account into the views' tables.
    QCoro::Task<void> refresh();

private:
    void refreshSoon();

    ShopCloud m_cloud;
    QString m_accountId;
    test::PostgresSchema m_schema;
    test::PostgresReportingService m_service{m_schema.name()};
    test::FakeLambdaService m_fake;
    QTimer m_timer;
    bool m_refreshing = false;
    TaskScope m_tasks;
};

}  // namespace brelvo::devstack
