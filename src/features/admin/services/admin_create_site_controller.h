#pragma once

// The operator's create-site form and its procedure: a customer found by e-mail or created
// verified, a site in a new account or joining one, its starter or copied catalogue.

#include "base/async/task_scope.h"
#include "features/products/model/product.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class ProviderContainer;

enum class SiteCatalogueSource { starter, copyOfSibling };

// What a submission wrote or built, kept so that a retry writes the same site and products.
struct AdminCreateSiteAttempt {
    QString userId;
    bool newUser = false;
    QString accountId;
    Site site;                                 // as built, version 0
    std::optional<QList<Product>> products;    // built once
    bool siteLinked = false;                   // the site and the user's list entry are stored
    bool siteAudited = false;
};

struct AdminCreateSiteState {
    QString email;
    QString firstName;
    QString lastName;
    QString siteName;
    QString phone;
    QString password;
    bool isLoading = false;
    std::optional<QString> errorMessage;
    bool submitted = false;
    std::optional<QString> passwordNotSetReason;
    std::optional<QString> productsNotAddedReason;
    std::optional<QString> joinAccountId;
    std::optional<QString> joinAccountLabel;
    SiteCatalogueSource catalogueSource = SiteCatalogueSource::starter;
    std::optional<QString> copyFromSiteId;
    std::optional<AdminCreateSiteAttempt> attempt;

    bool passwordTooShort() const;
    bool canSubmit() const;
    bool isJoiningAccount() const { return joinAccountId && !joinAccountId->isEmpty(); }
};

class AdminCreateSiteController : public QObject {
    Q_OBJECT
public:
    explicit AdminCreateSiteController(ProviderContainer& container, QObject* parent = nullptr);

    const AdminCreateSiteState& state() const { return m_state; }

    void updateEmail(const QString& text);
    void updateFirstName(const QString& text);
    void updateLastName(const QString& text);
    void updateSiteName(const QString& text);
    void updatePhone(const QString& text);
    void updatePassword(const QString& text);
    void joinAccount(const QString& accountId, const QString& label);
    void updateCatalogueSource(SiteCatalogueSource source);
    void updateCopyFromSite(const std::optional<QString>& siteId);

    // True when the site was created (its products or the password may still have failed: see
    // the state's reasons).
    QCoro::Task<bool> submit();

signals:
    void stateChanged();

private:
    // Every change clears the error of the last submission.
    template <typename Change>
    void change(Change apply);
    QCoro::Task<void> run();
    QCoro::Task<void> linkSite(AdminCreateSiteAttempt& attempt);
    QCoro::Task<void> addProducts(AdminCreateSiteAttempt& attempt, std::optional<Site> source);
    QCoro::Task<void> carrySharedProducts(const AdminCreateSiteAttempt& attempt);

    ProviderContainer& m_container;
    AdminCreateSiteState m_state;
};

}  // namespace brelvo
