#pragma once

// The site's records of one day, today by default: every filed record and open draft of that
// day, newest first, narrowed by a typed form or verifier name and by the forms' category.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class FsEmptyGuide;
class PosChip;

inline const QString kUncategorisedFilter = QStringLiteral("__uncategorised__");

// The records that pass the category filter (none, a category id or the uncategorised marker)
// and the query (trimmed, any case, in the form name or the verifier), in their given order.
QList<FormEntry> filterDayEntries(const QList<FormEntry>& records, const std::optional<QString>& categoryFilter,
                                  const QHash<QString, QString>& categoryIdByFormId, const QSet<QString>& knownCategoryIds,
                                  const QString& query);

// "Today, 7 Apr" on today, else "Sun 6 Apr 2025".
QString dayNavLabel(const QDate& day, const QDate& today);

class EntriesScreen : public QWidget {
    Q_OBJECT
public:
    EntriesScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, FsNav nav,
                  QWidget* parent = nullptr);
    ~EntriesScreen() override;

    QDate shownDay() const { return m_day; }
    void setDay(const QDate& day);
    // Pushes what waits to sync, then reads the day again.
    void refresh();

    AppBarFrame* appBar() const { return m_bar; }
    QToolButton* previousDayButton() const { return m_previous; }
    QToolButton* nextDayButton() const { return m_next; }
    QPushButton* dayLabelButton() const { return m_label; }
    QPushButton* todayButton() const { return m_today; }
    QLineEdit* searchField() const { return m_search; }
    QList<PosChip*> chips() const { return m_chips->chips(); }
    QStringList chipTexts() const;
    // "loading", "error", "guide", "list", "noRecords", "noMatch".
    QString shownBody() const { return m_body; }
    QString messageText() const;
    FsEmptyGuide* guide() const;
    QList<ReportTile*> tiles() const;
    bool loading() const { return m_loading; }

private:
    void setupDayBar(QVBoxLayout* column);
    void setupPages();
    void setupWatches();
    void load();
    QCoro::Task<void> run(int generation, bool drainFirst);
    void showDay();
    void setupItems(QVBoxLayout* lines);
    void showList();
    QCoro::Task<void> pickDay();

    ProviderContainer& m_container;
    FsNav m_nav;
    QDate m_day;
    QString m_query;
    std::optional<QString> m_filter;
    int m_generation = 0;
    bool m_loading = false;
    bool m_loaded = false;
    QString m_error;
    QList<FormEntry> m_records;
    QList<FoodSafetyForm> m_forms;
    QList<FormCategory> m_categories;
    QString m_body;

    AppBarFrame* m_bar;
    QToolButton* m_previous;
    QPushButton* m_label;
    QPushButton* m_today;
    QToolButton* m_next;
    QScrollArea* m_area;
    QStackedWidget* m_pages;
    QWidget* m_spinner;
    QLabel* m_errorLabel;
    QLineEdit* m_search;
    QAction* m_clear = nullptr;
    QScrollArea* m_chipArea;
    QWidget* m_chipRow;
    std::unique_ptr<CategoryChips> m_chips;
    QVBoxLayout* m_items;
    FsEmptyGuide* m_guide = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_tileBox = nullptr;
    std::unique_ptr<KeyedLooks<ReportTile, ReportTileLook>> m_tiles;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
