#pragma once

#include "base/async/task_scope.h"
#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/admin/services/admin_site_config_controller.h"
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

// "Configure site": the site's summary, type, features, primary feature and voucher expiry.
class AdminSiteConfigureScreen : public QWidget, private AdminSiteConfigPort {
    Q_OBJECT
public:
    AdminSiteConfigureScreen(ProviderContainer& container, QString siteId, QString accountId,
                             QWidget* parent = nullptr);
    ~AdminSiteConfigureScreen() override;

    const AdminSiteConfigState& state() const { return m_controller.state(); }
    QCheckBox* featureBox(SiteFeature feature) const;
    QPushButton* saveButton() const { return m_save; }
    StatusBanner* errorBanner() const { return m_errorBanner; }
    QLabel* lastUsedLine() const { return m_lastUsed; }

private:
    void showRead(const AsyncValue<Site>& value);
    QWidget* notFoundPage();
    void showSite(const Site& site);
    void buildForm();
    void setupSummary(QVBoxLayout* form, const Site& site);
    void setupType(QVBoxLayout* form);
    void setupFeatures(QVBoxLayout* form);
    void setupPrimary(QVBoxLayout* form);
    void setupVouchers(QVBoxLayout* form);
    void setupActions(QVBoxLayout* form);
    void follow();
    void redraw() override { follow(); }
    void saved() override;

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
    AdminSiteConfigController m_controller;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
