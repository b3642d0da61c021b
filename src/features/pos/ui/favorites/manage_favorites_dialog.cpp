/*
 * Edits a copy of the stored favourites and shows it against the products as they load. The copy
 * is taken once in the constructor; moves, removals and undos change it and then call redraw,
 * which picks the page and derives the shown ids and the rows again. Save writes the copy through
 * the repository, and on success has the favourites read again and closes the dialog; Cancel
 * leaves the stored list as it was.
 */
#include "features/pos/ui/favorites/manage_favorites_dialog.h"

#include "base/clock_provider.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/site_categories.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/theme/text_role.h"
#include "features/pos/data/favorite_products_repository.h"
#include "features/pos/services/favorite_products_service.h"
#include "features/pos/ui/favorites/favorite_rows.h"
#include "features/products/data/products_cached_repository.h"
#include "utils/logging_providers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brelvo {

ManageFavoritesDialog::~ManageFavoritesDialog() = default;

ManageFavoritesDialog::ManageFavoritesDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_consumer(container),
      m_rows(std::make_unique<FavoriteRowsModel>()),
      m_tasks([&container](std::exception_ptr error) { container.read(errorLoggerProvider).logError(error); })
{
    setObjectName(QStringLiteral("manage-favorites-dialog"));
    setWindowTitle(QStringLiteral("Manage Favorites"));
    const AsyncValue<QStringList>& current = container.read(favoriteProductsServiceProvider);
    m_favoriteIds = FavoritesWorkingList(current.valueOrNull() ? *current.valueOrNull() : QStringList());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 12);
    column->setSpacing(12);
    setupTitle(column);
    setupBody(column);
    setupActions(column);
    // Last, because its callbacks redraw, and redraw needs the working copy, the count, the pages
    // and the rows.
    watchCatalogue();
}

// The title with the count of favorites.
void ManageFavoritesDialog::setupTitle(QVBoxLayout* column)
{
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(favoriteStarBeside(24));
    auto* heading = new QLabel(QStringLiteral("Manage Favorites"));
    setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
    title->addWidget(heading);
    title->addStretch();
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("favorites-count"));
    setTextRole(m_count, TextRole::bodyMedium, TextTone::muted);
    title->addWidget(m_count);
    column->addLayout(title);
}

// A page each for loading, a failure, none yet and the list itself.
void ManageFavoritesDialog::setupBody(QVBoxLayout* column)
{
    // redraw picks the pages by number, so the order they are added in counts: 0 loading, 1
    // failure, 2 none yet, 3 the list. The fixed size keeps the dialog from jumping as pages
    // change.
    m_body = new QStackedWidget;
    m_body->setFixedSize(500, 500);
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new ProgressSpinner(36, m_container.read(clockProvider)), 0, Qt::AlignCenter);
    m_body->addWidget(loading);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("favorites-error"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    setTextRole(m_error, TextRole::bodyMedium, TextTone::danger);
    m_body->addWidget(m_error);
    QWidget* empty = favoritesEmptyState(QStringLiteral("favorites-empty"), TextRole::bodySmall, TextTone::inherit);
    m_body->addWidget(empty);
    auto* listing = new QWidget;
    auto* listColumn = new QVBoxLayout(listing);
    listColumn->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(QStringLiteral("Drag to reorder, swipe to remove"));
    setTextRole(hint, TextRole::bodySmall, TextTone::muted);
    listColumn->addWidget(hint);
    m_list = new FavoritesListView;
    // The view does not take the model over; m_rows keeps it.
    m_list->setModel(m_rows.get());
    listColumn->addWidget(m_list, 1);
    m_body->addWidget(listing);
    column->addWidget(m_body);
}

// Cancel and Save, and the list's moves and swipes.
void ManageFavoritesDialog::setupActions(QVBoxLayout* column)
{
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("favorites-cancel"));
    m_cancel->setProperty("variant", "text");
    actions->addWidget(m_cancel);
    m_save = new QPushButton(QStringLiteral("Save"));
    m_save->setObjectName(QStringLiteral("favorites-save"));
    m_save->setDefault(true);
    actions->addWidget(m_save);
    column->addLayout(actions);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { m_tasks.start(save()); });
    m_rows->setOnMove([this](int from, int to) { moveRow(from, to); });
    connect(m_list, &FavoritesListView::rowSwiped, this, [this](const QString& id) { removeFavorite(id); });
}

