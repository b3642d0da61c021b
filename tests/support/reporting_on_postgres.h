#pragma once

// The reporting service as a test meets it: a signed-in session whose settings point the
// reporting client at the fake, which runs every query on a PostgreSQL schema of the test's own
// with "brelvo.sites" set to the sites the request may read, as the service keeps to them.

#include "fake_lambda_service.h"
#include "postgres_peer.h"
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
        fake.runQueriesWith([this](const QString& sql, const QStringList& sites) {
            return pg.rows(sql, {"brelvo.sites=" + sites.join(',')});
        });
    }

    SignedInSession s;
    FakeLambdaService fake;
    PostgresSchema pg;
};

}  // namespace brelvo::test
