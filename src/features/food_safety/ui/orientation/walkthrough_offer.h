#pragma once

// The Walkthrough: a short repeating self-check of the premises and the paperwork, on the site's
// form made from the Walkthrough template. Offered once a site is set up, on the home (the
// suggestion card) and at the end of the setup checklist; accepted, it becomes a weekly or
// monthly reminder whose first one is a week away.

#include "base/async/cancellation_token.h"
#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/food_safety/model/scheduled_task.h"

#include <QFrame>

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;

namespace brelvo {

class ProviderContainer;

// Writes the reminder at once (not through the change queue) and reloads the pending ones;
// false, and nothing written, without a site or a Walkthrough form. A failed write is raised.
QCoro::Task<bool> createWalkthroughSchedule(ProviderContainer& container, ScheduledRecurrence recurrence);

// The offer over the window: "Not now", "Monthly" or "Weekly". False when closed without a
// choice (or when `alive` ends first), else what creating the reminder answers.
QCoro::Task<bool> showWalkthroughOfferDialog(QWidget* context, ProviderContainer& container, CancellationToken alive);

// The home's note to a site that is set up and has no Walkthrough reminder yet; takes no room
// otherwise, and once answered on this device.
class WalkthroughSuggestionCard : public QFrame {
    Q_OBJECT
public:
    explicit WalkthroughSuggestionCard(ProviderContainer& container, QWidget* parent = nullptr);

    bool isOffered() const { return m_offered; }
    QPushButton* notNowButton() const { return m_notNow; }
    QPushButton* setUpButton() const { return m_setUp; }

private:
    void follow();
    QCoro::Task<void> setUp();

    ProviderContainer& m_container;
    bool m_offered = false;
    QPushButton* m_notNow;
    QPushButton* m_setUp;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
