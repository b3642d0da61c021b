#pragma once

// The PostgreSQL server scripts/test started (BRELVO_POSTGRES_PORT), reached through psql. Each
// PostgresSchema is a schema of its own, dropped with it, so tests never see each other's
// fixtures. Queries run with the schema first on the search path.

#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace brelvo::test {

class PostgresSchema {
public:
    PostgresSchema();
    ~PostgresSchema();
    PostgresSchema(const PostgresSchema&) = delete;
    PostgresSchema& operator=(const PostgresSchema&) = delete;

    const QString& name() const { return m_name; }
    // Runs statements for the test's fixtures; throws PeerMissing or std::runtime_error.
    void exec(const QString& sql);
    // The rows of a query as JSON objects, column name → value. `settings` are "name=value"
    // pairs set for the query's session first. Throws std::runtime_error with the server's
    // message when the query fails.
    QJsonArray rows(const QString& sql, const QStringList& settings = {});

private:
    QString run(const QStringList& commands);

    QString m_name;
};

}  // namespace brelvo::test
