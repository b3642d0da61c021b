/*
 * Keeps one row per account that says how new products are shared, and turns it into a mode and
 * back. Reading is lenient: a missing row, a missing attribute or an unknown word all come out as
 * `own`, while a failed read is raised. The provider function reads the rule of the current
 * account and runs again when that account changes.
 */
#include "features/products/data/catalogue_rule.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_account.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "utils/date_extensions.h"

namespace brelvo {

namespace {

const QString kRuleSk = QStringLiteral("CATALOGUE");

// DynamoDB's typed form for a string: "own" becomes {"S": "own"}.
QJsonValue textAttribute(const QString& text) { return QJsonObject{{QStringLiteral("S"), text}}; }

}  // namespace

// These words are what stored rows hold. Renaming one would make existing rows read as `own`.
QString dbName(CatalogueMode mode)
{
    switch (mode) {
    case CatalogueMode::sharedFirst: return QStringLiteral("sharedFirst");
    case CatalogueMode::sharedOnly: return QStringLiteral("sharedOnly");
    case CatalogueMode::own: break;
    }
    return QStringLiteral("own");
}

CatalogueMode catalogueModeFromDbName(const std::optional<QString>& text)
{
    // Compares against dbName, so both directions share one spelling. A new mode has to be added
    // to this list, or it is written correctly and read back as `own`.
    for (CatalogueMode mode : {CatalogueMode::own, CatalogueMode::sharedFirst, CatalogueMode::sharedOnly}) {
        if (text && *text == dbName(mode))
            return mode;
    }
    return CatalogueMode::own;
}

QCoro::Task<CatalogueMode> CatalogueRuleRepository::fetch(QString accountId)
{
    const std::optional<QJsonObject> item = co_await m_table.fetchItem(accountPk(accountId), kRuleSk);
    if (!item)
        co_return CatalogueMode::own;
    // A missing "mode" passes through as an empty object and then an undefined value, which is no
    // string and so ends as `own`.
    const QJsonValue mode = item->value(QStringLiteral("mode")).toObject().value(QStringLiteral("S"));
    co_return catalogueModeFromDbName(mode.isString() ? std::optional<QString>(mode.toString()) : std::nullopt);
}

namespace {

QJsonObject ruleItem(const QString& accountId, CatalogueMode mode, const QString& stamp)
{
    return QJsonObject{{QStringLiteral("pk"), textAttribute(CatalogueRuleRepository::accountPk(accountId))},
                       {QStringLiteral("sk"), textAttribute(kRuleSk)},
                       {QStringLiteral("mode"), textAttribute(dbName(mode))},
                       {QStringLiteral("edit"), textAttribute(stamp)}};
}

}  // namespace

QCoro::Task<void> CatalogueRuleRepository::set(QString accountId, CatalogueMode mode)
{
    // The stamp takes the clock and the signed-in user at the time of the save.
    const QJsonObject item = ruleItem(accountId, mode, editStamp(m_clock, m_userId()));
    co_await m_table.upsertItem(item);
}

std::shared_ptr<CatalogueRuleRepository> makeCatalogueRuleRepository(Ref& ref)
{
    ProviderContainer& container = ref.container();
    // The user is looked up at each save through the container, so a change of user needs no new
    // repository. The container must outlive it.
    return std::make_shared<CatalogueRuleRepository>(ref.read(dynamoServiceProvider), ref.read(clockProvider),
                                                     [&container] { return container.read(currentUserIdProvider); });
}

QCoro::Task<CatalogueMode> catalogueRule(Ref& ref)
{
    // Watched before any return, so a sign-in after an empty answer runs this again.
    const std::optional<QString> accountId = watchCurrentAccountId(ref);
    if (!accountId || accountId->isEmpty())
        co_return CatalogueMode::own;
    CatalogueRuleRepository& rules = ref.read(catalogueRuleRepositoryProvider);
    co_return co_await rules.fetch(*accountId);
}

}  // namespace brelvo
