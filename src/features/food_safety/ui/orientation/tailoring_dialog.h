#pragma once

// Right after a new site described its place: the assistant's suggestions of starter forms to
// add and forms to hide, as a tick list; only what stays ticked is applied.

#include "base/async/cancellation_token.h"
#include "features/food_safety/services/starter_set_tailoring_service.h"

#include <QDialog>
#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class ProviderContainer;

// "Looking at your forms…" with a small spinner while the suggestions are worked out; no buttons,
// and a press outside does not close it.
class ThinkingDialog : public QDialog {
    Q_OBJECT
public:
    explicit ThinkingDialog(QWidget* parent);
    void reject() override {}
};

// The tick list: adds ticked and hides unticked at first. "Apply" closes with the ticked ones in
// the proposal's order, "Leave as is" with none; a press outside closes it with no answer.
class TailoringDialog : public QDialog {
    Q_OBJECT
public:
    TailoringDialog(TailoringProposal proposal, QWidget* parent);

    QList<QCheckBox*> ticks() const { return m_ticks; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* leaveButton() const { return m_leave; }
    QList<TailoringSuggestion> ticked() const;
    // What it closed with: the ticked suggestions (maybe none), or no answer.
    const std::optional<QList<TailoringSuggestion>>& answer() const { return m_answer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupSuggestions(QVBoxLayout* column);
    void setupActions(QVBoxLayout* column);

    TailoringProposal m_proposal;
    QList<QCheckBox*> m_ticks;
    QPushButton* m_apply;
    QPushButton* m_leave;
    std::optional<QList<TailoringSuggestion>> m_answer;
};

// "Forms updated: 1 added, 1 hidden.", "Nothing changed."
QString tailoringOutcome(int added, int hidden);

// Asks for suggestions with the thinking dialog up, shows the tick list and applies what stays
// ticked; speaks through snack bars over `context`'s window. A proposal that cannot be made ends
// it without a word.
QCoro::Task<void> runStarterSetTailoring(QWidget* context, ProviderContainer& container, CancellationToken alive);

}  // namespace brelvo
