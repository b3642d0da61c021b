/*
 * Reads the user directory from a DynamoDB table and carries out an operator's changes to one
 * user. Listing runs three paged index queries, for users, emails and phones, and joins them in
 * memory by the user id embedded in the keys. Deleting looks up the identities that point at a
 * user and removes them with the user item, while an email change is delegated to UsersRepository.
 * Passwords take another path: they go to the auth API under the operator's own session. Invalid
 * input and refused requests surface as exceptions out of the awaited task.
 */
#include "features/admin/data/admin_users_repository.h"

#include "base/async/await_all.h"
#include "core/session/aws_credential_provider.h"
#include "exceptions/app_exception.h"
#include "exceptions/session_exceptions.h"
#include "features/auth/data/users_repository.h"
#include "features/admin/model/admin_log.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace brelvo {

namespace {

// Begins the partition key of a user item and the sort key of an identity item alike, so stripping
// it from either gives the same user id.
const QString kAdminUserPrefix = QStringLiteral("USER#");

// Flattens a JSON value to display text without failing. Whole numbers lose their decimal part, so
// 42.0 becomes "42" and 1.5 stays "1.5"; null, missing, array and object values all become empty.
QString adminTextOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isUndefined() || value.isNull())
        return {};
    if (value.isDouble()) {
        const double number = value.toDouble();
        return number == double(qint64(number)) ? QString::number(qint64(number)) : QString::number(number);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// Inverts identity rows into a map from user to identifier. With the prefix "PHONE#", a row with
// pk "PHONE#021" and sk "USER#7" gives 7 the value "021". Rows of another shape are passed over,
// and when a user has several identifiers the first in the list wins.
QHash<QString, QString> identifierByUserId(const QList<QJsonObject>& items, const QString& prefix)
{
    QHash<QString, QString> byUser;
    for (const QJsonObject& item : items) {
        const QString pk = adminTextOf(item.value("pk"));
        const QString sk = adminTextOf(item.value("sk"));
        if (!pk.startsWith(prefix) || !sk.startsWith(kAdminUserPrefix))
            continue;
        const QString identifier = pk.mid(prefix.size());
        const QString userId = sk.mid(kAdminUserPrefix.size());
        if (!identifier.isEmpty() && !userId.isEmpty() && !byUser.contains(userId))
            byUser.insert(userId, identifier);
    }
    return byUser;
}

// One malformed entry costs only itself: it is logged and skipped, so the user and the remaining
// sites still appear. Sorting ignores case, and sites with equal names keep their stored order.
QList<UserSite> adminParseSites(const QJsonValue& value)
{
    QList<UserSite> sites;
    if (!value.isArray())
        return sites;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject map = element.toObject();
        QString missing;
        for (const char* key : {"id", "name", "act"}) {
            if (!map.value(QLatin1String(key)).isString()) {
                missing = QLatin1String(key);
                break;
            }
        }
        if (!missing.isEmpty()) {
            qCWarning(lcAdmin).noquote() << QStringLiteral("WARNING: skipping unparseable user site entry: ")
                                                + QStringLiteral("\"%1\" is missing or not text").arg(missing);
            continue;
        }
        sites.append({map.value("id").toString(), map.value("name").toString(), map.value("act").toString()});
    }
    std::stable_sort(sites.begin(), sites.end(),
                     [](const UserSite& a, const UserSite& b) { return a.name.toLower() < b.name.toLower(); });
    return sites;
}

}  // namespace

// The table name is a function, called anew for each request instead of being fixed here. The API
// client and clock are held by reference and must outlive the repository.
AdminUsersRepository::AdminUsersRepository(DecimalDocumentClient documents, std::function<QString()> tableName,
                                           AuthApiClient& api, AwsCredentialProvider* credentials,
                                           const Clock& clock, int pageCap)
    : m_documents(std::move(documents)), m_tableName(std::move(tableName)), m_api(api), m_credentials(credentials),
      m_clock(clock), m_pageCap(pageCap)
{
}

