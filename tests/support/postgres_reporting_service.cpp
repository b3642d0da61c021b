#include "postgres_reporting_service.h"

#include "postgres_connection.h"

#include <QCryptographicHash>

#include <set>

namespace brelvo::test {

namespace {

// The group every site role is in: it may run the views' site rule and read the views, nothing else.
constexpr const char* kReaders = "brelvo_report_readers";
// Serialises the cluster-wide set-up (roles, the grants table) between the tests' processes.
constexpr const char* kSetUpLock = "SELECT pg_advisory_xact_lock(7270316)";

void setUpReaders(PgConnection& admin)
{
    admin.script(QByteArray("BEGIN; ") + kSetUpLock + "; " + R"(
        DO $$ BEGIN
            IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'brelvo_report_readers') THEN
                CREATE ROLE brelvo_report_readers NOLOGIN;
            END IF;
            EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
        END $$;
        CREATE SCHEMA IF NOT EXISTS reporting;
        CREATE TABLE IF NOT EXISTS reporting.grants (role_name text NOT NULL, site_id text NOT NULL,
                                                     PRIMARY KEY (role_name, site_id));
        REVOKE ALL ON reporting.grants FROM PUBLIC;
        CREATE OR REPLACE FUNCTION reporting.authorized_sites() RETURNS text[]
            LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS
            $f$ SELECT coalesce(array_agg(site_id ORDER BY site_id), '{}') FROM reporting.grants
                WHERE role_name = session_user $f$;
        REVOKE ALL ON FUNCTION reporting.authorized_sites() FROM PUBLIC;
        GRANT EXECUTE ON FUNCTION reporting.authorized_sites() TO brelvo_report_readers;
        GRANT USAGE ON SCHEMA reporting TO brelvo_report_readers;
        COMMIT;
    )");
}

// The login role of exactly these sites, made on first use. Its name is a digest, so no site id
// is ever written into SQL; the sites go in as parameters.
QByteArray roleFor(PgConnection& admin, const QStringList& sites)
{
    const QByteArray role =
        "brelvo_sites_"
        + QCryptographicHash::hash(sites.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    admin.script(QByteArray("BEGIN; ") + kSetUpLock);
    try {
        if (admin.rows("SELECT 1 FROM pg_roles WHERE rolname = $1", {role}).isEmpty()) {
            admin.script("CREATE ROLE " + role + " LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION IN ROLE "
                         + kReaders + "; ALTER ROLE " + role + " SET default_transaction_read_only = on; ALTER ROLE "
                         + role + " SET statement_timeout = '10s'");
            for (const QString& site : sites)
                admin.rows("INSERT INTO reporting.grants VALUES ($1, $2) ON CONFLICT DO NOTHING",
                           {role, site.toUtf8()});
        }
        admin.script("COMMIT");
    } catch (...) {
        admin.script("ROLLBACK");
        throw;
    }
    return role;
}

// The readers may read every view of the schema (made or made again since the last query) and
// none of its tables.
void grantViews(PgConnection& admin, const QString& schema)
{
    const QByteArray quotedSchema = admin.identifier(schema);
    admin.script("GRANT USAGE ON SCHEMA " + quotedSchema + " TO " + kReaders);
    const QJsonArray views =
        admin.rows("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                   "WHERE n.nspname = $1 AND c.relkind IN ('v', 'm')",
                   {schema.toUtf8()});
    for (const QJsonValue& view : views)
        admin.script("GRANT SELECT ON " + quotedSchema + "."
                     + admin.identifier(view.toObject().value("relname").toString()) + " TO " + kReaders);
}

}  // namespace

PostgresReportingService::PostgresReportingService(QString schema) : m_schema(std::move(schema))
{
    // Before any view is made: a view names reporting.authorized_sites().
    PgConnection admin;
    setUpReaders(admin);
}

QJsonArray PostgresReportingService::query(const QString& sql, const QStringList& sites) const
{
    const std::set<QString> distinct(sites.begin(), sites.end());
    QStringList allowed(distinct.begin(), distinct.end());
    allowed.removeAll(QString());
    if (allowed.isEmpty())
        throw PostgresError("the request names no site it may read");

    QByteArray role;
    {
        PgConnection admin;
        role = roleFor(admin, allowed);
        grantViews(admin, m_schema);
    }

    PgConnection reader(role);
    reader.script("SET search_path TO " + reader.identifier(m_schema));
    // The first query takes the transaction's snapshot, after which nothing can make it read-write.
    reader.script("BEGIN TRANSACTION READ ONLY; SELECT 1");
    QJsonArray rows = reader.rows(sql.toUtf8());
    reader.script("ROLLBACK");
    return rows;
}

}  // namespace brelvo::test
