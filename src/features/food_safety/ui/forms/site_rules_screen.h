#pragma once

// Route "site-rules": the site's standing instructions to the AI form builder, edited in place
// and saved by themselves half a second after the last keystroke, one save at a time, each only
// over the version last read. The status line says whether a save is pending, never happened,
// failed, met a change made elsewhere, or which version was saved when.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider_container.h"
#include "common_widgets/shell_links.h"
#include "features/food_safety/model/site_rules.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QStackedLayout;

namespace brelvo {

class AppBarFrame;
class ProgressSpinner;

class SiteRulesScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr Clock::Duration debounce = std::chrono::milliseconds(500);

    SiteRulesScreen(ProviderContainer& container, ShellLinks links, Clock& clock, QWidget* parent = nullptr);
    ~SiteRulesScreen() override;

    QPlainTextEdit* editor() const { return m_editor; }
    QLabel* statusLabel() const { return m_status; }
    // The failure shown instead of the editor, none while the editor shows.
    std::optional<QString> failureShown() const { return m_error; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }

private:
    QCoro::Task<void> load();
    void textChanged();
    void saveDue();
    QCoro::Task<void> save();
    void showState();
    QString statusText() const;

    ProviderContainer& m_container;
    Clock& m_clock;
    AppBarFrame* m_bar;
    QStackedLayout* m_pages;
    QLabel* m_failure;
    QPlainTextEdit* m_editor;
    ProgressSpinner* m_statusSpinner;
    QLabel* m_status;

    std::optional<SiteRules> m_rules;   // as last read or stored
    bool m_loading = true;
    bool m_saving = false;
    bool m_dueWhileSaving = false;
    bool m_changedElsewhere = false;
    std::optional<QString> m_error;
    std::optional<QString> m_notSaved;
    TimerHandle m_debounce;
    TaskScope m_tasks;   // last: the work is stopped before the widgets go
};

}  // namespace brelvo
