#pragma once

#include "base/clock.h"
#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "utils/dynamo_service.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace brelvo {

// Whether a new product of an account belongs to the shop that adds it, is carried by every
// shop while shops may keep their own, or whether every product is shared.
enum class CatalogueMode { own, sharedFirst, sharedOnly };

QString dbName(CatalogueMode mode);
// Exact text match (letter case counts); `own` for none and for anything else.
CatalogueMode catalogueModeFromDbName(const std::optional<QString>& text);

// The account's one rule item, "ACCOUNT#" + account id / "CATALOGUE".
class CatalogueRuleRepository {
public:
    CatalogueRuleRepository(DynamoService table, const Clock& clock, std::function<std::optional<QString>()> userId)
        : m_table(std::move(table)), m_clock(clock), m_userId(std::move(userId))
    {
    }

    static QString accountPk(const QString& accountId) { return QStringLiteral("ACCOUNT#") + accountId; }

    // `own` when the account has no rule item; read failures pass on.
    QCoro::Task<CatalogueMode> fetch(QString accountId);
    // Replaces any earlier rule; the caller invalidates `catalogueRuleProvider` afterwards.
    QCoro::Task<void> set(QString accountId, CatalogueMode mode);

private:
    DynamoService m_table;
    const Clock& m_clock;
    std::function<std::optional<QString>()> m_userId;
};

std::shared_ptr<CatalogueRuleRepository> makeCatalogueRuleRepository(Ref& ref);
inline const Provider<CatalogueRuleRepository> catalogueRuleRepositoryProvider{&makeCatalogueRuleRepository};

QCoro::Task<CatalogueMode> catalogueRule(Ref& ref);
inline const FutureProvider<CatalogueMode> catalogueRuleProvider{AutoDispose, &catalogueRule};

}  // namespace brelvo
