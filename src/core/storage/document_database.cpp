/*
 * Stores JSON values in one SQLite table, each row addressed by a store name and a text or integer
 * key, and tells observers what changed. A call takes a cached statement from prepared, binds its
 * values, steps it and leaves the reset to Statement. Row changes collect in m_pending and are
 * published after the outermost transaction commits, or at once for a single write outside one;
 * m_depth tells the two cases apart. New code that changes a row therefore has to call
 * recordChange and then either run inside transaction or make the same m_depth check.
 */
#include "document_database.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

namespace brelvo {

namespace {

// The key column has no declared type, so integer keys stay integers and text keys stay text: 2
// sorts before 10, while "10" sorts before "2". The primary key keeps a store's rows together in
// key order, which the range queries rely on. key_sequences holds the last number of each integer
// store, apart from the records, so that deleting records does not lower it.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS records (store TEXT NOT NULL, key NOT NULL, value TEXT NOT NULL,"
    " PRIMARY KEY (store, key)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS key_sequences (store TEXT PRIMARY KEY, last_key INTEGER NOT NULL) WITHOUT ROWID;";

QByteArray encodeValue(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar has no document form of its own: write it as a one-item list and drop the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The text "a" is wrapped as ["a"] and loses its first and last byte, which leaves "a" with
    // its quotes.
    return wrapped.mid(1, wrapped.size() - 2);
}

QJsonValue decodeValue(const char* text, int size)
{
    // No copy is made: the bytes belong to the caller, in columnValue to the current SQLite row,
    // so they must be parsed before that statement is stepped or reset.
    const QByteArray bytes = QByteArray::fromRawData(text, size);
    if (size > 0 && (text[0] == '{' || text[0] == '[')) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }
    // The reverse of the wrapping in encodeValue: 7 becomes [7], and item 0 of that list is the
    // value.
    return QJsonDocument::fromJson("[" + bytes + "]").array().at(0);
}

// A dotted field name as a JSON path: every label quoted, so no character of it means anything.
QByteArray jsonPath(const QString& field)
{
    // For example, address.city becomes $."address"."city". A quote inside a label would end the
    // quoting early and an empty label, as in a..b, names nothing, so both are refused.
    QByteArray path = "$";
    for (const QString& label : field.split(QLatin1Char('.'))) {
        if (label.contains(QLatin1Char('"')) || label.isEmpty())
            throw LocalDatabaseException(QStringLiteral("The field name \"%1\" cannot be searched.").arg(field));
        path += ".\"" + label.toUtf8() + "\"";
    }
    return path;
}

// Binds a value in the form json_extract returns, so that a filter compares like with like: text
// without JSON quotes, booleans as 1 or 0, lists and objects as compact JSON text.
void bindJson(sqlite3_stmt* statement, int index, const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case QJsonValue::Bool:
        sqlite3_bind_int(statement, index, value.toBool() ? 1 : 0);
        break;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // A double holds whole numbers of this size exactly, so they can go in as integers: 3.0 is
        // bound as 3, while 2.5 stays a double.
        if (std::floor(number) == number && std::fabs(number) < 9.0e15)
            sqlite3_bind_int64(statement, index, static_cast<sqlite3_int64>(number));
        else
            sqlite3_bind_double(statement, index, number);
        break;
    }
    case QJsonValue::Array:
    case QJsonValue::Object: {
        const QByteArray text = encodeValue(value);
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        // Null and undefined both become SQL NULL, which is also what json_extract gives for a
        // missing field or a JSON null.
        sqlite3_bind_null(statement, index);
    }
}

