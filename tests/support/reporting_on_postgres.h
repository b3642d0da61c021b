#pragma once

// The reporting service as a test meets it: a signed-in session whose settings point the
// reporting client at the fake, which runs every query as the safe service does
// (PostgresReportingService) over the views of a PostgreSQL schema of the test's own. A fixture
// view keeps to the request's sites with "WHERE site_id = ANY (reporting.authorized_sites())".

#include "fake_lambda_service.h"
#include "postgres_peer.h"
#include "postgres_reporting_service.h"
#include "run_task.h"
#include "signed_in_session.h"

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>
#include <QTimeZone>

namespace brelvo::test {

struct ReportingOnPostgres {
    // Signs in at `now` on the session's clock, in `zone`, and starts answering queries.
    void start(const QTimeZone& zone, const QDateTime& now)
    {
        s.clock.setTimeZone(zone);
        s.clock.setNow(now);
        fake.serve("/query");
        QJsonObject settings = FakeSignInService::fullSettings();
        settings.insert("dsqlProxyUrl", fake.baseUrl().toString() + "/query");
        s.service.setSettings(settings);
        s.signIn();
        fake.acceptCredentials(runTask(s.provider.retrieve()));
        fake.runQueriesWith([this](const QString& sql, const QStringList& sites) { return service.query(sql, sites); });
    }

    SignedInSession s;
    FakeLambdaService fake;
    PostgresSchema pg;
    PostgresReportingService service{pg.name()};
};

}  // namespace brelvo::test
