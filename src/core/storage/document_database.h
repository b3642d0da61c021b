#pragma once

// The device's document store: named stores of JSON records in one SQLite file. Every call runs
// on the UI thread and completes before it returns, so a transaction's body (which cannot
// suspend) is never entered by another task's statement.

#include "exceptions/app_exception.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace brelvo {

// A store of records under string keys, or (with qint64) of records under integer keys that
// are handed out in append order and never reused.
template <typename Key>
struct StoreRef {
    QString name;
};
using StringStore = StoreRef<QString>;
using IntStore = StoreRef<qint64>;

inline const StringStore mainStore{QStringLiteral("_main")};

template <typename Key>
struct Record {
    Key key;
    QJsonValue value;
};

// A condition on a record's fields. A field is a dotted path into the record ("site.id"); the
// record's own key is `Filter::keyField`.
class Filter {
public:
    enum class Op { Equals, NotEquals, LessThan, LessOrEqual, GreaterThan, GreaterOrEqual, And, Or };

    static inline const QString keyField = QStringLiteral("__key__");

    static Filter equals(QString field, QJsonValue value) { return {Op::Equals, std::move(field), std::move(value)}; }
    static Filter notEquals(QString field, QJsonValue value) { return {Op::NotEquals, std::move(field), std::move(value)}; }
    static Filter lessThan(QString field, QJsonValue value) { return {Op::LessThan, std::move(field), std::move(value)}; }
    static Filter lessOrEqual(QString field, QJsonValue value) { return {Op::LessOrEqual, std::move(field), std::move(value)}; }
    static Filter greaterThan(QString field, QJsonValue value) { return {Op::GreaterThan, std::move(field), std::move(value)}; }
    static Filter greaterOrEqual(QString field, QJsonValue value) { return {Op::GreaterOrEqual, std::move(field), std::move(value)}; }
    static Filter all(QList<Filter> parts);
    static Filter any(QList<Filter> parts);

    Op op() const { return m_op; }
    const QString& field() const { return m_field; }
    const QJsonValue& value() const { return m_value; }
    const QList<Filter>& parts() const { return m_parts; }

private:
    Filter(Op op, QString field, QJsonValue value) : m_op(op), m_field(std::move(field)), m_value(std::move(value)) {}
    Op m_op;
    QString m_field;
    QJsonValue m_value;
    QList<Filter> m_parts;
};

// The string keys from `from` up to, not including, `to`: read through the store's key order.
struct KeyRange {
    QString from;
    QString to;
    // Every key that starts with `prefix` (not empty).
    static KeyRange prefixed(const QString& prefix);
    Filter filter() const;
};

struct SortOrder {
    QString field;   // a dotted path, or Filter::keyField
    bool ascending = true;
};

struct Finder {
    std::optional<Filter> filter;
    QList<SortOrder> sortOrders{};   // ties fall back to key order
    int offset = 0;
    int limit = -1;                // -1: no limit
};

// One change, as observers hear it once the write has been committed.
struct RecordChange {
    QString store;
    QJsonValue key;                   // a string or an integer, as the store keys its records
    std::optional<QJsonValue> value;  // nothing when the record was deleted
};

class LocalDatabaseException : public AppException {
public:
    using AppException::AppException;
};

class DocumentDatabase {
public:
    // Opens (creating when missing) the file at `path`. A file that is not a database, or whose
    // schema cannot be read, throws and is left exactly as it was.
    static std::unique_ptr<DocumentDatabase> open(const QString& path);
    ~DocumentDatabase();
    DocumentDatabase(const DocumentDatabase&) = delete;
    DocumentDatabase& operator=(const DocumentDatabase&) = delete;

    const QString& path() const { return m_path; }

    std::optional<QJsonValue> get(const StringStore& store, const QString& key);
    std::optional<QJsonValue> get(const IntStore& store, qint64 key);
    void put(const StringStore& store, const QString& key, const QJsonValue& value);
    void put(const IntStore& store, qint64 key, const QJsonValue& value);
    qint64 add(const IntStore& store, const QJsonValue& value);   // the new record's key
    bool remove(const StringStore& store, const QString& key);
    bool remove(const IntStore& store, qint64 key);
    QList<Record<QString>> find(const StringStore& store, const Finder& finder = {});
    QList<Record<qint64>> find(const IntStore& store, const Finder& finder = {});
    // The stored JSON text of each record of the key range, in key order, as it stands: for many
    // records at once, read by a reader of the caller's own. The text lasts only for the call.
    void eachText(const StringStore& store, const KeyRange& range, const std::function<void(QByteArrayView)>& each);
    // Deletes the records of the key range without reading them; the number deleted.
    int removeRange(const StringStore& store, const QString& from, const QString& to);
    int count(const QString& storeName, const std::optional<Filter>& filter = {});
    int clear(const QString& storeName);

    // Runs `body` as one transaction across stores: everything or nothing. Observers hear of
    // the changes after COMMIT, and never of a rolled-back write. Nested calls nest.
    void transaction(const std::function<void()>& body);

    // Subscribes to committed changes of one store; the subscription ends with the handle.
    class Subscription {
    public:
        Subscription() = default;
        explicit Subscription(std::shared_ptr<void> token) : m_token(std::move(token)) {}
        void cancel() { m_token.reset(); }
    private:
        std::shared_ptr<void> m_token;
    };
    [[nodiscard]] Subscription onChanges(const QString& storeName, std::function<void(const QList<RecordChange>&)> observer);
    // One call per commit for the changes of any of the stores, in the order they were made.
    [[nodiscard]] Subscription onChanges(const QStringList& storeNames,
                                         std::function<void(const QList<RecordChange>&)> observer);

    // What SQLite reports of the connection, for checks of durability settings.
    QString pragmaText(const char* pragma);

private:
    explicit DocumentDatabase(QString path);
    struct Statement;
    sqlite3_stmt* prepared(const QByteArray& sql);
    void execute(const char* sql);
    [[noreturn]] void fail(const QString& what, int code);

    template <typename Key>
    std::optional<QJsonValue> getKey(const QString& store, const Key& key);
    void putKey(const QString& store, const QJsonValue& key, const QJsonValue& value);
    bool removeKey(const QString& store, const QJsonValue& key);
    QList<std::pair<QJsonValue, QJsonValue>> findKeys(const QString& store, const Finder& finder);
    void recordChange(RecordChange change);
    void publish(QList<RecordChange> changes);

    struct Observer {
        QStringList stores;
        std::function<void(const QList<RecordChange>&)> callback;
        std::weak_ptr<void> alive;
    };

    QString m_path;
    sqlite3* m_db = nullptr;
    std::map<QByteArray, sqlite3_stmt*> m_statements;
    int m_depth = 0;                       // open transaction levels
    QList<RecordChange> m_pending;         // changes awaiting COMMIT
    std::vector<Observer> m_observers;
};

}  // namespace brelvo
