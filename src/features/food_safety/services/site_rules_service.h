#pragma once

// Reads and saves a site's free-text rules, the one document the AI features read to tailor
// what they build. A save holds only over the version its caller read.

#include "base/clock.h"
#include "base/di/provider.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/model/site_rules.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class FormRemoteRepository;

// The rules were saved elsewhere (another device, the chat) after the caller read them.
class SiteRulesChangedException : public AppException {
public:
    SiteRulesChangedException() : AppException(QStringLiteral("Site rules were changed elsewhere")) {}
};

class SiteRulesService {
public:
    SiteRulesService(FormRemoteRepository& remote, const Clock& clock) : m_remote(remote), m_clock(clock) {}

    // None when the site has no rules; a failed read raises.
    QCoro::Task<std::optional<SiteRules>> getSiteRules(QString siteId);
    // Stores `rules` as version `rules.version` + 1, only while the stored version is still
    // `rules.version` (0: none stored); otherwise raises SiteRulesChangedException and writes
    // nothing. Gives the copy stored, which the caller keeps for its next save.
    QCoro::Task<SiteRules> saveSiteRules(SiteRules rules);

private:
    FormRemoteRepository& m_remote;
    const Clock& m_clock;
};

std::unique_ptr<SiteRulesService> makeSiteRulesService(Ref& ref);
inline const Provider<SiteRulesService> siteRulesServiceProvider{&makeSiteRulesService};

}  // namespace brelvo
