#pragma once

#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "features/admin/model/admin_user_summary.h"
#include "features/settings/model/site.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace brelvo {

class AdminPageBody;
class AdminSearchBar;
class ProviderContainer;

// The times strictly after now minus the window.
int adminCountWithin(const QList<std::optional<QDateTime>>& times, std::chrono::seconds window, const QDateTime& now);
// "Mostly pos (3)": the commonest primary feature, the first met on a tie; none without sites.
std::optional<QString> adminTopPrimaryFeature(const QList<Site>& sites);

inline const QString kAdminListIncomplete = QStringLiteral("List incomplete: more than 40 pages");

// "Overview": the figures of every site and user, or the sites and users a search finds.
class AdminDashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminDashboardScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~AdminDashboardScreen() override;

    AdminSearchBar* searchBar() const { return m_search; }
    bool showsResults() const;
    QWidget* figures() const { return m_figures; }
    QWidget* results() const { return m_results; }

private:
    void refresh();
    void fillFigures();
    void fillResults();

    struct Figures;  // the figures page's sections, built on its first showing

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    AdminSearchBar* m_search;
    QStackedWidget* m_body;
    QWidget* m_figures;
    QVBoxLayout* m_figuresColumn;
    QWidget* m_results;
    QVBoxLayout* m_resultsColumn;
    QString m_query;
    AsyncValue<QList<Site>> m_sites;
    AsyncValue<AdminUserDirectory> m_users;
    std::unique_ptr<Figures> m_figureRows;
};

}  // namespace brelvo