void bindKey(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

void bindKey(sqlite3_stmt* statement, int index, qint64 key)
{
    sqlite3_bind_int64(statement, index, key);
}

// Picks the overload by the kind of key at hand. Text bound for an integer key would find no row,
// because the untyped column does not convert between the two.
void bindKey(sqlite3_stmt* statement, int index, const QJsonValue& key)
{
    if (key.isString())
        bindKey(statement, index, key.toString());
    else
        bindKey(statement, index, key.toInteger());
}

QJsonValue columnKey(sqlite3_stmt* statement, int column)
{
    // The storage type of the column tells an integer store's key from a text store's key; nothing
    // else in the row says which it is.
    if (sqlite3_column_type(statement, column) == SQLITE_INTEGER)
        return QJsonValue(static_cast<qint64>(sqlite3_column_int64(statement, column)));
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

QJsonValue columnValue(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return decodeValue(text, sqlite3_column_bytes(statement, column));
}

// Text and parameters grow together: the first ? takes parameters[0], the second parameters[1] and
// so on. Whoever appends a ? has to push its value before appending the next one.
struct Sql {
    QByteArray text;
    std::vector<QJsonValue> parameters;   // paths travel as strings
};

// Turns a filter tree into a condition by calling itself for each part. Field paths and values go
// in as parameters and not as text, so filters of the same shape share one cached statement.
void appendFilter(Sql& sql, const Filter& filter)
{
    using Op = Filter::Op;
    if (filter.op() == Op::And || filter.op() == Op::Or) {
        // Without parts there is nothing to join, so the neutral answer is written: an empty "and"
        // matches each row, an empty "or" matches none.
        if (filter.parts().isEmpty()) {
            sql.text += filter.op() == Op::And ? "1" : "0";
            return;
        }
        // The brackets keep an OR inside this filter from mixing with the AND that findKeys, count
        // or an outer filter puts in front of it.
        sql.text += "(";
        for (int i = 0; i < filter.parts().size(); ++i) {
            if (i > 0)
                sql.text += filter.op() == Op::And ? " AND " : " OR ";
            appendFilter(sql, filter.parts().at(i));
        }
        sql.text += ")";
        return;
    }
    if (filter.field() == Filter::keyField) {
        sql.text += "key";
    } else {
        sql.text += "json_extract(value, ?)";
        sql.parameters.emplace_back(QString::fromUtf8(jsonPath(filter.field())));
    }
    switch (filter.op()) {
    // IS and IS NOT give an answer for NULL too, where = and <> would give NULL. So a field can be
    // compared with null, and NotEquals also matches records that lack the field. The ordering
    // comparisons below leave such records out.
    case Op::Equals: sql.text += " IS ?"; break;
    case Op::NotEquals: sql.text += " IS NOT ?"; break;
    case Op::LessThan: sql.text += " < ?"; break;
    case Op::LessOrEqual: sql.text += " <= ?"; break;
    case Op::GreaterThan: sql.text += " > ?"; break;
    case Op::GreaterOrEqual: sql.text += " >= ?"; break;
    default: break;
    }
    sql.parameters.push_back(filter.value());
}

// The unnamed pointer is never read; its type alone selects the overload, so toRecords can ask for
// either key type.
QString keyOf(const QJsonValue& key, const QString*) { return key.toString(); }
qint64 keyOf(const QJsonValue& key, const qint64*) { return key.toInteger(); }

void ownerOnly(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // A path that does not exist is passed over, which lets open name the -wal and -shm files
    // without knowing whether SQLite has made them.
    if (::access(native.constData(), F_OK) == 0)
        ::chmod(native.constData(), S_IRUSR | S_IWUSR);
}

}  // namespace

Filter Filter::all(QList<Filter> parts)
{
    Filter filter(Op::And, {}, {});
    filter.m_parts = std::move(parts);
    return filter;
}

Filter Filter::any(QList<Filter> parts)
{
    Filter filter(Op::Or, {}, {});
    filter.m_parts = std::move(parts);
    return filter;
}

KeyRange KeyRange::prefixed(const QString& prefix)
{
    // Raises the last character by one to get the first text past the prefix: "site1#" gives from
    // "site1#" up to, but not including, "site1$". The prefix must hold at least one character.
    return {prefix, prefix.chopped(1) + QChar(char16_t(prefix.back().unicode() + 1))};
}

Filter KeyRange::filter() const
{
    // The upper bound is exclusive, the same half-open range that eachText and removeRange use.
    return Filter::all({Filter::greaterOrEqual(Filter::keyField, from), Filter::lessThan(Filter::keyField, to)});
}

// Hands a cached statement back clean, whatever happened while it was in use.
struct DocumentDatabase::Statement {
    // Borrowed from m_statements, which keeps the statement for its next use; it is finalized only
    // in the database's destructor.
    sqlite3_stmt* handle;
    ~Statement()
    {
        // A statement that has returned a row but not finished keeps its read open, so it is reset
        // even when the caller leaves early or throws. Clearing the bindings then lets go of the
        // bound texts.
        sqlite3_reset(handle);
        sqlite3_clear_bindings(handle);
    }
};

DocumentDatabase::DocumentDatabase(QString path) : m_path(std::move(path)) {}

DocumentDatabase::~DocumentDatabase()
{
    // Statements go before the connection: sqlite3_close_v2 would otherwise keep the connection
    // alive until the last one is finalized.
    for (auto& [sql, statement] : m_statements)
        sqlite3_finalize(statement);
    if (m_db)
        sqlite3_close_v2(m_db);
}

std::unique_ptr<DocumentDatabase> DocumentDatabase::open(const QString& path)
{
    // Owned from the start, so that each throw below also closes the connection.
    std::unique_ptr<DocumentDatabase> database(new DocumentDatabase(path));
    const QByteArray native = QFile::encodeName(path);
    const bool existed = ::access(native.constData(), F_OK) == 0;
    if (!existed) {
        // Created owner-only before SQLite sees it: its -wal and -shm files take the same mode.
        const int fd = ::open(native.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0)
            ::close(fd);
    }
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use it at
    // the same time.
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &database->m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and the fuller message is
        // read from it; without a handle only the code can be put into words.
        const QString reason = database->m_db ? QString::fromUtf8(sqlite3_errmsg(database->m_db))
                                              : QString::fromUtf8(sqlite3_errstr(opened));
        throw LocalDatabaseException(QStringLiteral("The local database could not be opened at %1: %2").arg(path, reason));
    }
    sqlite3_extended_result_codes(database->m_db, 1);
    // Waits up to two seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(database->m_db, 2000);

    // Reading the schema first tells a damaged file before anything could write to it.
    sqlite3_stmt* probe = nullptr;
    // Opening alone does not read the file, so this query is the first to touch its contents. A
    // count yields one row even for an empty schema, so any other result is a failure.
    int code = sqlite3_prepare_v2(database->m_db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_step(probe);
    sqlite3_finalize(probe);
    if (code != SQLITE_ROW) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(database->m_db));
        throw LocalDatabaseException(
            QStringLiteral("The local database file %1 is damaged and could not be read (%2). It has been left as it is.")
                .arg(path, reason));
    }
    ownerOnly(path);

    // SQLite does not report an error when it cannot switch the journal: it answers with the mode
    // that stays in force, so the answer has to be compared.
    if (database->pragmaText("journal_mode=WAL") != QStringLiteral("wal"))
        throw LocalDatabaseException(QStringLiteral("The local database at %1 cannot keep a write-ahead journal.").arg(path));
    // With a write-ahead journal, FULL syncs the journal at each commit, so a committed change
    // also survives a power loss.
    database->execute("PRAGMA synchronous=FULL");
    database->execute(kSchema);
    ownerOnly(path + QStringLiteral("-wal"));
    ownerOnly(path + QStringLiteral("-shm"));
    return database;
}

