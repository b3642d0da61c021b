#pragma once

// The reporting SQL service, as the tests' peer and the local stack of scripts/run run it on the
// PostgreSQL that scripts/lib/peers.sh starts (BRELVO_POSTGRES_PORT).
//
// A query is run as the service must run a model's SQL:
// - under a login role of its own for the set of sites the request may read: the role is no
//   superuser, belongs to nothing but the readers' group (which may only read the views) and is
//   told its sites in a table it cannot see, so the views' `reporting.authorized_sites()` keeps
//   to them whatever the query sets (the sites never enter any SQL text);
// - in a READ ONLY transaction with a statement time-out;
// - as one statement of the extended protocol, which the server refuses to split: a second
//   statement or a ")" that breaks out of a wrapper has nothing to break out of.
//
// The views are the caller's (a test's fixtures, the local stack's projection of the shop), made
// in `schema`, each ending "WHERE site_id = ANY (reporting.authorized_sites())".

#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace brelvo::test {

class PostgresReportingService {
public:
    // Makes the readers' group and the site rule the views call, once for the server.
    explicit PostgresReportingService(QString schema);

    // The rows of `sql` over the views of the schema, limited to `sites`, as PgConnection::rows
    // gives them. Throws PostgresError with the server's refusal.
    QJsonArray query(const QString& sql, const QStringList& sites) const;

private:
    QString m_schema;
};

}  // namespace brelvo::test
