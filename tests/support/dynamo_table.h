#pragma once

// A fresh table on DynamoDB Local with the system's key schema, one per test, dropped at the end.

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace brelvo::test {

// One call of DynamoDB's JSON protocol, for the harness's own set-up. Throws on a transport
// failure or an error answer, with the error's type and message.
QJsonObject dynamoCall(const QString& operation, const QJsonObject& body,
                       const QString& accessKey = QStringLiteral("BRELVOTEST"));

// Makes a table with the system's key schema and its two indexes.
void createSystemTable(const QString& name, const QString& accessKey = QStringLiteral("BRELVOTEST"));

class TestTable {
public:
    // The name is unique to this test and run: "brelvo_<suite>_<test>_<random>".
    explicit TestTable(const QString& accessKey = QStringLiteral("BRELVOTEST"));
    // A fresh table of exactly this name (one dropped before, as a new run of the stack makes).
    static TestTable named(const QString& name) { return TestTable(name, Exact{}); }
    ~TestTable();
    TestTable(const TestTable&) = delete;
    TestTable& operator=(const TestTable&) = delete;

    const QString& name() const { return m_name; }
    QUrl endpoint() const;
    // The item with that key, read consistently; none when there is none.
    std::optional<QJsonObject> item(const QString& pk, const QString& sk) const;

private:
    struct Exact {};
    TestTable(const QString& name, Exact);

    QString m_name;
    QString m_accessKey;
};

}  // namespace brelvo::test