// Always throws, and callers rely on that: getKey, for one, would otherwise go on and report a
// failed read as a missing record. The reason is the connection's latest message, so call this
// before anything else uses the connection.
void DocumentDatabase::fail(const QString& what, int code)
{
    const QString reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code));
    throw LocalDatabaseException(QStringLiteral("The local database could not %1: %2").arg(what, reason));
}

void DocumentDatabase::execute(const char* sql)
{
    char* error = nullptr;
    const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
        const QString reason = QString::fromUtf8(error ? error : sqlite3_errstr(code));
        // The message is allocated by SQLite and has to be freed here, after its text has been
        // copied into `reason`.
        sqlite3_free(error);
        throw LocalDatabaseException(QStringLiteral("The local database could not run its command: %1").arg(reason));
    }
}

QString DocumentDatabase::pragmaText(const char* pragma)
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = QByteArray("PRAGMA ") + pragma;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        fail(QStringLiteral("read its settings"), SQLITE_ERROR);
    QString result;
    const int code = sqlite3_step(statement);
    if (code == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (code != SQLITE_ROW && code != SQLITE_DONE)
        fail(QStringLiteral("read its settings"), code);
    return result;
}

// Looks statements up by their exact text and keeps each new one until the database closes. Equal
// texts share one handle, so a statement must not be asked for again while an earlier use of the
// same text is still being stepped.
sqlite3_stmt* DocumentDatabase::prepared(const QByteArray& sql)
{
    const auto found = m_statements.find(sql);
    if (found != m_statements.end())
        return found->second;
    sqlite3_stmt* statement = nullptr;
    const int code = sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (code != SQLITE_OK)
        fail(QStringLiteral("prepare a query"), code);
    m_statements.emplace(sql, statement);
    return statement;
}

