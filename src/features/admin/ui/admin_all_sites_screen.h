#pragma once

#include "base/di/provider_consumer.h"
#include "features/admin/ui/admin_site_row.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QWidget>

#include <optional>

class QComboBox;
class QStackedWidget;

namespace brelvo {

class AdminPageBody;
class AdminSearchBar;
class ProviderContainer;
template <typename Record>
class AdminRowList;

enum class AdminSiteSort { name, newest, oldest };

// The sites shown: matching the query, of the selected primary feature, in the sort's order.
QList<Site> adminVisibleSites(const QList<Site>& sites, const QString& query, std::optional<SiteFeature> feature,
                              AdminSiteSort sort);
// "12 sites", or "3 of 12 sites" with a query or feature chosen.
QString adminSitesCountText(int shown, int total, bool filtered);

// "Sites": every site of every account, searched, filtered by primary feature and sorted.
class AdminAllSitesScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminAllSitesScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~AdminAllSitesScreen() override;

    AdminPageBody* page() const { return m_page; }
    AdminSearchBar* searchBar() const { return m_search; }
    QComboBox* sortBox() const { return m_sort; }
    AdminRowList<AdminSiteRowLook>* list() const { return m_list; }
    QWidget* emptyState() const { return m_empty; }

    // The loaded list, from the body's view.
    void setSites(const QList<Site>& sites);

private:
    void refresh();
    void clearFilters();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    AdminPageBody* m_page;
    AdminSearchBar* m_search;
    QComboBox* m_sort;
    QStackedWidget* m_content = nullptr;
    AdminRowList<AdminSiteRowLook>* m_list = nullptr;
    QWidget* m_empty = nullptr;
    std::optional<QList<Site>> m_sites;
    QString m_query;
    std::optional<SiteFeature> m_feature;
};

}  // namespace brelvo
