/*
 * Opens the database in the documents folder on the first request and hands the same object to
 * later callers through a file-level pointer. That first request also starts a task that deletes
 * the files named in `legacyFileNames` from the same folder. The folder is worked out anew on each
 * use, so an override affects the opening only when it is set before the first `getInstance()`.
 */
#include "local_database.h"

#include "utils/error_handlers.h"
#include "utils/log_categories.h"

#include <QDir>
#include <QStandardPaths>

#include <QCoro/QCoroTimer>

#include <filesystem>

namespace brelvo {

namespace {

std::unique_ptr<LocalDatabase> g_instance;
std::optional<QString> g_directoryOverride;

}  // namespace

const QStringList LocalDatabase::legacyFileNames = {
    QStringLiteral("brelvo-cart.db"),          QStringLiteral("brelvo-products.db"),
    QStringLiteral("brelvo-sync-events.db"),   QStringLiteral("brelvo-notifications.db"),
    QStringLiteral(".brelvo.db"),
};

LocalDatabase::LocalDatabase(std::unique_ptr<DocumentDatabase> database)
    : m_database(std::move(database)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "LocalDatabase"); })
{
}

QString LocalDatabase::documentsDirectory()
{
    const QString directory = g_directoryOverride ? *g_directoryOverride
                                                  : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (directory.isEmpty())
        throw LocalDatabaseException(QStringLiteral("This computer has no documents folder for the local database."));
    if (!QDir().mkpath(directory))
        throw LocalDatabaseException(QStringLiteral("The documents folder %1 could not be created.").arg(directory));
    return directory;
}

void LocalDatabase::setDocumentsDirectoryOverride(std::optional<QString> directory)
{
    g_directoryOverride = std::move(directory);
}

void LocalDatabase::resetForTests()
{
    // Destroys the database along with its tasks, so pointers handed out earlier dangle; the next
    // `getInstance()` opens the file again.
    g_instance.reset();
}

QCoro::Task<LocalDatabase*> LocalDatabase::getInstance()
{
    // Nothing suspends between this test and the registration, so two callers cannot both open the
    // file. When finding the folder or opening the file throws, the pointer stays empty and the
    // next call tries again.
    if (!g_instance) {
        const QString path = QDir(documentsDirectory()).filePath(fileName);
        g_instance.reset(new LocalDatabase(DocumentDatabase::open(path)));
        g_instance->m_tasks.start(cleanUpLegacyFiles(g_instance->m_tasks.token()));
    }
    co_return g_instance.get();
}

DocumentDatabase* LocalDatabase::dbOrNull()
{
    return g_instance ? g_instance->m_database.get() : nullptr;
}

QCoro::Task<void> LocalDatabase::cleanUpLegacyFiles(CancellationToken alive)
{
    // After the caller has its instance: removing old files never delays start-up.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Nothing suspends after this point, so testing once is enough.
    if (alive.isCancelled())
        co_return;
    QString directory;
    try {
        directory = documentsDirectory();
    } catch (const std::exception& error) {
        qCWarning(lcStorage).noquote() << QStringLiteral("Error during legacy database cleanup: ")
                                              + QString::fromUtf8(error.what());
        co_return;
    }
    for (const QString& name : legacyFileNames) {
        const QString path = QDir(directory).filePath(name);
        const std::filesystem::path file(QFile::encodeName(path).toStdString());
        std::error_code error;
        // The link itself is examined, so a dangling symbolic link is still found and removed. A
        // path whose status cannot be read counts as absent.
        if (!std::filesystem::exists(std::filesystem::symlink_status(file, error)))
            continue;
        // With an error code this returns false where it would otherwise throw, so one refused
        // file does not keep the rest from being tried.
        if (std::filesystem::remove(file, error))
            qCInfo(lcStorage).noquote() << QStringLiteral("Deleted legacy database: ") + path;
        else
            qCWarning(lcStorage).noquote() << QStringLiteral("Error deleting legacy database ") + path
                                                  + QStringLiteral(": ") + QString::fromStdString(error.message());
    }
    qCInfo(lcStorage).noquote() << QStringLiteral("Legacy database cleanup completed");
}

}  // namespace brelvo
