/*
 * Lists the loaded site's product filters and lets the user add, edit, reorder or delete them. A
 * tap or the add icon leads through editFilter() to handleEditFilter(), which puts the starting
 * filter into filterEditProvider, opens a FilterDialog and applies the outcome once it closes. The
 * dialog writes nothing to the site: its ticks go into the provider, the typed name stays in its
 * field and a delete is left as a flag. The provider has to be set before the dialog is built,
 * because the constructor reads the name from it.
 */
#include "features/settings/ui/filters/filters_page.h"

#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/async_data_alerts.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/setup_dialog_frame.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "exceptions/app_exception.h"
#include "common_widgets/display_order_list.h"
#include "features/settings/services/site_service.h"
#include "features/settings/ui/settings_page_parts.h"
#include "features/settings/ui/site_list_rows.h"
#include "utils/error_handlers.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brelvo {

namespace {

QLabel* filterText(const QString& text, TextRole role, TextTone tone) { return settingsText(text, role, tone); }

}  // namespace

// Sorts of 0, 4 and none give 5. An empty list gives 0, since the search starts at -1.
qint64 nextFilterSort(const QList<SiteFilter>& filters)
{
    qint64 highest = -1;
    for (const SiteFilter& filter : filters)
        highest = std::max(highest, filter.sort.value_or(-1));
    return highest + 1;
}

// The order of the checks matters. A new filter has an empty previousName, so the empty test must
// come before the "unchanged" test or a nameless new filter would pass. The unchanged test must
// come before the search, or an edited filter would clash with its own stored name. The comparison
// is exact, so "Drinks" and "drinks" are two names.
std::optional<QString> filterNameProblem(const QList<SiteFilter>& filters, const QString& name,
                                         const QString& previousName)
{
    if (name.isEmpty())
        return QStringLiteral("Name cannot be empty");
    if (name == previousName)
        return std::nullopt;
    if (std::any_of(filters.begin(), filters.end(), [&](const SiteFilter& filter) { return filter.name == name; }))
        return QStringLiteral("Filter name already exists: ") + name;
    return std::nullopt;
}

// Names follow the order of the filter's ids, not that of the site's categories. With ids b, x, a,
// where x no longer exists, the text reads "Beer, (removed category), Ale" for categories named
// Beer and Ale.
QString filterCategoriesText(const Site& site, const SiteFilter& filter)
{
    if (filter.categories.isEmpty())
        return QStringLiteral("(click to add categories}");
    QStringList names;
    for (const QString& id : filter.categories) {
        const auto found = std::find_if(site.categories.begin(), site.categories.end(),
                                        [&](const Category& category) { return category.id == id; });
        // A category removed since keeps its place in the filter; it shows as such.
        names.append(found == site.categories.end() ? QStringLiteral("(removed category)") : found->name);
    }
    return names.join(QStringLiteral(", "));
}

