#pragma once

// The week-wide actions along the bottom of the roster: copy last week, automatic fill, the AI
// draft, share or print, and publish. Each says how it went in one sentence.

#include "base/async/task_scope.h"
#include "features/roster/model/roster_week_view.h"
#include "features/roster/services/roster_draft.h"

#include <QDate>
#include <QWidget>

#include <QCoro/QCoroTask>

class QPushButton;

namespace brelvo {

class ProviderContainer;

struct RosterActionBarInput {
    QDate week;
    RosterWeekView view;
    bool busy = false;       // the roster controller runs an operation
    bool drafting = false;   // the AI draft runs
    bool sharing = false;    // the PDF is being prepared
};

class RosterActionBar : public QWidget {
    Q_OBJECT
public:
    RosterActionBar(ProviderContainer& container, QWidget* parent = nullptr);

    void setInput(RosterActionBarInput input);

    QPushButton* copyButton() const { return m_copy; }
    QPushButton* autofillButton() const { return m_autofill; }
    QPushButton* draftButton() const { return m_draft; }
    QPushButton* shareButton() const { return m_share; }
    QPushButton* publishButton() const { return m_publish; }

    QCoro::Task<void> copyLastWeek();
    QCoro::Task<void> autofill();
    QCoro::Task<void> draftWithAi();
    QCoro::Task<void> publish();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void say(const QString& text);

    ProviderContainer& m_container;
    RosterActionBarInput m_input;
    QPushButton* m_copy;
    QPushButton* m_autofill;
    QPushButton* m_draft;
    QPushButton* m_share;
    QPushButton* m_publish;
    TaskScope m_tasks;   // last: goes first
};

// "Drafted": the counts, the AI's reply and the reminder that all of it is a draft.
class RosterDraftedDialog;
QCoro::Task<void> showRosterDraftedDialog(QWidget* context, RosterDraftResult result);

}  // namespace brelvo