// Follows the continuation key until it is empty. The number of items is not used as the end
// signal, because a page may come back empty and still have more behind it. The value is taken by
// copy since the coroutine needs it after suspending.
QCoro::Task<AdminUsersRepository::IndexRead> AdminUsersRepository::queryAllPages(QString value, bool ascending) const
{
    IndexRead read;
    QJsonObject startKey;
    int pages = 0;
    do {
        DocumentQuery query{.expressionAttributeValues = {{":gsi1_pk", value}},
                            .keyConditionExpression = QStringLiteral("gsi1_pk = :gsi1_pk"),
                            .tableName = m_tableName(),
                            .exclusiveStartKey = startKey,
                            .indexName = QStringLiteral("GSI1"),
                            .scanIndexForward = ascending};
        const DocumentQueryPage page = co_await m_documents.query(std::move(query));
        read.items.append(page.items);
        startKey = page.lastEvaluatedKey;
        ++pages;
        // Only a remaining key at the cap counts as truncation. With a cap of 40, a list that ends
        // exactly on page 40 is complete and not flagged.
        if (pages >= m_pageCap && !startKey.isEmpty()) {
            qCWarning(lcAdmin).noquote() << QStringLiteral(
                                                "WARNING: admin users query for %1 hit the %2 page cap; list is "
                                                "truncated at %3 records")
                                                .arg(value)
                                                .arg(m_pageCap)
                                                .arg(read.items.size());
            read.truncated = true;
            break;
        }
    } while (!startKey.isEmpty());
    co_return read;
}

QCoro::Task<AdminUserDirectory> AdminUsersRepository::fetchAllUsers() const
{
    // Started together, so the three reads overlap on the wire; each is awaited even after one
    // failed, so none is left running once the directory has given up.
    std::vector<QCoro::Task<IndexRead>> reads;
    // The order of these calls fixes the meaning of the result indexes below. Users are read in
    // descending key order, so if the cap cuts that list, the lowest sort keys are the ones
    // dropped.
    reads.push_back(queryAllPages(QStringLiteral("USER"), false));
    reads.push_back(queryAllPages(QStringLiteral("EMAIL"), true));
    reads.push_back(queryAllPages(QStringLiteral("PHONE"), true));
    QCoro::Task<QList<IndexRead>> reading = awaitAll(std::move(reads));
    const QList<IndexRead> done = co_await std::move(reading);
    const IndexRead& userItems = done[0];
    const IndexRead& emailItems = done[1];
    const IndexRead& phoneItems = done[2];
    // A cut in an identity list counts too, because a listed user could then appear without an
    // email or phone that does exist.
    co_return AdminUserDirectory{joinUserRecords(userItems.items, emailItems.items, phoneItems.items),
                                 userItems.truncated || emailItems.truncated || phoneItems.truncated};
}

// The user rows decide who is listed: an identity without a user row is dropped, and a user
// without identities gets empty fields. Rows whose key is nothing but the prefix carry no id and
// are skipped.
QList<AdminUserSummary> AdminUsersRepository::joinUserRecords(const QList<QJsonObject>& users,
                                                              const QList<QJsonObject>& emails,
                                                              const QList<QJsonObject>& phones)
{
    const QHash<QString, QString> emailOf = identifierByUserId(emails, QStringLiteral("EMAIL#"));
    const QHash<QString, QString> phoneOf = identifierByUserId(phones, QStringLiteral("PHONE#"));
    QList<AdminUserSummary> summaries;
    summaries.reserve(users.size());
    for (const QJsonObject& item : users) {
        const QString pk = adminTextOf(item.value("pk"));
        if (!pk.startsWith(kAdminUserPrefix) || pk.size() == kAdminUserPrefix.size())
            continue;
        const QString userId = pk.mid(kAdminUserPrefix.size());
        summaries.append({.userId = userId,
                          .email = emailOf.value(userId),
                          .phone = phoneOf.value(userId),
                          .firstName = adminTextOf(item.value("fName")),
                          .lastName = adminTextOf(item.value("lName")),
                          .country = adminTextOf(item.value("country")),
                          .created = adminTextOf(item.value("created")),
                          .sites = adminParseSites(item.value("sites"))});
    }
    // Compares the created values as text, largest first, so the result is newest first only for a
    // format that sorts as text. Users without a value go last: "A", empty, "B" becomes "B", "A",
    // empty. Ties keep the order of the query.
    std::stable_sort(summaries.begin(), summaries.end(), [](const AdminUserSummary& a, const AdminUserSummary& b) {
        if (a.created.isEmpty() != b.created.isEmpty())
            return b.created.isEmpty();
        return a.created > b.created;
    });
    return summaries;
}

