#pragma once

#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/shell_links.h"
#include "core/audit/audit_event.h"
#include "features/notifications/services/audit_history_view.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class AuditEventRow;
class DebugLogsScreen;
class IconView;
template <typename T>
class AsyncDataView;

// The audit viewer: one day's audit events of the current site, of one action or all, each a
// row that opens to its details; the debug log opens over it.
class NotificationCenterScreen : public QWidget {
    Q_OBJECT
public:
    NotificationCenterScreen(ProviderContainer& container, ShellLinks links, QWidget* parent = nullptr);

    AppBarFrame* appBar() const { return m_bar; }
    QToolButton* debugLogsButton() const { return m_debug; }
    QComboBox* filter() const { return m_filter; }
    // The debug log page while it is shown over the viewer.
    DebugLogsScreen* debugLogs() const;
    QDateTime selectedDay() const { return m_choices.day; }
    std::optional<AuditAction> actionFilter() const { return m_choices.action; }
    // The list's rows as shown; none while the events load or failed.
    QList<AuditEventRow*> rows() const;
    // The texts of the state shown in place of rows (empty or failed), else none.
    QStringList stateTexts() const;

    // Reads every day and filter again (a pull on the list).
    void refresh();

    // The filter's entries after "All Events": every known action in declaration order.
    static QList<AuditAction> filterActions();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupBar(const ShellLinks& links);
    QWidget* setupFilters();
    void setupBody();
    void query();
    void openDebugLogs();

    ProviderContainer& m_container;
    AppBarFrame* m_bar;
    QToolButton* m_debug;
    QComboBox* m_filter;
    QStackedWidget* m_stack;
    QWidget* m_page;
    DebugLogsScreen* m_debugPage = nullptr;
    AsyncDataView<QList<AuditEvent>>* m_body;
    AuditHistoryChoices m_choices;
    std::optional<int> m_pullFrom;
    ProviderConsumer m_consumer;
    ProviderConsumer m_query;
};

// The rows of one list of events, each kept by its event's id across lists.
class AuditEventList : public QWidget {
    Q_OBJECT
public:
    explicit AuditEventList(QWidget* parent = nullptr);
    void setData(const QList<AuditEvent>& events);
    // Hears the presses and releases on the list and its rows, for the pull that refreshes.
    void setPullWatcher(QObject* watcher);
    QList<AuditEventRow*> rows() const;
    QScrollArea* scrollArea() const { return m_scroll; }
    QStringList stateTexts() const;

private:
    QScrollArea* m_scroll;
    QWidget* m_empty;
    QList<QLabel*> m_emptyLines;
    QVBoxLayout* m_rowsLayout;
    KeyedWidgets<AuditEventRow> m_rows;
    QObject* m_pullWatcher = nullptr;
};

// One event: time, icon, title, details and actor on one line where there is room (620 and
// wider), else title and time over the details; a tap opens the pairs below.
class AuditEventRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 620;

    explicit AuditEventRow(QWidget* parent = nullptr);
    ~AuditEventRow() override;
    void setEvent(const AuditEvent& event);
    const AuditEvent& auditEvent() const { return m_event; }

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool isWide() const;
    // What the row shows: time, title, details and actor as written (not cut).
    QString timeText() const;
    QString titleText() const;
    QString detailsText() const;
    // "Who: Ana", ..., "Metadata:", "reason: mistake", while expanded; else empty.
    QStringList expandedTexts() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Lines;
    void setupLines();
    void fillLines();
    void fillPairs();
    void showExpanded();
    void placeLine();

    AuditEvent m_event;
    bool m_filled = false;
    bool m_expanded = false;
    double m_pressY = 0;
    QWidget* m_wide;
    QWidget* m_narrow;
    QWidget* m_section;
    QVBoxLayout* m_sectionLayout;
    QWidget* m_pairs = nullptr;
    IconView* m_wideArrow = nullptr;
    IconView* m_narrowArrow = nullptr;
    std::unique_ptr<Lines> m_lines;
    QStringList m_expandedTexts;
};

}  // namespace brelvo