void ManageFavoritesDialog::watchCatalogue()
{
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>& site) {
        // Without a site the categories are empty and the rows show just the names.
        m_categories = siteCategories(site).value_or(QList<Category>{});
        redraw();
    });
    m_consumer.watch(productsListFutureProvider, [this](const AsyncValue<QList<Product>>&) { redraw(); });
}

void ManageFavoritesDialog::redraw()
{
    const QStringList& ids = m_favoriteIds.ids();
    // Counts the whole working copy, so with five ids of which three match a product it says 5
    // above three rows.
    m_count->setText(ids.isEmpty() ? QString() : QString::number(ids.size()));
    const AsyncValue<QList<Product>>& products = m_container.read(productsListFutureProvider);
    const QList<Product>* loaded = products.latestValue();
    // A failed reload keeps the list on screen as long as an earlier value is there; the failure
    // page is for products that have not loaded at all.
    if (products.hasError() && !loaded) {
        m_error->setText(failureAfterLead(QStringLiteral("Error loading products: "), products.latestError()));
        m_body->setCurrentIndex(1);
        return;
    }
    if (!loaded) {
        m_body->setCurrentIndex(0);
        return;
    }
    if (ids.isEmpty()) {
        m_body->setCurrentIndex(2);
        return;
    }
    m_products = *loaded;
    const QList<Product> shown = favoriteProducts(ids, m_products);
    // Kept in step with the records below: a dropped row arrives as positions, and moveRow reads
    // them against these ids.
    m_shownIds.clear();
    for (const Product& product : shown)
        m_shownIds.append(product.id);
    m_rows->setRecords(FavoriteRowLook::of(shown, m_categories));
    m_body->setCurrentIndex(3);
}

void ManageFavoritesDialog::moveRow(int from, int to)
{
    m_favoriteIds.moveShown(m_shownIds, from, to);
    redraw();
}

void ManageFavoritesDialog::removeFavorite(const QString& productId)
{
    // The id stands in for the name when no loaded product has it.
    QString name = productId;
    for (const Product& product : m_products)
        if (product.id == productId)
            name = product.name;
    // The place in the whole list, hidden ids included. Undo puts the id back there; for an id
    // that was not in the list it is -1, which restore ignores.
    const qsizetype at = m_favoriteIds.remove(productId);
    redraw();
    SnackBar::showOn(this, name + QStringLiteral(" removed from favorites"))
        ->withAction(QStringLiteral("Undo"), this, [this, productId, at] {
            m_favoriteIds.restore(productId, at);
            redraw();
        });
}

QCoro::Task<void> ManageFavoritesDialog::save()
{
    // A second press while one save is running does nothing.
    if (m_saving)
        co_return;
    // Taken before the wait, since the dialog may be gone when the save ends; nothing of it is
    // touched until the token has been asked.
    const CancellationToken alive = m_tasks.token();
    m_saving = true;
    m_save->setEnabled(false);
    const QStringList ids = m_favoriteIds.ids();
    std::exception_ptr failure;
    try {
        auto saving = m_container.read(favoriteProductsRepositoryProvider).saveFavorites(ids);
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    m_saving = false;
    m_save->setEnabled(true);
    if (failure) {
        SnackBar::showOn(this, failureAfterLead(QStringLiteral("Error saving favorites: "), failure),
                         SnackBar::Tone::danger);
        co_return;
    }
    // Drops the value held by the provider, so the next read gets the stored list.
    m_container.invalidate(favoriteProductsServiceProvider);
    QWidget* host = parentWidget() ? parentWidget() : nullptr;
    accept();
    // The message goes on the parent, as this dialog has just closed; without a parent none is
    // shown.
    if (host)
        SnackBar::showOn(host, QStringLiteral("Favorites updated"));
}

}  // namespace brelvo
