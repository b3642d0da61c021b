#pragma once

// The shop's campaigns with their last 30 days, the tags visitors came in on that no campaign
// has yet, the visitors without a tag, and the archived campaigns out of the way.

#include "base/di/provider_consumer.h"
#include "features/online/model/campaign.h"
#include "features/online/model/online_activity.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class OnlineTapCard;

class CampaignsScreen : public QWidget {
    Q_OBJECT
public:
    explicit CampaignsScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                             QWidget* parent = nullptr);
    ~CampaignsScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    // "loading", "error" or "loaded".
    QString shownState() const;
    QLabel* failure() const { return m_failure; }
    QAbstractButton* newButton() const { return m_new; }
    // The cards shown, by kind: "campaign", "archived", "unsaved", "untagged"; and the empty state.
    QList<OnlineTapCard*> cards(const QString& kind) const;
    QWidget* emptyState() const { return m_empty; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    void startNew(const std::optional<QString>& tag);
    void placeNewButton();

    ProviderContainer& m_container;
    AppBarFrame* m_bar;
    QStackedWidget* m_states;
    QWidget* m_loading;
    QWidget* m_error;
    QLabel* m_failure;
    QWidget* m_loaded = nullptr;
    QWidget* m_empty = nullptr;
    QAbstractButton* m_new;
    std::optional<OnlineActivity> m_lastActivity;
    QHash<QString, QList<OnlineTapCard*>> m_cards;
    ProviderConsumer m_consumer;
};

}  // namespace brelvo