// The key's type selects the bindKey overload. An absent record gives none, whereas a stored JSON
// null gives a value that holds null.
template <typename Key>
std::optional<QJsonValue> DocumentDatabase::getKey(const QString& store, const Key& key)
{
    Statement statement{prepared("SELECT value FROM records WHERE store = ? AND key = ?")};
    bindKey(statement.handle, 1, store);
    bindKey(statement.handle, 2, key);
    const int code = sqlite3_step(statement.handle);
    if (code == SQLITE_ROW)
        return columnValue(statement.handle, 0);
    if (code != SQLITE_DONE)
        fail(QStringLiteral("read a record"), code);
    return std::nullopt;
}

void DocumentDatabase::putKey(const QString& store, const QJsonValue& key, const QJsonValue& value)
{
    Statement statement{prepared("INSERT OR REPLACE INTO records (store, key, value) VALUES (?, ?, ?)")};
    bindKey(statement.handle, 1, store);
    bindKey(statement.handle, 2, key);
    const QByteArray text = encodeValue(value);
    // SQLITE_STATIC makes SQLite read `text` in place without a copy, so `text` has to stay alive
    // and unchanged until the step is done.
    sqlite3_bind_text(statement.handle, 3, text.constData(), int(text.size()), SQLITE_STATIC);
    const int code = sqlite3_step(statement.handle);
    if (code != SQLITE_DONE)
        fail(QStringLiteral("save a record"), code);
    // Reached only after the row was written, so observers do not hear of a failed save.
    recordChange({store, key, value});
}

bool DocumentDatabase::removeKey(const QString& store, const QJsonValue& key)
{
    Statement statement{prepared("DELETE FROM records WHERE store = ? AND key = ?")};
    bindKey(statement.handle, 1, store);
    bindKey(statement.handle, 2, key);
    const int code = sqlite3_step(statement.handle);
    if (code != SQLITE_DONE)
        fail(QStringLiteral("delete a record"), code);
    // The count belongs to the latest finished write on the connection, so it is read before any
    // other. Zero means the key was not there: no change is recorded and observers stay quiet.
    if (sqlite3_changes(m_db) == 0)
        return false;
    recordChange({store, key, std::nullopt});
    return true;
}

