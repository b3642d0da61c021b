// Records numbered changes into the change log of the directory it is given and drains them to
// the table, telling its parent each step on stdout, until the parent kills it or all is sent.
//   sync_reliability_child <directory> <endpoint> <table> record <count>
//   sync_reliability_child <directory> <endpoint> <table> drain

#include "ledger_sync.h"

#include "base/async/start_detached.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace brelvo;

namespace {

void say(const QString& line)
{
    std::puts(line.toUtf8().constData());
    std::fflush(stdout);
}

QCoro::Task<void> run(SyncCoordinator& coordinator, LocalEventLog& log, DocumentDatabase& database, bool recording,
                      int count, bool* allRecorded)
{
    if (recording) {
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("c%1").arg(i, 4, 10, QLatin1Char('0'));
            // Applied and queued together, so a change with a local copy is already queued.
            if (database.get(mainStore, test::LedgerSync::localKey(id)))
                continue;
            const QJsonObject data{{"id", id}};
            const QString type = QStringLiteral("ledger");
            const QString operation = QStringLiteral("create");
            co_await coordinator.recordChange(data, type, operation);
            say(QStringLiteral("recorded ") + id);
        }
        say(QStringLiteral("recorded-all"));
    }
    *allRecorded = true;
    co_await coordinator.reconcile();
    if (log.getPendingCount() == 0)
        QCoreApplication::quit();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    auto database = DocumentDatabase::open(QDir(args[1]).filePath(QStringLiteral("brelvo-local.db")));
    auto log = std::make_shared<LocalEventLog>(*database);
    const QString table = args[3];
    // As many sends in flight as the app has.
    auto container = test::ledgerContainer(log, {dynamoServiceProvider.overrideWith([endpoint = QUrl(args[2]), table](Ref&) {
                                                     return DynamoService(test::ledgerClient(endpoint), [table] { return table; });
                                                 })});
    auto ledger = std::make_shared<test::LedgerSync>(*database, container->read(dynamoServiceProvider));
    SyncCoordinator& coordinator = container->read(syncCoordinatorProvider);
    coordinator.registerRepository(QStringLiteral("ledger"), ledger);

    bool allRecorded = false;
    auto watching = log->watchPendingCount([&allRecorded](int count) {
        say(QStringLiteral("pending %1").arg(count));
        if (count == 0 && allRecorded)
            QCoreApplication::quit();
    });
    const bool recording = args[4] == QLatin1String("record");
    // Queued, so the loop is running before anything can ask it to end.
    QMetaObject::invokeMethod(&app, [&] {
        startDetached(run(coordinator, *log, *database, recording, recording ? args.value(5).toInt() : 0, &allRecorded));
    }, Qt::QueuedConnection);
    const int code = app.exec();
    say(QStringLiteral("done"));
    return code;
}
