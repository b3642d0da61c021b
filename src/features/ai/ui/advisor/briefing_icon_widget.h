#pragma once

// The app bars' way to the advisor's briefing: an icon button shown only where the build has
// an advisor ("advisorUrl") and the shop has the advisor switched on; elsewhere it takes no
// space. Offered to the features whose bars place it.

#include "base/di/provider_consumer.h"
#include "core/session/current_site.h"

#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace brelvo {

class BriefingIconWidget : public QWidget {
    Q_OBJECT
public:
    // `open` goes to "/advisor" (the bar's push of the route "advisor").
    BriefingIconWidget(ProviderContainer& container, std::function<void()> open, QWidget* parent = nullptr);

    bool isShown() const { return m_shown; }
    QToolButton* button() const { return m_button; }

    // Whether the button shows for this setting and the last known site.
    static bool shows(const QString& advisorUrl, const std::optional<Site>& lastKnownSite);

private:
    void update();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    QToolButton* m_button;
    std::optional<Site> m_lastSite;
    bool m_shown = false;
};

}  // namespace brelvo
