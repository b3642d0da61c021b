/*
 * Declares the page, its card for one programme and the dialog that asks for a count. The page
 * keeps its cards by programme id and passes them new values; a card opens the dialog and reads
 * its result after it closes. The accessors hand out plain pointers to widgets owned by their Qt
 * parents, so callers must not delete them.
 */
#pragma once

// A customer's stamp cards, one per active programme: in or out of it, the count at a glance,
// the count set by hand (an override on the stamp ledger) and the card's own history.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/customers/model/loyalty.h"

#include <QDialog>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class ActivityRow;
class AppBarFrame;
template <typename Widget>
class KeyedWidgets;
class LoyaltyProgressIndicator;
class PosSwitch;

// What the set-stamps dialog gives back: none when "Save" found no whole number.
struct SetStampsResult {
    QString note;
    int stamps = 0;
};
std::optional<SetStampsResult> setStampsResultOf(const QString& stampsText, const QString& noteText);

// Only asks for values and writes nothing; the card that opened it does the writing.
class SetStampsDialog : public QDialog {
    Q_OBJECT
public:
    SetStampsDialog(const QString& programName, int stamps, QWidget* parent);
    QLineEdit* stampsField() const { return m_stamps; }
    QLineEdit* noteField() const { return m_note; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    // Hides QDialog's own result(), which returns the exit code. None until Save has read a whole
    // number, and none again after a cancel.
    const std::optional<SetStampsResult>& result() const { return m_result; }

    void reject() override;

private:
    QLineEdit* m_stamps;
    QLineEdit* m_note;
    QPushButton* m_save;
    QPushButton* m_cancel;
    std::optional<SetStampsResult> m_result;
};

// One programme's card of the customer.
class ProgramAdjustCard : public QFrame {
    Q_OBJECT
public:
    ProgramAdjustCard(ProviderContainer& container, QString customerId, LoyaltyProgram program,
                      LoyaltyEnrollment enrollment, QWidget* parent = nullptr);
    ~ProgramAdjustCard() override;

    const LoyaltyProgram& program() const { return m_program; }
    const LoyaltyEnrollment& enrollment() const { return m_enrollment; }
    // Replaces both copies and redraws; a write in progress keeps the card busy.
    void setValues(LoyaltyProgram program, LoyaltyEnrollment enrollment);

    PosSwitch* enrolledSwitch() const { return m_switch; }
    QToolButton* overrideButton() const { return m_override; }
    QLabel* statusLabel() const { return m_status; }
    // Replaced at each redraw, so ask again instead of keeping the pointer.
    LoyaltyProgressIndicator* progress() const { return m_progress; }
    QPushButton* historyToggle() const { return m_historyToggle; }
    QWidget* history() const { return m_history; }
    bool isBusy() const { return m_busy; }

    // Does nothing but restore the switch while another write runs.
    QCoro::Task<void> toggleEnrolled(bool value);
    QCoro::Task<void> overrideStamps();
    void toggleHistory();

private:
    void showValues();
    void setBusy(bool busy);
    void refresh();
    void showHistory();

    // Held by reference, so the container must outlive the card.
    ProviderContainer& m_container;
    QString m_customerId;
    LoyaltyProgram m_program;
    // The enrollment last handed in or successfully written; a failed switch goes back to it.
    LoyaltyEnrollment m_enrollment;
    // True from the start of a write to its end; both coroutines test it before they write.
    bool m_busy = false;
    bool m_historyOpen = false;
    QLabel* m_name;
    QLabel* m_status;
    PosSwitch* m_switch;
    QToolButton* m_override;
    QVBoxLayout* m_progressSlot;
    // Null until the constructor's first redraw.
    LoyaltyProgressIndicator* m_progress = nullptr;
    QPushButton* m_historyToggle;
    QWidget* m_history;
    QVBoxLayout* m_historyRows;
    QWidget* m_historyLoading = nullptr;
    QLabel* m_historyFailure = nullptr;
    QLabel* m_noHistory = nullptr;
    std::unique_ptr<KeyedWidgets<ActivityRow>> m_historyEntries;  // by entry id
    // Holds the ledger watch while the history is open and is cleared when it closes.
    ProviderConsumer m_historyConsumer;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

class CustomerAdjustLoyaltyScreen : public QWidget {
    Q_OBJECT
public:
    CustomerAdjustLoyaltyScreen(ProviderContainer& container, QString customerId,
                                std::function<QWidget*(QWidget*)> leading = {}, QWidget* parent = nullptr);
    ~CustomerAdjustLoyaltyScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    // "loading", "error", "none" or "cards".
    QString shownBody() const;
    QLabel* message() const { return m_message; }
    QList<ProgramAdjustCard*> cards() const;

private:
    // Hides QWidget::show() within this class: here it redraws the page from the providers.
    void show();

    ProviderContainer& m_container;
    QString m_customerId;
    AppBarFrame* m_bar;
    QStackedWidget* m_bodies;
    QWidget* m_spinner;
    QWidget* m_messagePage;
    QLabel* m_message;
    QWidget* m_cardsPage;
    // Keyed by programme id, so a reload keeps the cards that remain.
    std::unique_ptr<KeyedWidgets<ProgramAdjustCard>> m_cards;
    ProviderConsumer m_consumer;
};

}  // namespace brelvo
