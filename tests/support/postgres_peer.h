#pragma once

// The PostgreSQL server scripts/test started (BRELVO_POSTGRES_PORT). Each PostgresSchema is a
// schema of its own, dropped with it, so tests never see each other's fixtures. Its statements
// run as the server's superuser with the schema first on the search path; what the app asks
// goes through PostgresReportingService instead.

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>

namespace brelvo::test {

class PostgresSchema {
public:
    PostgresSchema();
    ~PostgresSchema();
    PostgresSchema(const PostgresSchema&) = delete;
    PostgresSchema& operator=(const PostgresSchema&) = delete;

    const QString& name() const { return m_name; }
    // Runs statements for the test's fixtures; throws PeerMissing or PostgresError.
    void exec(const QString& sql);
    // The rows of one statement with its parameters bound ($1, $2 …), as JSON objects (column
    // name → value). Throws PostgresError with the server's message when it fails.
    QJsonArray rows(const QString& sql, const QList<QByteArray>& parameters = {});

private:
    QString m_name;
};

}  // namespace brelvo::test
