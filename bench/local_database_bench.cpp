// The local store against the same statements on raw SQLite, over 10,000 records. Both sides
// start from and end in Qt's JSON types, as every repository does; the goal is within 1.5× of
// raw SQLite on each operation.

#include "core/storage/document_database.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace brelvo;

namespace {

// Runs put, get and filtered find in pairs, once through DocumentDatabase and once through the
// prepared SQLite statements in Raw. Each benchmark has filledStore build a database of its own in
// a temporary directory; the raw ones close that store and open the same file with sqlite3. Both
// sides take their keys and values from key and item, so a pair differs only in the layer being
// measured.
constexpr int kRecords = 10000;
const StringStore kStore{QStringLiteral("stock_items")};

// Every tenth record belongs to site-a, which makes 1,000 of the 10,000, and qty runs from 0 to
// 96. For example, item 42 is at site-b with qty 42 and cost 2.5 + 3 = 5.5.
QJsonObject item(int i)
{
    return QJsonObject{{"id", QStringLiteral("item-%1").arg(i)}, {"name", QStringLiteral("Stock item %1").arg(i)},
                       {"siteId", i % 10 == 0 ? "site-a" : "site-b"}, {"qty", i % 97}, {"cost", 2.5 + i % 13}};
}

QString key(int i) { return QStringLiteral("item-%1").arg(i); }

// The directory is deleted along with this object, so it is declared before the database that uses
// it: locals are destroyed in reverse order, and the database is closed first.
struct Files {
    QTemporaryDir dir;
    QString path(const char* name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }
};

// Filled and closed, so both sides start from the same checkpointed file.
std::unique_ptr<DocumentDatabase> filledStore(const Files& files)
{
    auto db = DocumentDatabase::open(files.path("store.db"));
    // One transaction for the whole fill spares a commit per record.
    db->transaction([&] {
        for (int i = 0; i < kRecords; ++i)
            db->put(kStore, key(i), item(i));
    });
    // Closing has to be a step of its own. Assigning the result of a second open would open the
    // new connection while the old one still held the file, and SQLite checkpoints the log when
    // the last connection closes.
    db.reset();
    return DocumentDatabase::open(files.path("store.db"));
}

// The raw side: the same file layout and statements, prepared once.
struct Raw {
    sqlite3* db = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* find = nullptr;

