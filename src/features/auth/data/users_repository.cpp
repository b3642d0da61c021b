#include "features/auth/data/users_repository.h"

#include "utils/decimal_document_client.h"
#include "utils/dynamo_client.h"

#include <algorithm>

namespace brelvo {

namespace {

std::optional<QJsonObject> newest(QList<QJsonObject> items)
{
    if (items.isEmpty())
        return std::nullopt;
    std::stable_sort(items.begin(), items.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value("created").toString() > b.value("created").toString();
    });
    return items.first();
}

}  // namespace

UsersRepository::UsersRepository(DecimalDocumentClient& documents, std::function<QString()> tableName)
    : m_documents(documents), m_tableName(std::move(tableName))
{
}

UsersRepository::~UsersRepository() = default;

QCoro::Task<std::optional<AppUser>> UsersRepository::getUserById(QString userId) const
{
    DecimalDocumentClient& client = m_documents;
    const QString table = m_tableName();
    const QString userKey = QStringLiteral("USER#") + userId;
    DocumentQuery userQuery{.expressionAttributeValues = {{":pk", userKey}, {":sk", userKey}},
                            .keyConditionExpression = QStringLiteral("pk = :pk AND sk = :sk"),
                            .tableName = table};
    const auto identityQuery = [&](const QString& kind) {
        return DocumentQuery{.expressionAttributeValues = {{":gsi1_pk", kind}, {":gsi1_sk", userKey}},
                             .keyConditionExpression = QStringLiteral("gsi1_pk = :gsi1_pk AND gsi1_sk = :gsi1_sk"),
                             .tableName = table,
                             .indexName = QStringLiteral("GSI1")};
    };
    DocumentQuery emailQuery = identityQuery(QStringLiteral("EMAIL"));
    DocumentQuery phoneQuery = identityQuery(QStringLiteral("PHONE"));
    try {
        // The three reads go out together.
        auto users = client.query(std::move(userQuery));
        auto emails = client.query(std::move(emailQuery));
        auto phones = client.query(std::move(phoneQuery));
        const DocumentQueryPage userPage = co_await std::move(users);
        const DocumentQueryPage emailPage = co_await std::move(emails);
        const DocumentQueryPage phonePage = co_await std::move(phones);
        if (userPage.items.isEmpty())
            co_return std::nullopt;
        co_return AppUser::fromRecords(newest(emailPage.items), newest(phonePage.items), userPage.items.first());
    } catch (const DynamoException& failure) {
        if (failure.type() == QLatin1String("ResourceNotFoundException"))
            co_return std::nullopt;
        throw;
    }
}

}  // namespace brelvo
