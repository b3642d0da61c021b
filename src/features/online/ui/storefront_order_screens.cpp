/*
 * Two screens let staff drag categories, or the products of one category, into the order customers
 * see online. A drag goes from the list widget to the screen's move and on to DraggedOrder, which
 * records the ids, has the screen redraw and saves the list. Each redraw lays the dragged ids over
 * the latest provider data, so the dragged order holds whatever order the providers report. Saves
 * run one at a time, and orders dragged meanwhile collapse into the newest. Both screens build
 * their widgets before they watch providers, because redraw uses them.
 */
#include "features/online/ui/storefront_order_screens.h"

#include "base/di/settled.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/display_order_list.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/reorderable_list_row.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/online/model/web_order.h"
#include "features/online/ui/online_text.h"
#include "features/online/ui/ordering/ordering_parts.h"
#include "features/products/data/products_cached_repository.h"
#include "features/settings/services/site_service.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/screen_names.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>

#include <utility>

namespace brelvo {

namespace {

constexpr int kOrderWidth = 600;

// The items of the drag order first, in that order, skipping those no longer there; then the
// rest in web order.
template <typename T>
QList<T> applyDragOrder(const QList<T>& webOrdered, const std::optional<QStringList>& dragOrder)
{
    if (!dragOrder)
        return webOrdered;
    QList<T> shown;
    QSet<QString> placed;
    // With web order A, B, C, D and drag order C, X, A, this loop gives C, A, since X matches no
    // item. The loop below then adds B, D, so an item created after the drag still shows, at the
    // end. Through placed, an id repeated in the drag order counts once.
    for (const QString& id : *dragOrder)
        for (const T& item : webOrdered)
            if (item.id == id && !placed.contains(id)) {
                shown.append(item);
                placed.insert(id);
            }
    for (const T& item : webOrdered)
        if (!placed.contains(item.id))
            shown.append(item);
    return shown;
}

template <typename T>
QStringList idsOf(const QList<T>& items)
{
    QStringList ids;
    for (const T& item : items)
        ids.append(item.id);
    return ids;
}

// A scrolling body centred at most 600 wide, holding `content`.
QScrollArea* orderBody(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the holder take the viewport's width, which gives ResponsiveCenter the room to centre
    // the content in.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new ResponsiveCenter(content, kOrderWidth, QMargins(16, 16, 16, 16)));
    // Takes up the spare height, so a short list stays at the top.
    column->addStretch(1);
    scroll->setWidget(holder);
    return scroll;
}

// One save of the categories' online order. The site reads itself again after each write; the
// next write waits for it. A plain coroutine, not a capturing lambda one: its frame holds what it
// needs.
QCoro::Task<void> storeCategorySortWeb(ProviderContainer& container, SiteService& sites, QList<Category> list)
{
    // Both tasks here are named before they are awaited, for the reason given in runSaves.
    auto reading = settledValue(container, currentSiteProvider);
    co_await std::move(reading);
    QCoro::Task<void> writing = sites.saveCategorySortWeb(std::move(list));
    co_await std::move(writing);
}

}  // namespace

// The callbacks are only stored here, not called, so they may refer to widgets that the screen
// makes later in its own constructor.
template <typename T>
DraggedOrder<T>::DraggedOrder(QWidget* screen, Store store, std::function<void()> redraw,
                              std::function<void()> showSaving)
    : m_screen(screen), m_store(std::move(store)), m_redraw(std::move(redraw)), m_showSaving(std::move(showSaving))
{
}

template <typename T>
QList<T> DraggedOrder<T>::over(const QList<T>& webOrdered) const
{
    // m_dragOrder is kept after a save, so a provider that still reports the old order cannot make
    // the rows jump back.
    return applyDragOrder(webOrdered, m_dragOrder);
}

template <typename T>
void DraggedOrder<T>::move(QList<T> shown, int from, int to, TaskScope& tasks)
{
    // Both positions index shown, so they must lie between 0 and its size less one. A row dropped
    // on its own place saves nothing.
    if (from == to || from < 0 || to < 0 || from >= shown.size() || to >= shown.size())
        return;
    // The second argument is the final position: moving 0 to 2 in A, B, C gives B, C, A.
    shown.move(from, to);
    // Set before m_redraw, because the screens read their list back through over and would
    // otherwise draw the previous order.
    m_dragOrder = idsOf(shown);
    m_redraw();
    // Filled before a run starts, as runSaves looks at it straight away. A run already under way
    // picks it up on its next turn, so no second one is started; an older list still waiting is
    // overwritten.
    m_pending = shown;
    if (!m_saving)
        tasks.start(runSaves(tasks.token()));
}

// Runs the saves until none waits: one store call at a time, the newest order next. A failure
// ends the run and is shown.
template <typename T>
QCoro::Task<void> DraggedOrder<T>::runSaves(CancellationToken screenShown)
{
    // Set before m_showSaving, whose callback in both screens reads isSaving. It also keeps move
    // from starting a second run while this one is suspended.
    m_saving = true;
    m_showSaving();
    try {
        while (m_pending) {
            // Empties the slot before the store call, so that a drag during the save can refill
            // it. If orders 2, 3 and 4 are dragged while 1 is being saved, 4 is stored next and 2
            // and 3 are never sent.
            QList<T> next = *std::exchange(m_pending, std::nullopt);
            // Made before it is awaited: g++ 12 destroys the temporaries of a co_await
            // expression twice when the awaited task fails, and a refused save does.
            QCoro::Task<void> saving = m_store(std::move(next));
            co_await std::move(saving);
            // The screen may have gone during the wait, and this object is a member of it, so the
            // token is checked before any member is read again.
            if (screenShown.isCancelled())
                co_return;
        }
    } catch (...) {
        // Logged before the token is checked, so a failure leaves a trace even when the screen has
        // gone. Neither this nor the sentence below uses a member.
        qCWarning(lcOnline) << "display order not saved:" << ErrorLogger::errorText(std::current_exception());
        const QString sentence =
            staffSentence(std::current_exception(), QStringLiteral("Could not save the order."), lcOnline());
        if (screenShown.isCancelled())
            co_return;
        // Also drops an order dragged during the failed save. The next drag sends the whole list
        // again, so no earlier order has to be replayed.
        m_pending.reset();
        SnackBar::showOn(m_screen, sentence, SnackBar::Tone::danger);
    }
    // Reached after success and after a reported failure alike, so the ring goes and the next drag
    // can start a new run.
    m_saving = false;
    m_showSaving();
}

// The template's bodies are defined here, not in the header, so each item type used from other
// sources needs its own line; without one the program fails to link.
template class DraggedOrder<Category>;
template class DraggedOrder<Product>;

SavingIndicator::SavingIndicator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("saving-indicator"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    m_ring = new ProgressSpinner(18);
    row->addWidget(m_ring, 0, Qt::AlignCenter);
    // The ring's 18 plus a margin of 16 on either side, 50 in all. The fixed width holds the place
    // in the bar while the ring is hidden, so its neighbours do not shift.
    setFixedWidth(18 + 32);
    m_ring->hide();
}

void SavingIndicator::setSaving(bool saving)
{
    m_ring->setVisible(saving);
}

bool SavingIndicator::showsRing() const
{
    // Asked relative to this widget, since isVisible would be false whenever the screen itself is
    // not on show.
    return m_ring->isVisibleTo(this);
}

// Builds the page shown in place of a list; the equal stretches above and below keep the icon and
// texts in the middle. The result has no parent: both callers add it to a stacked widget, which
// takes ownership.
QWidget* storefrontOrderEmpty(PosIcon icon, const QString& title, const QString& message, const QString& name)
{
    auto* empty = new QWidget;
    empty->setObjectName(name);
    auto* column = new QVBoxLayout(empty);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(new IconView(posIcon(icon, TextTone::muted), 48), 0, Qt::AlignHCenter);
    QLabel* heading = onlineText(title, TextRole::titleMedium, TextTone::ink, name + QStringLiteral("-title"));
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    QLabel* words = onlineText(message, TextRole::bodySmall, TextTone::muted);
    words->setAlignment(Qt::AlignHCenter);
    column->addWidget(words);
    column->addStretch(1);
    return empty;
}

StorefrontOrderScreen::StorefrontOrderScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                             QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_order(
          this,
          [this](QList<Category> list) {
              // The service is read at each save, not kept from construction.
              return storeCategorySortWeb(m_container, m_container.read(siteServiceProvider), std::move(list));
          },
          [this] { redraw(); }, [this] { m_savingIndicator->setSaving(m_order.isSaving()); }),
      m_consumer(container),
      m_tasks(logFailureTo(lcOnline(), "StorefrontOrderScreen"))
{
    const ScreenColumn frame =
        screenColumn(this, screens::storefrontOrderScreen, QStringLiteral("Display order"), leading);
    m_bar = frame.bar;
    m_savingIndicator = new SavingIndicator;
    m_bar->addTrailing(m_savingIndicator);
    m_states = new QStackedWidget;
    frame.column->addWidget(m_states, 1);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(onlineText(QStringLiteral("What customers see first online — separate from the order shown at the "
                                                "till. Drag to reorder categories; tap one to order the products inside it."),
                                 TextRole::bodyMedium, TextTone::muted));
    m_list = new DisplayOrderList;
    column->addWidget(m_list);
    m_listPage = orderBody(content);
    m_states->addWidget(m_listPage);
    m_empty = storefrontOrderEmpty(PosIcon::category, QStringLiteral("No categories yet"),
                                   QStringLiteral("Add categories to your products and they will show up here to order."),
                                   QStringLiteral("display-order-empty"));
    m_states->addWidget(m_empty);

    connect(m_list, &DisplayOrderList::moved, this, &StorefrontOrderScreen::move);
    connect(m_list, &DisplayOrderList::tapped, this, [this](const QString& id) {
        m_container.read(appRouterProvider)
            .pushNamed(routeName(AppRoute::storefrontCategoryOrder), {{QStringLiteral("categoryId"), id}});
    });
    m_consumer.watch(currentSiteProvider, [this](const auto&) { redraw(); });
}

StorefrontOrderScreen::~StorefrontOrderScreen() = default;

// Both redraw and move take their list from here, so a row's position on screen is also its index
// in the list that is reordered. Without a site the list is empty.
QList<Category> StorefrontOrderScreen::shown() const
{
    const std::optional<Site> site =
        siteAsLastLoaded(m_container.read(currentSiteProvider), m_container.read(currentSiteIdProvider));
    return m_order.over(webOrderedCategories(site ? site->categories : QList<Category>{}));
}

void StorefrontOrderScreen::redraw()
{
    const QList<Category> categories = shown();
    QList<DisplayOrderRow> rows;
    for (const Category& category : categories)
        rows.append({.id = category.id, .title = category.name, .tappable = true});
    m_list->setRows(rows);
    // Chosen again on every redraw, so the page changes when the first category arrives or the
    // last one goes.
    m_states->setCurrentWidget(categories.isEmpty() ? m_empty : m_listPage);
}

void StorefrontOrderScreen::move(int from, int to)
{
    m_order.move(shown(), from, to, m_tasks);
}

CategoryProductOrderScreen::CategoryProductOrderScreen(ProviderContainer& container, QString categoryId,
                                                       std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_categoryId(std::move(categoryId)),
      m_order(
          this,
          [this](QList<Product> list) {
              return m_container.read(productsCachedRepositoryProvider).reorderCategoryProductsWeb(std::move(list));
          },
          [this] { redraw(); }, [this] { m_savingIndicator->setSaving(m_order.isSaving()); }),
      m_consumer(container),
      m_tasks(logFailureTo(lcOnline(), "CategoryProductOrderScreen"))
{
    const ScreenColumn frame =
        screenColumn(this, screens::categoryProductOrderScreen, QStringLiteral("Category"), leading);
    m_bar = frame.bar;
    m_savingIndicator = new SavingIndicator;
    m_bar->addTrailing(m_savingIndicator);
    m_body = waitingBody(QStringLiteral("display-order-notice"));
    frame.column->addWidget(m_body.stack, 1);
    m_empty = storefrontOrderEmpty(PosIcon::inventory2, QStringLiteral("No products in this category"),
                                   QStringLiteral("Products you put in this category will show up here to order."),
                                   QStringLiteral("display-order-empty"));
    m_body.stack->addWidget(m_empty);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        onlineText(QStringLiteral("Drag to set the order customers see online."), TextRole::bodyMedium, TextTone::muted));
    m_list = new DisplayOrderList;
    column->addWidget(m_list);
    m_listPage = orderBody(content);
    m_body.stack->addWidget(m_listPage);

    connect(m_list, &DisplayOrderList::moved, this, &CategoryProductOrderScreen::move);
    // Two sources feed this screen: the site gives the bar its title, the product list gives the
    // rows.
    m_consumer.watch(currentSiteProvider, [this](const auto&) { redraw(); });
    m_consumer.watch(productsListFutureProvider, [this](const auto&) { redraw(); });
}

CategoryProductOrderScreen::~CategoryProductOrderScreen() = default;

QString CategoryProductOrderScreen::state() const
{
    // The waiting states come first, because the comparison below can only tell apart the two
    // pages this screen added itself.
    const QString waiting = m_body.waitingState();
    if (!waiting.isEmpty())
        return waiting;
    return m_body.stack->currentWidget() == m_empty ? QStringLiteral("empty") : QStringLiteral("list");
}

QList<Product> CategoryProductOrderScreen::shown() const
{
    const AsyncValue<QList<Product>> products = m_container.read(productsListFutureProvider);
    const QList<Product>* latest = products.latestValue();
    QList<Product> inCategory;
    // While latest is null the loop runs over an empty list. A product with `type` set is left out
    // even when its category matches, so it is neither shown nor part of the list that is saved.
    for (const Product& product : latest ? *latest : QList<Product>{})
        if (product.categoryId == m_categoryId && !product.type)
            inCategory.append(product);
    return m_order.over(webOrderedProducts(inCategory));
}

void CategoryProductOrderScreen::redraw()
{
    const std::optional<Site> site =
        siteAsLastLoaded(m_container.read(currentSiteProvider), m_container.read(currentSiteIdProvider));
    QString title = QStringLiteral("Category");
    // Looked up by id on each redraw, so renaming the category retitles the bar; an id that is not
    // found leaves the general word.
    for (const Category& category : site ? site->categories : QList<Category>{})
        if (category.id == m_categoryId)
            title = category.name;
    // Comes before the check on the products, so the bar has its title even while they are loading
    // or could not be read.
    m_bar->setTitle(title);

    if (!m_body.showsValueOf(m_container.read(productsListFutureProvider), QStringLiteral("products")))
        return;
    const QList<Product> list = shown();
    QList<DisplayOrderRow> rows;
    // A product customers cannot see keeps its row, marked hidden, because it still has a place in
    // the saved order.
    for (const Product& product : list)
        rows.append({.id = product.id, .title = webDisplayName(product), .hidden = !product.visibleToCustomer});
    m_list->setRows(rows);
    m_body.stack->setCurrentWidget(list.isEmpty() ? m_empty : m_listPage);
}

void CategoryProductOrderScreen::move(int from, int to)
{
    // The list is rebuilt here with the earlier drag already applied, so successive drags add up.
    m_order.move(shown(), from, to, m_tasks);
}

}  // namespace brelvo