// Builds one query from the finder. Sorting by name downwards, for example, ends in ORDER BY
// json_extract(value, ?) DESC, key ASC LIMIT ? OFFSET ?, with the path, the limit and the offset
// as the last three parameters.
QList<std::pair<QJsonValue, QJsonValue>> DocumentDatabase::findKeys(const QString& store, const Finder& finder)
{
    Sql sql{"SELECT key, value FROM records WHERE store = ?", {store}};
    if (finder.filter) {
        sql.text += " AND ";
        appendFilter(sql, *finder.filter);
    }
    sql.text += " ORDER BY ";
    for (const SortOrder& order : finder.sortOrders) {
        if (order.field == Filter::keyField) {
            sql.text += "key";
        } else {
            sql.text += "json_extract(value, ?)";
            sql.parameters.emplace_back(QString::fromUtf8(jsonPath(order.field)));
        }
        sql.text += order.ascending ? " ASC, " : " DESC, ";
    }
    // The key comes last in the order, so records with equal sort values keep a fixed order and
    // pages cut by limit and offset do not overlap.
    sql.text += "key ASC LIMIT ? OFFSET ?";
    // SQLite reads a negative limit as no limit. The clause is written in any case, since OFFSET
    // cannot stand without LIMIT.
    sql.parameters.emplace_back(finder.limit < 0 ? -1 : finder.limit);
    sql.parameters.emplace_back(std::max(0, finder.offset));

    Statement statement{prepared(sql.text)};
    // SQLite counts parameters from 1, the vector from 0.
    for (std::size_t i = 0; i < sql.parameters.size(); ++i)
        bindJson(statement.handle, int(i) + 1, sql.parameters[i]);
    QList<std::pair<QJsonValue, QJsonValue>> rows;
    int code;
    while ((code = sqlite3_step(statement.handle)) == SQLITE_ROW)
        rows.emplace_back(columnKey(statement.handle, 0), columnValue(statement.handle, 1));
    if (code != SQLITE_DONE)
        fail(QStringLiteral("search its records"), code);
    return rows;
}

std::optional<QJsonValue> DocumentDatabase::get(const StringStore& store, const QString& key)
{
    return getKey(store.name, key);
}

std::optional<QJsonValue> DocumentDatabase::get(const IntStore& store, qint64 key)
{
    return getKey(store.name, key);
}

void DocumentDatabase::put(const StringStore& store, const QString& key, const QJsonValue& value)
{
    putKey(store.name, key, value);
    // Outside a transaction the row is already committed, so the change goes out now; inside one
    // it waits for the outermost commit. The exchange empties m_pending before observers run, so
    // their own writes start a new list.
    if (m_depth == 0)
        publish(std::exchange(m_pending, {}));
}

void DocumentDatabase::put(const IntStore& store, qint64 key, const QJsonValue& value)
{
    // Record and counter are saved together or not at all. With a counter of 5, writing key 9
    // raises it to 9 and the next add gives 10; writing key 3 leaves it at 5.
    transaction([&] {
        putKey(store.name, QJsonValue(key), value);
        // Keys handed out later stay above every key written by hand.
        Statement raise{prepared("INSERT INTO key_sequences (store, last_key) VALUES (?, ?)"
                                 " ON CONFLICT (store) DO UPDATE SET last_key = max(last_key, excluded.last_key)")};
        bindJson(raise.handle, 1, store.name);
        sqlite3_bind_int64(raise.handle, 2, key);
        if (const int code = sqlite3_step(raise.handle); code != SQLITE_DONE)
            fail(QStringLiteral("save a record"), code);
    });
}

qint64 DocumentDatabase::add(const IntStore& store, const QJsonValue& value)
{
    qint64 key = 0;
    // Without a counter row, numbering starts above the highest stored key: 7 gives 8, an empty
    // store gives 1. Later calls take the conflict branch and add one to the counter. ?1 is the
    // store name again, so one binding serves both places. If saving the record fails, the counter
    // is rolled back too.
    transaction([&] {
        // The counter never goes back, so a deleted last record's key is never handed out again.
        Statement next{prepared("INSERT INTO key_sequences (store, last_key) VALUES (?, coalesce((SELECT max(key) FROM records WHERE store = ?1), 0) + 1)"
                                " ON CONFLICT (store) DO UPDATE SET last_key = last_key + 1 RETURNING last_key")};
        bindJson(next.handle, 1, store.name);
        if (sqlite3_step(next.handle) != SQLITE_ROW)
            fail(QStringLiteral("number a record"), SQLITE_ERROR);
        key = sqlite3_column_int64(next.handle, 0);
        // Steps on past the one returned row, so the statement has run to its end before the
        // record is written.
        while (sqlite3_step(next.handle) == SQLITE_ROW) {
        }
        putKey(store.name, QJsonValue(key), value);
    });
    return key;
}

