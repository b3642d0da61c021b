#pragma once

// One libpq connection to the PostgreSQL that scripts/lib/peers.sh starts (BRELVO_POSTGRES_PORT),
// for the tests' fixtures and the reporting service built on it. Values always go as parameters.

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

struct pg_conn;
struct pg_result;

namespace brelvo::test {

// A statement failed; what() is the server's message.
class PostgresError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PgConnection {
public:
    // Throws PeerMissing when the server is not there.
    explicit PgConnection(const QByteArray& user = QByteArrayLiteral("postgres"));
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Statements of our own, several in one text.
    void script(const QByteArray& sql);
    // Exactly one statement, with its parameters bound; its rows as JSON objects (numbers,
    // booleans and JSON as such, every other value as its text, times in ISO 8601).
    QJsonArray rows(const QByteArray& sql, const QList<QByteArray>& parameters = {});
    // `name` quoted as an identifier.
    QByteArray identifier(const QString& name);

private:
    pg_conn* m_connection;
};

}  // namespace brelvo::test
