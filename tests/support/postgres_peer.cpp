/*
 * Gives a test a randomly named schema that lives as long as the object. Each exec() and rows()
 * call opens a connection and sets the search path anew, so no session setting or open transaction
 * carries over to the next call.
 */
#include "postgres_peer.h"

#include "postgres_connection.h"

#include <QUuid>

namespace brelvo::test {

// The name is "t_" and 16 lower-case hex digits, so it can stand in SQL without quotes.
PostgresSchema::PostgresSchema() : m_name(QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16))
{
    PgConnection().script("CREATE SCHEMA " + m_name.toUtf8());
}

PostgresSchema::~PostgresSchema()
{
    // An exception that left a destructor would end the test program, so a failed drop is ignored.
    try {
        PgConnection().script("DROP SCHEMA " + m_name.toUtf8() + " CASCADE");
    } catch (...) {
    }
}

void PostgresSchema::exec(const QString& sql)
{
    PgConnection connection;
    connection.script("SET search_path TO " + m_name.toUtf8());
    connection.script(sql.toUtf8());
}

QJsonArray PostgresSchema::rows(const QString& sql, const QList<QByteArray>& parameters)
{
    PgConnection connection;
    connection.script("SET search_path TO " + m_name.toUtf8());
    return connection.rows(sql.toUtf8(), parameters);
}

}  // namespace brelvo::test