// An empty name in filterEditProvider means a new filter: it picks the title and leaves out the
// Delete button. One check box is made for each category the site had when the dialog was opened.
FilterDialog::FilterDialog(ProviderContainer& container, const Site& site, QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "FilterDialog"); })
{
    setObjectName(QStringLiteral("filter-dialog"));
    // Taken as a copy, because each tick replaces the provider's value while the dialog is open.
    const SiteFilter editing = container.read(filterEditProvider);
    const SetupDialogFrame frame =
        buildSetupDialogFrame(this, editing.name.isEmpty() ? QStringLiteral("Add Filter") : QStringLiteral("Edit Filter"), 400);
    frame.content->addWidget(setupFieldLabel(QStringLiteral("Filter name")));
    m_name = new QLineEdit(editing.name);
    m_name->setObjectName(QStringLiteral("filter-name"));
    m_name->setPlaceholderText(QStringLiteral("Filter name"));
    frame.content->addWidget(m_name);
    m_nameError = filterText({}, TextRole::bodySmall, TextTone::danger);
    m_nameError->setObjectName(QStringLiteral("filter-name-error"));
    m_nameError->hide();
    frame.content->addWidget(m_nameError);
    frame.content->addSpacing(8);
    frame.content->addWidget(filterText(QStringLiteral("Categories to show"), TextRole::titleMedium, TextTone::ink));
    for (const Category& category : site.categories) {
        auto* box = new QCheckBox(category.name);
        // The object name carries the category id. showTicks() cuts the id back out and
        // categoryBox() searches by it, so the prefix must stay the same in all three places.
        box->setObjectName(QStringLiteral("filter-category-") + category.id);
        box->setMinimumHeight(48);
        const QString id = category.id;
        // The clicked signal comes from the user only, not from setChecked(). With toggled, the
        // updates made by showTicks() would write back into the provider.
        connect(box, &QCheckBox::clicked, this, [this, id](bool on) {
            SiteFilter changed = m_container.read(filterEditProvider);
            changed.name = m_name->text();   // a name typed before the tick stays
            // A ticked category goes to the end, so the stored order is the order of ticking:
            // unticking and reticking A in [A, B] gives [B, A].
            if (on)
                changed.categories.append(id);
            else
                changed.categories.removeAll(id);
            m_container.read(filterEditProvider.notifier()).set(changed);
        });
        m_boxes.append(box);
        frame.content->addWidget(box);
    }

    auto* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("filter-cancel"), SetupButtonLook::text);
    auto* saveButton = setupDialogButton(QStringLiteral("Save"), QStringLiteral("filter-save"), SetupButtonLook::filled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &FilterDialog::save);
    if (!editing.name.isEmpty()) {
        QToolButton* remove =
            settingsIconButton(PosIcon::trash, TextTone::danger, QStringLiteral("Delete"), QStringLiteral("filter-delete"));
        const QString name = editing.name;
        connect(remove, &QToolButton::clicked, this, [this, name] {
            m_tasks.start([this, name](CancellationToken alive) -> QCoro::Task<void> {
                QCoro::Task<std::optional<bool>> asking =
                    showAlertDialog(this, QStringLiteral("Delete Filter \"%1\"?").arg(name), QStringLiteral("Are you sure?"),
                                    QStringLiteral("Cancel"), QStringLiteral("Delete"));
                const std::optional<bool> answer = co_await std::move(asking);
                // The token is tested before any member is touched, since the dialog may be gone
                // after the wait. An alert closed without a choice gives no value, which also
                // differs from true and so counts as no.
                if (!alive || answer != true)
                    co_return;
                // The flag is set before reject() ends the dialog, because the page reads it once
                // the wait is over. The dialog's result is then the same as for Cancel, and only
                // this flag tells the two apart.
                m_deleteAsked = true;
                reject();
            });
        });
        frame.actions->insertWidget(0, remove);
    }
    frame.actions->addWidget(cancel);
    frame.actions->addWidget(saveButton);
    // Comes after the boxes are made, since showTicks() walks m_boxes. From here the ticks follow
    // the provider's value.
    m_consumer.watch(filterEditProvider, [this](const SiteFilter&) { showTicks(); });
}

void FilterDialog::showTicks()
{
    const SiteFilter& editing = m_container.read(filterEditProvider);
    // Cutting the prefix off "filter-category-ab12" leaves "ab12". Ids in the filter that have no
    // box are left untouched and stay in the filter when it is saved.
    for (QCheckBox* box : std::as_const(m_boxes))
        box->setChecked(editing.categories.contains(box->objectName().mid(QStringLiteral("filter-category-").size())));
}

// Null when the site had no such category.
QCheckBox* FilterDialog::categoryBox(const QString& id) const
{
    return findChild<QCheckBox*>(QStringLiteral("filter-category-") + id);
}

// isHidden() looks at the label's own flag, so the answer holds even when the dialog itself is not
// on screen; isVisible() would be false then.
QString FilterDialog::nameError() const
{
    return m_nameError->isHidden() ? QString() : m_nameError->text();
}

// Only an empty name keeps the dialog open. A clash with another filter is found by
// handleEditFilter() after the dialog has closed. A filled name also clears an earlier error.
void FilterDialog::save()
{
    const bool empty = m_name->text().isEmpty();
    m_nameError->setText(empty ? QStringLiteral("Can't be empty") : QString());
    m_nameError->setVisible(empty);
    if (!empty)
        accept();
}

// The add icon and a tapped row share editFilter(); the icon passes no filter, which means a new
// one.
FiltersPage::FiltersPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "FiltersPage"); })
{
    setObjectName(QStringLiteral("FiltersPage"));
    QVBoxLayout* stack = buildSettingsListPage(this, leading ? leading(this) : nullptr, QStringLiteral("Product Filters"),
                                               QStringLiteral("filters"));
    stack->setSpacing(8);
    auto* controls = new QHBoxLayout;
    controls->addWidget(filterText(QStringLiteral("Create filtered product pages for the main POS screen"), TextRole::bodyLarge,
                                TextTone::ink),
                        1);
    QToolButton* addIcon = settingsIconButton(PosIcon::add, TextTone::accent, QStringLiteral("Add new page filter"),
                                              QStringLiteral("filters-add-icon"));
    connect(addIcon, &QToolButton::clicked, this, [this] { editFilter(std::nullopt); });
    controls->addWidget(addIcon);
    stack->addLayout(controls);
    // Made before the list, which takes it as an argument; redraw() shows it only when there are
    // no rows.
    m_emptySpace = new QWidget;
    m_emptySpace->setFixedHeight(48);
    m_list = addSiteListRows<SiteFilter>(stack, this, m_container, m_tasks, QStringLiteral("filters"),
                                         &SiteService::updateFiltersSort, &Site::filters, &SiteFilter::name,
                                         [this](const std::optional<SiteFilter>& filter) { editFilter(filter); }, m_emptySpace);
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>&) { m_redrawSoon.ask(); });
    // This second watch serves only to tell the user about errors of the site stream; the rows are
    // drawn from currentSiteProvider.
    m_consumer.watch(currentSiteStreamProvider, [this](const AsyncValue<std::optional<Site>>& value) {
        AsyncDataAlerts::showAlertDialogOnError(value, this, m_tasks);
    });
}

