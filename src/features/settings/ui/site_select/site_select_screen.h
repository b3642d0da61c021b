#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/auth/model/app_user.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class ProviderContainer;
class RowListView;
class SiteRowsModel;
class StatusBanner;

// "Choose site": the signed-in user's sites; opening one makes it this device's current site.
class SiteSelectScreen : public QWidget {
    Q_OBJECT
public:
    explicit SiteSelectScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~SiteSelectScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    RowListView* list() const { return m_list; }
    const SiteRowsModel& rows() const { return *m_rows; }
    // The "Open" button of a site's row; none for an unavailable site or one not listed.
    QPushButton* openButton(const QString& siteId) const;
    bool isUnavailable(const QString& siteId) const { return m_unavailable.contains(siteId); }
    std::optional<QString> openingSiteId() const { return m_opening; }
    // The banner's text; empty while every site is available.
    QString bannerText() const;

    static QString unavailableText(qsizetype count);

private:
    QWidget* listPage();
    // Shows the user's sites as they stand: rows are updated in place, so the list keeps its
    // scroll position, its current row and the focus of its buttons.
    void refresh();
    void showOperatorButtons(bool shown);
    void openSite(const UserSite& site);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    AppBarFrame* m_bar;
    QStackedWidget* m_body;
    QWidget* m_loading;
    QWidget* m_noUser;
    QVBoxLayout* m_column;
    StatusBanner* m_banner = nullptr;
    std::unique_ptr<SiteRowsModel> m_rows;
    RowListView* m_list;
    QWidget* m_operator = nullptr;   // the operator's buttons, made the first time they show
    std::optional<std::optional<AppUser>> m_user;   // outer none: still loading
    QSet<QString> m_unavailable;
    std::optional<QString> m_opening;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
