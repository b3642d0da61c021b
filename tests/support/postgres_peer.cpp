#include "postgres_peer.h"

#include "peers.h"

#include <QJsonDocument>
#include <QProcess>
#include <QUuid>

#include <stdexcept>

namespace brelvo::test {

namespace {

QString postgresPort()
{
    const QString port = qEnvironmentVariable("BRELVO_POSTGRES_PORT");
    if (port.isEmpty())
        throw PeerMissing("PostgreSQL is not running: BRELVO_POSTGRES_PORT is not set (scripts/test starts it)");
    return port;
}

QString quotedLiteral(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

}  // namespace

PostgresSchema::PostgresSchema()
    : m_name(QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16))
{
    run({QStringLiteral("CREATE SCHEMA ") + m_name});
}

PostgresSchema::~PostgresSchema()
{
    try {
        run({QStringLiteral("DROP SCHEMA ") + m_name + QStringLiteral(" CASCADE")});
    } catch (...) {
    }
}

void PostgresSchema::exec(const QString& sql)
{
    run({QStringLiteral("SET search_path TO ") + m_name, sql});
}

QJsonArray PostgresSchema::rows(const QString& sql, const QStringList& settings)
{
    QStringList commands{QStringLiteral("SET search_path TO ") + m_name};
    for (const QString& setting : settings) {
        const qsizetype split = setting.indexOf(QLatin1Char('='));
        commands.push_back(QStringLiteral("SET ") + setting.left(split) + QStringLiteral(" = ") +
                           quotedLiteral(setting.mid(split + 1)));
    }
    commands.push_back(QStringLiteral("SELECT coalesce(json_agg(q), '[]'::json) FROM (") + sql + QStringLiteral(") q"));
    const QString out = run(commands);
    // Only the last command prints: the SETs are quiet under -q.
    const QJsonDocument document = QJsonDocument::fromJson(out.trimmed().toUtf8());
    if (!document.isArray())
        throw std::runtime_error("psql gave no JSON rows: " + out.toStdString());
    return document.array();
}

QString PostgresSchema::run(const QStringList& commands)
{
    QStringList arguments{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), postgresPort(),
                          QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"),
                          QStringLiteral("postgres"), QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                          QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")};
    for (const QString& command : commands)
        arguments << QStringLiteral("-c") << command;
    QProcess psql;
    psql.start(QStringLiteral("psql"), arguments);
    if (!psql.waitForFinished(30000))
        throw std::runtime_error("psql did not finish: " + psql.errorString().toStdString());
    if (psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0)
        throw std::runtime_error("psql failed: " + QString::fromUtf8(psql.readAllStandardError()).toStdString());
    return QString::fromUtf8(psql.readAllStandardOutput());
}

}  // namespace brelvo::test
