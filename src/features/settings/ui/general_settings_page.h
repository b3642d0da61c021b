#pragma once

// "Site settings": who the current site is (id and name), the feature the app opens on, how
// the shops of a multi-site account share their catalogue, and throwing away this device's copy
// of the product catalogue so it is fetched again.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/soon_call.h"
#include "features/products/data/catalogue_rule.h"
#include "features/settings/model/site.h"

#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;

namespace brelvo {

class GeneralSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit GeneralSettingsPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                                 QWidget* parent = nullptr);
    ~GeneralSettingsPage() override;

    QLineEdit* nameField() const { return m_name; }
    QString nameError() const;
    QPushButton* saveNameButton() const { return m_saveName; }
    QPushButton* clearCacheButton() const { return m_clearCache; }
    QRadioButton* featureChoice(SiteFeature feature) const;
    QRadioButton* modeChoice(CatalogueMode mode) const;
    bool busy() const { return m_busy; }

    void copySiteId();
    void updateSiteName();
    void clearCache();

private:
    void setupSiteInfo(QVBoxLayout* form);
    void setupFeature(QVBoxLayout* form);
    void setupShops(QVBoxLayout* form);
    void setupCache(QVBoxLayout* form);
    void redraw();
    void setBusy(bool busy);
    QCoro::Task<void> saveSiteName(QString name);
    QCoro::Task<void> selectCatalogueMode(CatalogueMode mode, QString accountId);
    QCoro::Task<void> applyCatalogueMode(CatalogueMode mode, QString accountId);
    QCoro::Task<void> clearProductCache();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    QStackedWidget* m_pages;
    QLabel* m_siteId;
    QLineEdit* m_name;
    QLabel* m_nameErrorLabel;
    QPushButton* m_saveName;
    QWidget* m_saveRing;
    QButtonGroup* m_features;
    QWidget* m_shops;
    QWidget* m_shopsRing;
    QButtonGroup* m_modes;
    QPushButton* m_clearCache;
    bool m_busy = false;
    SoonCall m_redrawSoon{this, [this] { redraw(); }};
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
