#pragma once

#include "base/async/task_scope.h"
#include "core/storage/document_database.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <memory>
#include <optional>

namespace brelvo {

// The one open database file of this device, shared by every local repository for the life of
// the process.
class LocalDatabase {
public:
    static inline const QString fileName = QStringLiteral("brelvo-local.db");
    // Files that earlier versions kept beside it, removed after the first opening.
    static const QStringList legacyFileNames;

    // The first call opens the file and registers the instance; later calls return it untouched.
    static QCoro::Task<LocalDatabase*> getInstance();
    // The registered instance's database, or nothing before the first opening.
    static DocumentDatabase* dbOrNull();

    DocumentDatabase& database() { return *m_database; }

    // The documents directory, created with its parents when missing; throws when there is none.
    static QString documentsDirectory();
    // Tests point the database at a directory of their own.
    static void setDocumentsDirectoryOverride(std::optional<QString> directory);
    // Forgets the registered instance (tests only: the application keeps it until it ends).
    static void resetForTests();

    // Prints one line per removed or refused file and never fails. Does nothing once `alive` is
    // cancelled by the time the caller has its instance.
    static QCoro::Task<void> cleanUpLegacyFiles(CancellationToken alive = {});

private:
    explicit LocalDatabase(std::unique_ptr<DocumentDatabase> database);
    std::unique_ptr<DocumentDatabase> m_database;
    // The clean-up belongs to this opening: once the instance is forgotten, it must not clean
    // whatever documents directory is current by then.
    TaskScope m_tasks;
};

}  // namespace brelvo