bool DocumentDatabase::remove(const StringStore& store, const QString& key)
{
    const bool removed = removeKey(store.name, key);
    if (m_depth == 0)
        publish(std::exchange(m_pending, {}));
    return removed;
}

bool DocumentDatabase::remove(const IntStore& store, qint64 key)
{
    const bool removed = removeKey(store.name, QJsonValue(key));
    if (m_depth == 0)
        publish(std::exchange(m_pending, {}));
    return removed;
}

// Turns the untyped key of each row into the store's own key type; the null pointer passed to
// keyOf only carries that type.
template <typename Key>
static QList<Record<Key>> toRecords(const QList<std::pair<QJsonValue, QJsonValue>>& rows)
{
    QList<Record<Key>> records;
    records.reserve(rows.size());
    for (const auto& [key, value] : rows)
        records.push_back({keyOf(key, static_cast<const Key*>(nullptr)), value});
    return records;
}

QList<Record<QString>> DocumentDatabase::find(const StringStore& store, const Finder& finder)
{
    return toRecords<QString>(findKeys(store.name, finder));
}

QList<Record<qint64>> DocumentDatabase::find(const IntStore& store, const Finder& finder)
{
    return toRecords<qint64>(findKeys(store.name, finder));
}

// Hands over the stored JSON text row by row in key order, without decoding it or collecting the
// rows.
void DocumentDatabase::eachText(const StringStore& store, const KeyRange& range,
                                const std::function<void(QByteArrayView)>& each)
{
    Statement statement{prepared("SELECT value FROM records WHERE store = ? AND key >= ? AND key < ?"
                                 " ORDER BY key")};
    bindKey(statement.handle, 1, store.name);
    bindKey(statement.handle, 2, range.from);
    bindKey(statement.handle, 3, range.to);
    int code;
    while ((code = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.handle, 0));
        // The view points into SQLite's current row and is good only until `each` returns; a
        // callback that needs the text longer has to copy it.
        each(QByteArrayView(text, sqlite3_column_bytes(statement.handle, 0)));
    }
    if (code != SQLITE_DONE)
        fail(QStringLiteral("search its records"), code);
}

