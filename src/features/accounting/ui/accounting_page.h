#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/shell_links.h"
#include "features/accounting/model/daily_summary_journal.h"
#include "features/accounting/services/journal_presentation.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class BalanceIndicator;
class JournalDayView;
class JournalTable;
class JournalView;
class StatusPill;

// The bookkeeping screen: a day, its journal with badges, a balance indicator and the lines,
// and the journal's export as the manual-journal CSV. It only reads.
class AccountingPage : public QWidget {
    Q_OBJECT
public:
    // `date`, when given, selects that day, whatever was selected before.
    AccountingPage(ProviderContainer& container, ShellLinks links, std::optional<QDateTime> date = std::nullopt,
                   QWidget* parent = nullptr);
    ~AccountingPage() override;

    AppBarFrame* appBar() const { return m_bar; }
    QPushButton* dayButton() const { return m_day; }
    QToolButton* previousDayButton() const { return m_previous; }
    QToolButton* nextDayButton() const { return m_next; }
    QToolButton* helpButton() const { return m_help; }
    QToolButton* settingsButton() const { return m_settings; }
    // The journal shown now; none while it loads or fails.
    JournalView* journalView() const;

private:
    void showDay(const QDateTime& day);
    QCoro::Task<void> chooseDay();
    QCoro::Task<void> exportJournal(DailySummaryJournal journal);
    void openHelp();

    ProviderContainer& m_container;
    ShellLinks m_links;
    AppBarFrame* m_bar;
    QToolButton* m_help;
    QToolButton* m_settings;
    QToolButton* m_previous;
    QPushButton* m_day;
    QToolButton* m_next;
    QVBoxLayout* m_area;
    JournalDayView* m_journal = nullptr;
    std::optional<QDate> m_shownDay;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

// The journal area's content: badges, the balance indicator, the lines and the export row.
class JournalView : public QWidget {
    Q_OBJECT
public:
    JournalView(ProviderContainer& container, std::function<void(const DailySummaryJournal&)> onExport,
                QWidget* parent = nullptr);

    void setData(const std::optional<DailySummaryJournal>& journal);

    QStringList badgeTexts() const;
    QString balanceText() const;
    bool balanced() const;
    QPushButton* exportButton() const { return m_export; }
    QString exportNote() const;
    // Each row of the lines table as its cells; the totals row last. Empty without lines.
    QList<QStringList> rows() const;
    QWidget* balanceIndicator() const;

private:
    void fitLines();

    ProviderContainer& m_container;
    std::function<void(const DailySummaryJournal&)> m_onExport;
    std::optional<DailySummaryJournal> m_journal;
    bool m_filled = false;
    bool m_changedSinceExport = false;
    QLabel* m_noSite;
    QWidget* m_body;
    QWidget* m_badges;
    std::unique_ptr<KeyedLooks<StatusPill, JournalBadge>> m_badgePills;
    BalanceIndicator* m_balance;
    JournalTable* m_table;
    QScrollArea* m_lines = nullptr;
    QLabel* m_noLines;
    QPushButton* m_export;
    QLabel* m_note;
    QList<QStringList> m_rows;
};

}  // namespace brelvo
