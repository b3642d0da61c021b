#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/admin/model/site_last_activity.h"
#include "features/settings/model/site.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;

namespace brelvo {

class AdminPageBody;
class ProviderContainer;
class StatusBanner;

// The configure page's edits: ticking adds at the end (and makes a first primary), unticking the
// primary moves it to the first feature left.
struct AdminSiteConfigState {
    std::optional<SiteType> siteType;
    QList<SiteFeature> enabled;
    QList<SiteFeature> expected;
    std::optional<SiteFeature> primary;
    std::optional<qint64> expiryDays;
    bool saving = false;
    std::optional<QString> error;

    static AdminSiteConfigState of(const Site& site);
    void tick(SiteFeature feature);
    void untick(SiteFeature feature);
    // After a stale save: the stored features, the primary kept only when among them.
    void takeStored(const QList<SiteFeature>& stored);
    bool canSave() const { return !enabled.isEmpty() && primary && !saving; }
};

// "Last used: ..." for the activity read (none: still loading), in the zone's calendar.
QString adminLastUsedText(const std::optional<SiteLastActivity>& activity, bool failed, const QDateTime& now);

// "Configure site": the site's summary, type, features, primary feature and voucher expiry.
class AdminSiteConfigureScreen : public QWidget {
    Q_OBJECT
public:
    AdminSiteConfigureScreen(ProviderContainer& container, QString siteId, QString accountId,
                             QWidget* parent = nullptr);
    ~AdminSiteConfigureScreen() override;

    const AdminSiteConfigState& state() const { return m_state; }
    QCheckBox* featureBox(SiteFeature feature) const;
    QPushButton* saveButton() const { return m_save; }
    StatusBanner* errorBanner() const { return m_errorBanner; }
    QLabel* lastUsedLine() const { return m_lastUsed; }

private:
    void showSite(const Site& site);
    void buildForm();
    void follow();
    void save();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    QString m_siteId;
    QString m_accountId;
    AdminPageBody* m_page = nullptr;
    QStackedWidget* m_body;
    QWidget* m_loading;
    QWidget* m_form = nullptr;
    QVBoxLayout* m_summary = nullptr;
    QLabel* m_lastUsed = nullptr;
    QVBoxLayout* m_primaryRows = nullptr;
    QLabel* m_noPrimary = nullptr;
    std::unique_ptr<KeyedWidgets<QRadioButton>> m_primaryChoices;  // one per enabled feature
    QWidget* m_voucherSection = nullptr;
    QLineEdit* m_expiry = nullptr;
    QList<QAbstractButton*> m_typeChips;
    StatusBanner* m_emptyBanner = nullptr;
    StatusBanner* m_errorBanner = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_headerActions = nullptr;
    std::optional<Site> m_site;
    AdminSiteConfigState m_state;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