int DocumentDatabase::removeRange(const StringStore& store, const QString& from, const QString& to)
{
    // RETURNING gives back each deleted key, so one statement can remove the whole range and
    // observers still hear of every record.
    Statement statement{prepared("DELETE FROM records WHERE store = ? AND key >= ? AND key < ? RETURNING key")};
    bindKey(statement.handle, 1, store.name);
    bindKey(statement.handle, 2, from);
    bindKey(statement.handle, 3, to);
    int removed = 0;
    int code;
    while ((code = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        recordChange({store.name, columnKey(statement.handle, 0), std::nullopt});
        ++removed;
    }
    if (code != SQLITE_DONE)
        fail(QStringLiteral("delete records"), code);
    if (m_depth == 0)
        publish(std::exchange(m_pending, {}));
    return removed;
}

int DocumentDatabase::count(const QString& storeName, const std::optional<Filter>& filter)
{
    Sql sql{"SELECT count(*) FROM records WHERE store = ?", {storeName}};
    if (filter) {
        sql.text += " AND ";
        appendFilter(sql, *filter);
    }
    Statement statement{prepared(sql.text)};
    for (std::size_t i = 0; i < sql.parameters.size(); ++i)
        bindJson(statement.handle, int(i) + 1, sql.parameters[i]);
    // A count gives exactly one row even when nothing matches, so anything but SQLITE_ROW is an
    // error.
    if (const int code = sqlite3_step(statement.handle); code != SQLITE_ROW)
        fail(QStringLiteral("count its records"), code);
    return sqlite3_column_int(statement.handle, 0);
}

int DocumentDatabase::clear(const QString& storeName)
{
    int removed = 0;
    transaction([&] {
        // findKeys has collected its rows before the first delete, so no query is running over the
        // rows being removed. The shared transaction lets observers hear of the removals in one
        // list.
        for (const auto& [key, value] : findKeys(storeName, {}))
            removed += removeKey(storeName, key) ? 1 : 0;
    });
    return removed;
}

// Runs `body` so that its writes are kept or undone together, and may be called again from inside
// it. The outermost call opens a real transaction, inner ones a savepoint, so a caller can catch
// an inner failure and still commit the rest. Exceptions from `body` are passed on after the
// rollback.
void DocumentDatabase::transaction(const std::function<void()>& body)
{
    const bool outermost = m_depth == 0;
    // Marks where this level's changes begin: with 2 pending and 3 added by a failing inner call,
    // the list is cut back to 2.
    const qsizetype mark = m_pending.size();
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not halfway through `body`. m_depth rises only afterwards, so a failed begin leaves it
    // unchanged.
    execute(outermost ? "BEGIN IMMEDIATE" : "SAVEPOINT nested");
    ++m_depth;
    try {
        body();
    } catch (...) {
        --m_depth;
        if (outermost) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            m_pending.clear();
        } else {
            // ROLLBACK TO undoes the writes but keeps the savepoint open; RELEASE then removes it.
            // With equal names SQLite takes the innermost one.
            sqlite3_exec(m_db, "ROLLBACK TO nested; RELEASE nested", nullptr, nullptr, nullptr);
            m_pending.resize(mark);
        }
        throw;
    }
    --m_depth;
    if (!outermost) {
        // The changes stay in m_pending, because the outer transaction can still be rolled back.
        execute("RELEASE nested");
        return;
    }
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Read before the rollback, which replaces the connection's message.
        const QString reason = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_pending.clear();
        throw LocalDatabaseException(QStringLiteral("The local database could not save the changes: %1").arg(reason));
    }
    // m_depth is back at 0 by now, so an observer that writes gets a transaction of its own and
    // its changes are published in turn.
    publish(std::exchange(m_pending, {}));
}

void DocumentDatabase::recordChange(RecordChange change)
{
    m_pending.push_back(std::move(change));
}

DocumentDatabase::Subscription DocumentDatabase::onChanges(const QString& storeName,
                                                           std::function<void(const QList<RecordChange>&)> observer)
{
    return onChanges(QStringList{storeName}, std::move(observer));
}

DocumentDatabase::Subscription DocumentDatabase::onChanges(const QStringList& storeNames,
                                                           std::function<void(const QList<RecordChange>&)> observer)
{
    // The token stands for the subscription: it is handed to the Subscription, and publish treats
    // the observer as gone once the token has expired.
    auto token = std::make_shared<int>(0);
    m_observers.push_back({storeNames, std::move(observer), token});
    return Subscription(token);
}

void DocumentDatabase::publish(QList<RecordChange> changes)
{
    if (changes.isEmpty())
        return;
    // Ended subscriptions are dropped here, at the next publication, and not at the moment they
    // end.
    std::erase_if(m_observers, [](const Observer& observer) { return observer.alive.expired(); });
    // Observers may write or subscribe while they hear of a change; they see a copy of the list.
    const std::vector<Observer> observers = m_observers;
    for (const Observer& observer : observers) {
        // Each observer gets one list per publication, with the changes of its own stores in the
        // order they were made.
        QList<RecordChange> mine;
        for (const RecordChange& change : changes)
            if (observer.stores.contains(change.store))
                mine.push_back(change);
        // Asked again because an observer called earlier in this loop may have ended this
        // subscription, and the copied list would still hold it.
        if (!mine.isEmpty() && !observer.alive.expired())
            observer.callback(mine);
    }
}

}  // namespace brelvo
