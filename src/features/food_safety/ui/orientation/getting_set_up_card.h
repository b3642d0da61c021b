#pragma once

// "Getting set up": near the top of the food-safety home, the four steps of a new site (forms,
// fridges, the place, reminders), each ticking itself as the site's data fills in and each
// opening the screen where it is done. The last step ticked while the card is shown turns it into
// a short graduation card that offers the Walkthrough; after that answer it never shows again on
// this device for this site. A site already complete when the card first looks is retired
// without showing anything.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/food_safety/model/scheduled_task.h"
#include "features/food_safety/ui/orientation/orientation_state.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

// Runs the starter-set tailoring after the place was saved; the home binds it.
using PlaceSavedAction = std::function<QCoro::Task<void>(QWidget* context, CancellationToken alive)>;

class GettingSetUpCard : public QWidget {
    Q_OBJECT
public:
    GettingSetUpCard(ProviderContainer& container, FsNav nav, PlaceSavedAction afterPlace, QWidget* parent = nullptr);

    // "hidden", "checklist" or "graduation".
    QString shown() const { return m_shown; }
    QString countText() const;
    QAbstractButton* header() const { return m_header; }
    // The step rows, in order (none while folded); their titles as shown.
    QList<QAbstractButton*> stepRows() const { return m_rows; }
    QStringList stepTitles() const;
    QPushButton* graduationButton(const QString& text) const;

private:
    // What the card shows; it is made again only when this changes.
    struct CardLook {
        QString kind;   // "checklist" or "graduation"
        SetupSteps steps{};
        bool folded = false;
        bool operator==(const CardLook&) const = default;
    };

    void follow();
    void showCard(const CardLook& look);
    QWidget* checklistCard(const SetupSteps& steps, bool folded);
    QWidget* graduationCard();
    void retire();
    QCoro::Task<void> tellUsAboutYourPlace();
    QCoro::Task<void> graduate(std::optional<ScheduledRecurrence> recurrence);

    ProviderContainer& m_container;
    FsNav m_nav;
    PlaceSavedAction m_afterPlace;
    bool m_checklistShown = false;
    bool m_retiring = false;
    QString m_shown = QStringLiteral("hidden");
    QVBoxLayout* m_column;
    QAbstractButton* m_header = nullptr;
    QLabel* m_count = nullptr;
    QList<QAbstractButton*> m_rows;
    QList<QPushButton*> m_choices;
    std::unique_ptr<KeyedLooks<QWidget, CardLook>> m_card;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