    explicit Raw(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &db);
        // With synchronous=FULL in WAL mode each commit syncs the log, so every doPut pays for a
        // durable write. IF NOT EXISTS keeps the records already in the file.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                         "CREATE TABLE IF NOT EXISTS records (store TEXT NOT NULL, key NOT NULL, value TEXT NOT NULL,"
                         " PRIMARY KEY (store, key)) WITHOUT ROWID;", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO records (store, key, value) VALUES (?, ?, ?)", -1, &put, nullptr);
        sqlite3_prepare_v2(db, "SELECT value FROM records WHERE store = ? AND key = ?", -1, &get, nullptr);
        sqlite3_prepare_v2(db, "SELECT key, value FROM records WHERE store = ? AND (json_extract(value, ?) IS ? AND "
                               "json_extract(value, ?) >= ?) ORDER BY key ASC LIMIT ? OFFSET ?", -1, &find, nullptr);
    }
    ~Raw()
    {
        // Statements are finalized first because sqlite3_close refuses to close a connection that
        // still has any.
        for (sqlite3_stmt* statement : {put, get, find})
            sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    void doPut(const QString& k, const QJsonObject& value)
    {
        const QByteArray store = kStore.name.toUtf8(), keyText = k.toUtf8();
        const QByteArray json = QJsonDocument(value).toJson(QJsonDocument::Compact);
        sqlite3_bind_text(put, 1, store.constData(), int(store.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(put, 2, keyText.constData(), int(keyText.size()), SQLITE_TRANSIENT);
        // Bound without a copy, as json outlives the step below. The binding survives the reset,
        // but the next doPut replaces it before stepping again.
        sqlite3_bind_text(put, 3, json.constData(), int(json.size()), SQLITE_STATIC);
        sqlite3_step(put);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(put);
    }
    QJsonObject doGet(const QString& k)
    {
        const QByteArray store = kStore.name.toUtf8(), keyText = k.toUtf8();
        sqlite3_bind_text(get, 1, store.constData(), int(store.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(get, 2, keyText.constData(), int(keyText.size()), SQLITE_TRANSIENT);
        QJsonObject value;
        // The column's memory belongs to the statement and is valid only until the reset, so the
        // text is parsed first. A key that is not found gives an empty object.
        if (sqlite3_step(get) == SQLITE_ROW)
            value = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(get, 0)),
                                                       sqlite3_column_bytes(get, 0))).object();
        sqlite3_reset(get);
        return value;
    }
    int doFind()
    {
        const QByteArray store = kStore.name.toUtf8();
        sqlite3_bind_text(find, 1, store.constData(), int(store.size()), SQLITE_TRANSIENT);
        // Parameters 2 and 4 are JSON paths, and 3 and 5 the values compared with them. The limit
        // of -1 means no limit. Of the 1,000 site-a records, 897 have a qty of at least 10.
        sqlite3_bind_text(find, 2, "$.\"siteId\"", -1, SQLITE_STATIC);
        sqlite3_bind_text(find, 3, "site-a", -1, SQLITE_STATIC);
        sqlite3_bind_text(find, 4, "$.\"qty\"", -1, SQLITE_STATIC);
        sqlite3_bind_int64(find, 5, 10);
        sqlite3_bind_int64(find, 6, -1);
        sqlite3_bind_int64(find, 7, 0);
        QList<std::pair<QString, QJsonObject>> rows;
        // Rows are decoded in full although only their number is returned, because decoding is
        // part of the work being compared.
        while (sqlite3_step(find) == SQLITE_ROW)
            rows.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(find, 0))),
                              QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(find, 1)),
                                                                 sqlite3_column_bytes(find, 1))).object());
        sqlite3_reset(find);
        return int(rows.size());
    }
};

// Has to state the same conditions as the values bound in doFind; otherwise the two finds would do
// different work.
const Finder kSiteFinder{Filter::all({Filter::equals(QStringLiteral("siteId"), "site-a"),
                                      Filter::greaterOrEqual(QStringLiteral("qty"), 10)}),
                         {}, 0, -1};

}  // namespace

static void BM_StorePut(benchmark::State& state)
{
    Files files;
    auto db = filledStore(files);
    int i = 0;
    for (auto _ : state) {
        // Key n receives item n + 1, so on the first lap every put changes the stored value. After
        // 10,000 puts the keys start again from 0.
        const int n = i++ % kRecords;
        db->put(kStore, key(n), item(n + 1));
    }
}
BENCHMARK(BM_StorePut);

static void BM_RawPut(benchmark::State& state)
{
    Files files;
    // The returned store is closed at once, leaving Raw the only connection to the file.
    filledStore(files).reset();
    Raw raw(files.path("store.db"));
    int i = 0;
    for (auto _ : state) {
        const int n = i++ % kRecords;
        raw.doPut(key(n), item(n + 1));
    }
}
BENCHMARK(BM_RawPut);

static void BM_StoreGet(benchmark::State& state)
{
    Files files;
    auto db = filledStore(files);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(db->get(kStore, key((i += 7919) % kRecords)));
}
BENCHMARK(BM_StoreGet);

static void BM_RawGet(benchmark::State& state)
{
    Files files;
    filledStore(files).reset();
    Raw raw(files.path("store.db"));
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.doGet(key((i += 7919) % kRecords)));
}
BENCHMARK(BM_RawGet);

static void BM_StoreFilteredFind(benchmark::State& state)
{
    Files files;
    auto db = filledStore(files);
    for (auto _ : state)
        benchmark::DoNotOptimize(db->find(kStore, kSiteFinder).size());
}
BENCHMARK(BM_StoreFilteredFind);

static void BM_RawFilteredFind(benchmark::State& state)
{
    Files files;
    filledStore(files).reset();
    Raw raw(files.path("store.db"));
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.doFind());
}
BENCHMARK(BM_RawFilteredFind);

BENCHMARK_MAIN();