FiltersPage::~FiltersPage() = default;

// Rebuilds all rows from the site as it is now. Without a loaded site the list becomes empty
// instead of keeping old rows. m_shown gets one name per row, in the same order.
void FiltersPage::redraw()
{
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    QList<DisplayOrderRow> rows;
    m_shown.clear();
    if (site) {
        for (const SiteFilter& filter : site->filters) {
            // Names are unique, so a row is known by its filter's name.
            rows.append(DisplayOrderRow{.id = filter.name,
                                        .title = filter.name,
                                        .tappable = true,
                                        .subtitle = filterCategoriesText(*site, filter),
                                        .icon = PosIcon::tab});
            m_shown.append(filter.name);
        }
    }
    m_list->setRows(rows);
    m_emptySpace->setVisible(rows.isEmpty());
}

void FiltersPage::editFilter(const std::optional<SiteFilter>& filter)
{
    m_tasks.start(handleEditFilter(filter));
}

// The filter is taken by value, because the caller's reference may end while this coroutine waits
// for the dialog.
QCoro::Task<void> FiltersPage::handleEditFilter(std::optional<SiteFilter> filter)
{
    const CancellationToken alive = m_tasks.token();
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    if (!site)
        co_return;
    // A new filter starts with an empty name and sort 0; that sort is only a placeholder and is
    // replaced below before saving.
    const SiteFilter starting = filter.value_or(SiteFilter{.sort = 0});
    m_container.read(filterEditProvider.notifier()).set(starting);
    // Names the stored filter even after a rename. When it is empty, the rest of this method
    // treats the edit as an addition.
    const QString previousName = starting.name;
    // The dialog belongs to the window, which can delete it during the wait. The QPointer then
    // turns null, the name reads as empty and no delete is assumed.
    QPointer<FilterDialog> dialog = new FilterDialog(m_container, *site, window());
    const int answer = co_await awaitDialog(dialog, alive);
    // Both answers are read out before deleteLater(), as they live in the dialog.
    const QString typed = dialog ? dialog->nameField()->text() : QString();
    const bool deleteAsked = dialog && dialog->deleteAsked();
    if (dialog)
        dialog->deleteLater();
    SiteService& sites = m_container.read(siteServiceProvider);
    // Tested before the result, because a confirmed delete closes the dialog as rejected and would
    // otherwise be taken for Cancel.
    if (deleteAsked) {
        m_tasks.start(sites.removeFilter(previousName));
        co_return;
    }
    if (answer != QDialog::Accepted)
        co_return;
    if (!alive)
        throw AppException(QStringLiteral("Context not mounted"));
    // The site is read again, as its filters may have changed while the dialog was open; sort and
    // name check should use the newest list. If no site is loaded now, the one from before the
    // dialog serves.
    const std::optional<Site> current = loadedSite(m_container.read(currentSiteProvider));
    const QList<SiteFilter> filters = current ? current->filters : site->filters;
    // The provider supplies the categories. Its name is only as fresh as the last tick, so the
    // field's text replaces it.
    SiteFilter result = m_container.read(filterEditProvider);
    result.name = typed;
    // A new filter goes to the end: after sorts 0, 1 and 2 it gets 3. An edited one keeps its own
    // sort, even when it has none, so editing does not move it.
    result.sort = previousName.isEmpty() ? std::optional<qint64>(nextFilterSort(filters)) : starting.sort;
    // A refused name ends the edit here: the reason is shown and nothing is written.
    if (const std::optional<QString> problem = filterNameProblem(filters, typed, previousName)) {
        QCoro::Task<std::optional<bool>> telling =
            showAlertDialog(this, QString(), *problem, std::nullopt, QStringLiteral("OK"));
        co_await std::move(telling);
        co_return;
    }
    if (!previousName.isEmpty()) {
        // The old name is passed next to the result, since the result may already carry a new one.
        m_tasks.start(sites.updateFilter(previousName, result));
        co_return;
    }
    QCoro::Task<void> adding = sites.addFilter(result);
    co_await std::move(adding);
}

}  // namespace brelvo
