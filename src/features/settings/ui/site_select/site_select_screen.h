#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/auth/model/app_user.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class ProviderContainer;

// "Choose site": the signed-in user's sites; opening one makes it this device's current site.
class SiteSelectScreen : public QWidget {
    Q_OBJECT
public:
    explicit SiteSelectScreen(ProviderContainer& container, QWidget* parent = nullptr);

    AppBarFrame* appBar() const { return m_bar; }
    // The "Open" button of a site's row; none for an unavailable site or one not listed.
    QPushButton* openButton(const QString& siteId) const;
    bool isUnavailable(const QString& siteId) const { return m_unavailable.contains(siteId); }
    std::optional<QString> openingSiteId() const { return m_opening; }
    // The banner's text; empty while every site is available.
    QString bannerText() const;

    static QString unavailableText(qsizetype count);

private:
    void rebuild();
    QWidget* siteRow(const UserSite& site, QWidget* parent);
    void openSite(const UserSite& site);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    AppBarFrame* m_bar;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    std::optional<std::optional<AppUser>> m_user;   // outer none: still loading
    QSet<QString> m_unavailable;
    std::optional<QString> m_opening;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
