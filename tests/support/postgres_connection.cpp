/*
 * Holds one libpq connection and turns what it returns into JSON. script() sends a text of
 * statements and drops its rows, while rows() sends one statement with parameters and converts
 * each cell by its column's type. Both pass their result to check(), which throws PostgresError
 * for a failed statement; a connection that cannot be made throws PeerMissing instead. Calls on
 * one object share its session, so a search path or transaction begun in one call still holds in
 * the next.
 */
#include "postgres_connection.h"

#include "peers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <libpq-fe.h>

#include <cmath>
#include <vector>

namespace brelvo::test {

namespace {

// Lets unique_ptr release a result through PQclear, also when check() throws.
struct ResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

void check(PGconn* connection, const Result& result)
{
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return;
    // The result is null when libpq could not make one at all; PQresultStatus reports that as a
    // fatal error, and the connection then holds the message.
    const char* primary = result ? PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    throw PostgresError(primary ? std::string(primary) : std::string(PQerrorMessage(connection)));
}

// "2026-03-05 10:00:00+13" as JSON writes it: "2026-03-05T10:00:00+13:00".
QString isoTime(QString text, bool withOffset)
{
    text.replace(10, 1, QLatin1Char('T'));
    if (withOffset) {
        // Searching from the end finds the offset's sign, and "> 10" rules out the hyphens of the
        // date. In "2026-03-05T10:00:00+13" the sign is at 19 of 22 characters, so 3 remain and
        // ":00" is added; "+05:30" leaves 6 and stays as it is.
        const qsizetype sign = std::max(text.lastIndexOf(QLatin1Char('+')), text.lastIndexOf(QLatin1Char('-')));
        if (sign > 10 && text.size() - sign == 3)
            text += QStringLiteral(":00");
    }
    return text;
}

QJsonValue jsonValue(PGresult* result, int row, int column)
{
    // Has to come first: PQgetvalue gives an empty string for a null, which would then look like
    // an empty text.
    if (PQgetisnull(result, row, column))
        return QJsonValue::Null;
    const QByteArray text(PQgetvalue(result, row, column), PQgetlength(result, row, column));
    switch (PQftype(result, column)) {
    case 16:  // bool
        return text == "t";
    case 20:
    case 21:
    case 23:
    case 26:
    case 700:
    case 701:
    case 1700: {  // integers, floats, numeric
        bool ok = false;
        const double number = text.toDouble(&ok);
        // NaN and the infinities have no JSON number, so they are passed on as text.
        if (ok && std::isfinite(number))
            return number;
        return QString::fromUtf8(text);
    }
    case 114:
    case 3802:  // json, jsonb
        // The brackets make a bare value such as 5 a document that can be parsed: "[5]" is read
        // and its first element taken.
        return QJsonDocument::fromJson("[" + text + "]").array().at(0);
    case 1114:  // timestamp
        return isoTime(QString::fromUtf8(text), false);
    case 1184:  // timestamptz
        return isoTime(QString::fromUtf8(text), true);
    default: return QString::fromUtf8(text);
    }
}

}  // namespace

PgConnection::PgConnection(const QByteArray& user)
{
    const QByteArray port = qgetenv("BRELVO_POSTGRES_PORT");
    if (port.isEmpty())
        throw PeerMissing("PostgreSQL is not running: BRELVO_POSTGRES_PORT is not set (scripts/test starts it)");
    const QByteArray info = "host=127.0.0.1 dbname=postgres connect_timeout=10 port=" + port + " user=" + user;
    m_connection = PQconnectdb(info.constData());
    if (PQstatus(m_connection) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it. The
        // connection is closed here because the destructor does not run when a constructor throws.
        const std::string why = PQerrorMessage(m_connection);
        PQfinish(m_connection);
        throw PeerMissing("PostgreSQL refused the connection: " + why);
    }
    // The server's notices ("schema already exists, skipping") are no test's output.
    PQsetNoticeProcessor(
        m_connection, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection()
{
    PQfinish(m_connection);
}

void PgConnection::script(const QByteArray& sql)
{
    // PQexec takes several statements, stops at the first that fails and returns only the last
    // result. Unless the text has its own BEGIN or COMMIT, they run as one transaction.
    check(m_connection, Result(PQexec(m_connection, sql.constData())));
}

QJsonArray PgConnection::rows(const QByteArray& sql, const QList<QByteArray>& parameters)
{
    // The pointers borrow from `parameters`, which outlives the call. Each value is sent as text
    // up to its first zero byte, and a null QByteArray goes as an empty text, not as SQL NULL.
    std::vector<const char*> values;
    for (const QByteArray& parameter : parameters)
        values.push_back(parameter.constData());
    // PQexecParams speaks the extended protocol, whose Parse takes exactly one statement.
    const Result result(
        PQexecParams(m_connection, sql.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    check(m_connection, result);
    QJsonArray rows;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        // Two columns of the same name share one key, and the later one wins; give them aliases to
        // keep both.
        QJsonObject object;
        for (int column = 0; column < PQnfields(result.get()); ++column)
            object.insert(QString::fromUtf8(PQfname(result.get(), column)), jsonValue(result.get(), row, column));
        rows.push_back(object);
    }
    return rows;
}

QByteArray PgConnection::identifier(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    // The result includes the surrounding quotes and doubles those inside, so a"b becomes "a""b".
    // libpq allocates it, hence PQfreemem.
    char* quoted = PQescapeIdentifier(m_connection, utf8.constData(), size_t(utf8.size()));
    if (!quoted)
        throw PostgresError(PQerrorMessage(m_connection));
    const QByteArray text(quoted);
    PQfreemem(quoted);
    return text;
}

}  // namespace brelvo::test
