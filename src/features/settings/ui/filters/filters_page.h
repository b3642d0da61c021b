#pragma once

// "Product Filters": the till's extra product pages, each a named list of categories; a tap
// edits one (name, categories, delete), a drag moves it, and "Add new" adds one. Every change is
// a site-service write.

#include "base/async/task_scope.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/soon_call.h"
#include "features/settings/model/site.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace brelvo {

class DisplayOrderList;

// The sort of a new filter: one past the highest, a filter without one counting as -1.
qint64 nextFilterSort(const QList<SiteFilter>& filters);
// Why a filter may not be saved under `name` (it was `previousName`), or none.
std::optional<QString> filterNameProblem(const QList<SiteFilter>& filters, const QString& name,
                                         const QString& previousName);
// The names of the filter's categories joined by ", ", or "(click to add categories}".
QString filterCategoriesText(const Site& site, const SiteFilter& filter);

// The filter being edited. It outlives the page: it keeps the last one until the next edit.
class FilterEditState : public Notifier<SiteFilter> {
public:
    void set(SiteFilter filter) { setState(std::move(filter)); }

protected:
    SiteFilter build(Ref&) override { return SiteFilter{.sort = 0}; }
};
inline const NotifierProvider<FilterEditState> filterEditProvider;

class FilterDialog : public QDialog {
    Q_OBJECT
public:
    FilterDialog(ProviderContainer& container, const Site& site, QWidget* parent);

    QLineEdit* nameField() const { return m_name; }
    QCheckBox* categoryBox(const QString& id) const;
    QString nameError() const;
    bool deleteAsked() const { return m_deleteAsked; }
    void save();

private:
    void showTicks();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    QLineEdit* m_name;
    QLabel* m_nameError;
    QList<QCheckBox*> m_boxes;
    bool m_deleteAsked = false;
    TaskScope m_tasks;   // last: goes first
};

class FiltersPage : public QWidget {
    Q_OBJECT
public:
    explicit FiltersPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                         QWidget* parent = nullptr);
    ~FiltersPage() override;

    DisplayOrderList* list() const { return m_list; }
    QStringList shownNames() const { return m_shown; }
    // Opens the dialog for that filter (none: a new one) and applies its outcome.
    void editFilter(const std::optional<SiteFilter>& filter);

private:
    void redraw();
    QCoro::Task<void> handleEditFilter(std::optional<SiteFilter> filter);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    DisplayOrderList* m_list;
    QWidget* m_emptySpace;
    QStringList m_shown;
    SoonCall m_redrawSoon{this, [this] { redraw(); }};
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
