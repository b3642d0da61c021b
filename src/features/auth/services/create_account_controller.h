#pragma once

// The business details of a new account, and the account creation they feed: the service makes
// the account and the user, then the first site, its starter products and the session follow.

#include "base/async/task_scope.h"
#include "base/di/provider_family.h"
#include "features/auth/services/authentication_service.h"
#include "features/settings/model/site.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

class ProviderContainer;

struct CreateAccountState {
    QString identifier;   // the proven address or number; never changes
    QString firstName;
    QString lastName;
    QString siteName;
    SiteFeature primaryFeature = SiteFeature::pos;
    bool isLoading = false;
    std::optional<QString> errorMessage;
    bool submitted = false;   // from then on empty fields say "Required"

    bool canSubmit() const
    {
        return !firstName.trimmed().isEmpty() && !lastName.trimmed().isEmpty() && !siteName.trimmed().isEmpty();
    }
};

class CreateAccountController : public QObject {
    Q_OBJECT
public:
    // Starts from what a visit before typed when account creation for `identifier` is unfinished.
    CreateAccountController(ProviderContainer& container, QString identifier);

    const CreateAccountState& state() const { return m_state; }

    void updateFirstName(const QString& text);
    void updateLastName(const QString& text);
    void updateSiteName(const QString& text);
    void updatePrimaryFeature(SiteFeature feature);
    // True once the account, its first site and the session exist. A failure part-way keeps
    // what was done in `signupProgressProvider`, so the next submit, on this visit or a later
    // one, goes on from there: the service is asked once, the site written once and the starter
    // products tried once.
    QCoro::Task<bool> submit();
    // Forgets the unfinished account creation of this address.
    void cancel();

signals:
    void changed();

private:
    // Every change clears the error unless it sets one.
    void update(const std::function<void(CreateAccountState&)>& change);
    QCoro::Task<void> createAccount(QString code);
    QCoro::Task<void> writeFirstSite();
    QCoro::Task<void> seedStarterProducts();

    ProviderContainer& m_container;
    CreateAccountState m_state;
    std::optional<Site> m_site;   // the first site as stored, once this visit wrote or read it
    TaskScope m_tasks;            // last: goes first, and its token says whether this may be touched
};

// One controller per identifier, dropped with the page that shows it.
extern const ProviderFamily<CreateAccountController, QString> createAccountControllerProvider;

}  // namespace brelvo