// A check of shape only: one @ with text before it, and a dot with text on both sides after it,
// with no whitespace inside. Surrounding blanks are tolerated because the text is trimmed first.
bool AdminUsersRepository::isValidEmail(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(text.trimmed()).hasMatch();
}

QCoro::Task<QString> AdminUsersRepository::changeUserEmail(QString userId, QString newEmail) const
{
    if (userId.isEmpty())
        throw std::invalid_argument("Invalid argument (userId): must not be empty");
    // Normalised before both the check and the write, so the address returned to the caller is the
    // very one passed on for storage.
    const QString address = newEmail.trimmed().toLower();
    if (!isValidEmail(address))
        throw AppException(QStringLiteral("Enter a valid email address"));
    const UsersRepository users(m_documents, m_tableName, m_clock);
    co_await users.addEmail(userId, address);
    qCInfo(lcAdmin).noquote() << QStringLiteral("Admin changed email for user ") + userId;
    co_return address;
}

// Matches both index keys exactly, so the rows returned are the identities of one kind that belong
// to this user. Here the index sort key holds the prefixed user id.
QCoro::Task<QList<QJsonObject>> AdminUsersRepository::lookupRecordsFor(QString kind, QString userId) const
{
    DocumentQuery query{.expressionAttributeValues = {{":gsi1_pk", kind}, {":gsi1_sk", kAdminUserPrefix + userId}},
                        .keyConditionExpression = QStringLiteral("gsi1_pk = :gsi1_pk AND gsi1_sk = :gsi1_sk"),
                        .tableName = m_tableName(),
                        .indexName = QStringLiteral("GSI1")};
    const DocumentQueryPage page = co_await m_documents.query(std::move(query));
    co_return page.items;
}

QCoro::Task<int> AdminUsersRepository::deleteUser(QString userId) const
{
    if (userId.isEmpty())
        throw std::invalid_argument("Invalid argument (userId): must not be empty");
    // A QCoro task starts running when it is called, so both lookups are under way before the
    // first is awaited.
    QCoro::Task<QList<QJsonObject>> emailLookup = lookupRecordsFor(QStringLiteral("EMAIL"), userId);
    QCoro::Task<QList<QJsonObject>> phoneLookup = lookupRecordsFor(QStringLiteral("PHONE"), userId);
    QList<QJsonObject> identities = co_await std::move(emailLookup);
    identities.append(co_await std::move(phoneLookup));

    const QString table = m_tableName();
    QList<QJsonObject> keys;
    QSet<QString> seen;
    for (const QJsonObject& item : identities) {
        const QString pk = adminTextOf(item.value("pk"));
        const QString sk = adminTextOf(item.value("sk"));
        // DynamoDB rejects a transaction that names the same item twice, so repeated keys are
        // dropped. The newline between the two parts keeps pairs such as "ab", "c" and "a", "bc"
        // from looking equal.
        if (pk.isEmpty() || sk.isEmpty() || seen.contains(pk + QLatin1Char('\n') + sk))
            continue;
        seen.insert(pk + QLatin1Char('\n') + sk);
        keys.append({{"pk", pk}, {"sk", sk}});
    }
    keys.append({{"pk", kAdminUserPrefix + userId}, {"sk", kAdminUserPrefix + userId}});
    // One transaction holds at most 25 items; the user item goes in the last, so a user is never
    // left without a record while identities still point to it.
    constexpr int kMaxTransactItems = 25;
    // With 30 identities there are 31 keys, sent as 25 and then 6. Each batch is atomic by itself;
    // if a later one fails, the earlier deletions stand and the exception ends the loop with the
    // user item still in place.
    for (qsizetype from = 0; from < keys.size(); from += kMaxTransactItems) {
        QJsonArray deletes;
        for (qsizetype i = from; i < std::min<qsizetype>(from + kMaxTransactItems, keys.size()); ++i)
            deletes.append(QJsonObject{{"Delete", QJsonObject{{"TableName", table}, {"Key", keys.at(i)}}}});
        co_await m_documents.transactWrite(QJsonObject{{"TransactItems", deletes}});
    }
    // Counts the keys sent for deletion, the user item included, so it is never below one.
    const int count = int(keys.size());
    qCInfo(lcAdmin).noquote() << QStringLiteral("Admin deleted user %1 (%2 records)").arg(userId).arg(count);
    co_return count;
}

