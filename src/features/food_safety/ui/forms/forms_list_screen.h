#pragma once

// The hub of the food-safety forms: what is due today, the site's forms by category with a
// search, each to fill, edit, export or delete, the newest records, and the managers' menu. On
// its first showing it gives a new site its starter forms.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_due_today.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/services/forms_list_view.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class DueTodaySection;
class FloatingActionButton;
class PosChip;

// "Today 09:05", "Yesterday 09:05", else "5/3/2025".
QString formatReportDate(const QDateTime& time, const QDateTime& now);
// The form's name without anything but ASCII letters, digits, "_" and spaces, trimmed, "_", the
// range's first day and the extension.
QString exportFileName(const QString& formName, const QDate& start, const QString& extension);
// Whether the delete dialog's typed text confirms.
bool confirmsDelete(const QString& typed);

// One form of the hub's list.
class FormCard : public QFrame {
public:
    enum class Action { edit, discardDraft, remove, exportCsv, exportPdf };

    FormCard(const FoodSafetyForm& form, const std::optional<FormCategory>& category, bool hasDraft,
             std::optional<DraftInProgress> inProgress, const QDateTime& now, FsNav nav,
             std::function<void(FormCard*, Action)> onAction, QWidget* parent = nullptr);
    const FoodSafetyForm& form() const { return m_form; }
    void setForm(const FoodSafetyForm& form) { m_form = form; }
    bool hasDraft() const { return m_hasDraft; }
    QPushButton* fillButton() const { return m_fill; }
    QToolButton* optionsButton() const { return m_options; }
    QMenu* optionsMenu() const { return m_menu; }
    // The draft chip's text ("Draft", "In progress"), none without a draft.
    QString draftChipText() const;
    QString draftChipTip() const;

private:
    QVBoxLayout* setupWords(const FoodSafetyForm& form, const std::optional<DraftInProgress>& inProgress,
                            const QDateTime& now);
    void setupMenu(std::function<void(FormCard*, Action)> onAction);

    FoodSafetyForm m_form;
    bool m_hasDraft;
    QPushButton* m_fill;
    QToolButton* m_options;
    QMenu* m_menu;
    QLabel* m_chip = nullptr;
};

// What a form's card shows; a card whose look is unchanged stays as it is.
struct FormCardLook {
    QString id;
    QString name;
    std::optional<QString> description{};
    std::optional<FormCategory> category{};
    bool hasDraft = false;
    std::optional<DraftInProgress> inProgress{};
    QString inProgressNote{};

    bool operator==(const FormCardLook&) const = default;
};

class FormsListScreen : public QWidget {
    Q_OBJECT
public:
    FormsListScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, FsNav nav,
                    QWidget* parent = nullptr);
    ~FormsListScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    QToolButton* refreshButton() const { return m_refresh; }
    QToolButton* adminButton() const { return m_admin; }
    QMenu* adminMenu() const { return m_adminMenu; }
    QLineEdit* searchField() const { return m_search; }
    QList<PosChip*> chips() const { return m_chips->chips(); }
    QStringList chipTexts() const;
    DueTodaySection* dueToday() const { return m_due; }
    QString headingText() const;
    // "loading", "error", "seeding", "seedError", "list"; and in the list, "empty" when no card.
    QString shownForms() const { return m_formsBody; }
    QString formsMessage() const;
    QList<FormCard*> cards() const;
    FormCard* cardNamed(const QString& name) const;
    QList<ReportTile*> recentTiles() const;
    QString recentMessage() const;
    bool recentShown() const;
    QPushButton* retryButton() const;
    FloatingActionButton* buildWithAi() const { return m_fab; }
    bool refreshing() const { return m_refreshing; }
    bool seeding() const { return m_seeding; }

    void runAction(FormCard* card, FormCard::Action action);
    void refresh();
    void pickTemplate();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupBar(QVBoxLayout* column, std::function<QWidget*(QWidget*)> leading);
    void setupFilters(QVBoxLayout* column);
    void setupContent(QVBoxLayout* column);
    void setupWatches();
    FormsListView view() const;
    void showChips();
    void setupFormsSection(QVBoxLayout* lines);
    void setupRecentSection(QVBoxLayout* lines);
    void showForms();
    // Shows one of the forms section's bodies and hides the others.
    void showFormsBody(const QString& body, QWidget* shown, QLabel* message);
    void showRecent();
    void showRefreshing();
    QCoro::Task<void> runSeed();
    QCoro::Task<void> runRefresh();
    QCoro::Task<void> discardDraft(FoodSafetyForm form);
    QCoro::Task<void> deleteForm(FoodSafetyForm form, bool hasDraft);
    QCoro::Task<void> runExport(FoodSafetyForm form, bool pdf);
    QCoro::Task<void> chooseTemplate();

    ProviderContainer& m_container;
    FsNav m_nav;
    QString m_query;
    std::optional<QString> m_category;
    bool m_refreshing = false;
    bool m_seeding = false;
    std::exception_ptr m_seedError;

    AppBarFrame* m_bar;
    QToolButton* m_refresh;
    QWidget* m_refreshRing;
    QToolButton* m_admin;
    QMenu* m_adminMenu;
    QLineEdit* m_search;
    QAction* m_clear = nullptr;
    QWidget* m_chipRow;
    std::unique_ptr<CategoryChips> m_chips;
    QScrollArea* m_area;
    DueTodaySection* m_due;
    QLabel* m_heading;
    QVBoxLayout* m_forms;
    QString m_formsBody;
    QLabel* m_formsMessage = nullptr;
    QWidget* m_formsSpinner = nullptr;
    QFrame* m_seedingCard = nullptr;
    QLabel* m_seedingText = nullptr;
    QLabel* m_formsError = nullptr;
    QFrame* m_seedErrorCard = nullptr;
    QLabel* m_seedErrorText = nullptr;
    QPushButton* m_retry = nullptr;
    QFrame* m_emptyCard = nullptr;
    QLabel* m_emptyText = nullptr;
    QWidget* m_cardBox = nullptr;
    std::unique_ptr<KeyedLooks<FormCard, FormCardLook>> m_cards;
    QLabel* m_recentHeading;
    QWidget* m_recentSpinner = nullptr;
    QLabel* m_recentError = nullptr;
    QFrame* m_recentEmpty = nullptr;
    QWidget* m_recentBox = nullptr;
    QLabel* m_recentMessage = nullptr;
    std::unique_ptr<KeyedLooks<ReportTile, ReportTileLook>> m_recent;
    FloatingActionButton* m_fab;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
