#pragma once

// Adds a shift to the week or changes one: the day, other weekdays to repeat a new one on, the
// person or nobody, the times, a role, a break and a note; deleting an existing one. It writes
// nothing: it closes with an outcome that the roster screen applies.

#include "base/async/task_scope.h"
#include "features/roster/model/shift_edit.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace brelvo {

class FlowLayout;
class PosChip;
struct SetupDialogFrame;

class ShiftEditDialog : public QDialog {
    Q_OBJECT
public:
    ShiftEditDialog(ShiftEditState state, QWidget* parent);

    const ShiftEditState& state() const { return m_state; }
    // Set once Save or a confirmed delete closed the dialog.
    const std::optional<ShiftDialogOutcome>& outcome() const { return m_outcome; }

    QComboBox* dayBox() const { return m_day; }
    QComboBox* whoBox() const { return m_who; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* endButton() const { return m_end; }
    QLineEdit* roleField() const { return m_typedRole; }
    QToolButton* useRoleButton() const { return m_useRole; }
    QLineEdit* breakField() const { return m_break; }
    QLineEdit* noteField() const { return m_note; }
    QPushButton* saveButton() const { return m_save; }
    QToolButton* deleteButton() const { return m_delete; }
    // The "Same again on" chip of a day; null when editing.
    PosChip* repeatChip(int dayIndex) const;
    QList<PosChip*> roleChips() const;
    QString errorText() const;
    QString warningText() const;
    bool showsNextDay() const;

    // What a picked time does: stored as HH:MM, and the error line cleared.
    void setTime(bool end, const QTime& time);
    void submit();

private:
    void setupDay(QVBoxLayout* column, QWidget* body);
    void setupRepeat(QVBoxLayout* column, QWidget* body);
    void setupWho(QVBoxLayout* column, QWidget* body);
    void setupTimes(QVBoxLayout* column, QWidget* body);
    void setupRoles(QVBoxLayout* column, QWidget* body);
    void setupExtras(QVBoxLayout* column, QWidget* body);
    void setupActions(const SetupDialogFrame& frame);
    QCoro::Task<void> pick(bool end);
    QCoro::Task<void> confirmDelete();
    void refresh();
    void rebuildRoleChips();

    ShiftEditState m_state;
    std::optional<ShiftDialogOutcome> m_outcome;
    std::optional<QString> m_error;
    QFrame* m_card = nullptr;
    QComboBox* m_day = nullptr;
    QList<PosChip*> m_repeat;
    QComboBox* m_who = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_end = nullptr;
    QLabel* m_nextDay = nullptr;
    QWidget* m_warningRow = nullptr;
    QLabel* m_warning = nullptr;
    QWidget* m_roleChipsBox = nullptr;
    FlowLayout* m_roleChips = nullptr;
    QLineEdit* m_typedRole = nullptr;
    QToolButton* m_useRole = nullptr;
    QLineEdit* m_break = nullptr;
    QLineEdit* m_note = nullptr;
    QLabel* m_errorLine = nullptr;
    QToolButton* m_delete = nullptr;
    QPushButton* m_save = nullptr;
    TaskScope m_tasks;   // last: goes first
};

// Opens the dialog over `context`'s window; none when it was cancelled or dismissed.
QCoro::Task<std::optional<ShiftDialogOutcome>> showShiftEditDialog(QWidget* context, QStringList roleSuggestions,
                                                                   QList<Staff> staff, QList<QDate> days,
                                                                   std::optional<Shift> existing = std::nullopt,
                                                                   ShiftEditStart start = {});

}  // namespace brelvo
