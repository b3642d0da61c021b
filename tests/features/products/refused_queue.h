#pragma once

// A device's change log that refuses to take a change naming one product, as a full disk
// would: what a run that stops at that product meets.

#include <QRegularExpression>
#include <QString>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace brelvo::test {

inline void refuseQueuedProductNamed(const QString& databasePath, const QString& name, bool refuse = true)
{
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath.toUtf8().constData(), &handle), SQLITE_OK);
    QString tag = name;
    tag.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
    const QByteArray sql =
        (refuse ? QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON records WHEN NEW.store = "
                                 "'sync_events' AND json_extract(NEW.value, '$.data.name') = '%2' "
                                 "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;")
                      .arg(tag, name)
                : QStringLiteral("DROP TRIGGER refuse_%1;").arg(tag))
            .toUtf8();
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(handle, sql.constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(handle);
}

}  // namespace brelvo::test