QCoro::Task<void> AdminUsersRepository::setUserPassword(QString userId, QString newPassword) const
{
    // The length is measured in UTF-16 units, so a character outside the basic plane counts as
    // two. It is tested before the session, so a short password is reported even when nobody is
    // signed in.
    if (newPassword.size() < 8)
        throw AppException(QStringLiteral("Password must be at least 8 characters"));
    if (!m_credentials || !m_credentials->session() || m_credentials->session()->refreshToken.isEmpty())
        throw AppException(QStringLiteral("Not signed in"));
    // Copied out before the await, so the request does not depend on the session object staying
    // the same while it is in flight.
    const QString refreshToken = m_credentials->session()->refreshToken;
    const AuthApiOutcome<AuthApiClient::None> outcome = co_await m_api.adminSetPassword(refreshToken, userId, newPassword);
    if (outcome.isFailure())
        throw AppException(outcome.failure().message);
    // Concerns the operator's session, not the user whose password is being set. The session is
    // ended before the exception is thrown, so whoever catches it already finds the operator
    // signed out.
    if (outcome.isSessionInvalid()) {
        const std::optional<QString> reason = outcome.sessionInvalid().reason;
        co_await m_credentials->endRefusedSession(reason);
        throw SessionInvalidException(reason);
    }
    qCInfo(lcAdmin).noquote() << QStringLiteral("Admin reset password for user ") + userId;
}

// Lists the sites that no other user in the given list can reach. If user 1 has sites A, A and B
// and user 2 has B, deleting user 1 orphans A, reported once. The answer is only as complete as
// the list: a user missing from a truncated directory is not counted as reaching anything. An
// unknown id gives an empty result.
QList<UserSite> AdminUsersRepository::sitesOrphanedByDeleting(const QList<AdminUserSummary>& users,
                                                               const QString& userId)
{
    const auto found = std::find_if(users.begin(), users.end(),
                                    [&](const AdminUserSummary& user) { return user.userId == userId; });
    if (found == users.end())
        return {};
    QSet<QString> reachedByOthers;
    for (const AdminUserSummary& other : users) {
        if (other.userId == userId)
            continue;
        for (const UserSite& site : other.sites)
            reachedByOthers.insert(site.id);
    }
    QList<UserSite> orphaned;
    QSet<QString> listed;
    for (const UserSite& site : found->sites) {
        if (reachedByOthers.contains(site.id) || listed.contains(site.id))
            continue;
        listed.insert(site.id);
        orphaned.append(site);
    }
    return orphaned;
}

// Adapts the repository call to the form the future provider expects; a failed read passes through
// as the exception of this task.
QCoro::Task<AdminUserDirectory> adminAllUsers(Ref& ref)
{
    const AdminUsersRepository& repository = ref.read(adminUsersRepositoryProvider);
    co_return co_await repository.fetchAllUsers();
}

}  // namespace brelvo
