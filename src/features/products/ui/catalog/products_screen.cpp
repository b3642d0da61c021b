/*
 * Shows the catalogue and keeps its search, filter, sort and ticks. Watched providers fill the
 * members: site, products and busy state. `rebuildIndex` turns products and categories into an
 * index with one prepared row look per product, and `applyView` picks the rows to show from these.
 * The start view and list page are built by the body's factory, so the refresh methods test for
 * parts that may not exist yet. Ticks are kept as product ids; the bulk actions turn them into
 * products, mostly run the controller in a task, and test the task's token before they touch the
 * screen again.
 */
#include "features/products/ui/catalog/products_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/app_messenger.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/text_buttons.h"
#include "common_widgets/window_overlay.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/products/data/catalogue_rule.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/services/catalogue_stock.h"
#include "features/products/services/product_form_hooks.h"
#include "features/products/services/products_catalog_controller.h"
#include "features/products/ui/catalog/product_quick_add_row.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/area_go_from.h"
#include "utils/currency_formatter.h"
#include "utils/logging_providers.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScroller>
#include <QStackedWidget>
#include <QToolButton>

namespace brelvo {

namespace {

// Glyphs of the icon font that `PosIcon` does not name.
constexpr char16_t kCatalogueChecklistGlyph = 0xe6b1;
constexpr char16_t kCatalogueSortGlyph = 0xe164;
// Shown on the toggle while quick add is closed; the next glyph replaces it while it is open.
constexpr char16_t kCatalogueListAddGlyph = 0xe03b;
constexpr char16_t kCatalogueListAddedGlyph = 0xe065;
constexpr char16_t kCatalogueFolderGlyph = 0xe2c7;
constexpr char16_t kCatalogueUploadGlyph = 0xe2c6;

// `setQuickAddOpen` takes this off twice to foresee the row's width, so it must stay the side
// margin that `centred` uses.
constexpr int kCatalogueSide = 12;
constexpr int kStartViewWidth = 460;
// From this width the Select button has an icon beside its word.
constexpr int kCatalogueWideBar = 600;

// `key` ends up in the chip's object name and `label` in its text; both are read as Latin-1.
struct CatalogueChipKind {
    CatalogueFilter filter;
    const char* key;
    const char* label;
    bool online;  // shown only while online ordering is on
};

// The chips stand in this order. A further filter needs an entry here and, to show a count, a case
// in `refreshChips`.
constexpr CatalogueChipKind kCatalogueChips[] = {
    {CatalogueFilter::all, "all", "All", false},
    {CatalogueFilter::noPrice, "no-price", "No price", false},
    {CatalogueFilter::noCategory, "no-category", "No category", false},
    {CatalogueFilter::listed, "listed", "Listed", true},
    {CatalogueFilter::notListed, "not-listed", "Not listed", true},
};

// The button has no text, so the tip also serves as its accessible name. It is returned without a
// parent; the layout or bar it is added to takes it over.
QToolButton* catalogueIconButton(const QString& name, const QIcon& icon, const QString& tip)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(icon);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setMinimumSize(48, 48);
    return button;
}

// A part of the column above the list at the readable width, in a plain layout, so a part that
// grows (the quick add row turning to one field a line) takes its new height at once.
QWidget* centred(QWidget* child)
{
    // To hide a part, hide this band, the part's `parentWidget()`. With the part alone hidden, the
    // empty band would still cost the column its spacing.
    auto* band = new QWidget;
    auto* line = new QHBoxLayout(band);
    line->setContentsMargins(kCatalogueSide, 0, kCatalogueSide, 0);
    line->setSpacing(0);
    child->setMaximumWidth(ResponsiveCenter::usualWidth - 2 * kCatalogueSide);
    line->addStretch(1);
    // With stretches of 1, 1000 and 1 the child takes nearly the whole width: of 501 pixels, about
    // half a pixel goes to each side. Once the child is at its maximum width, the rest is shared
    // equally and centres it.
    line->addWidget(child, 1000);
    line->addStretch(1);
    return band;
}

// The soft accent surface the shared-products banner stands on.
class CatalogueBannerFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colour is looked up at each paint, so a change of theme needs no more than a repaint.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(PosTokensContext::of(this).accentWash);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// The bulk bar's tinted ground.
class CatalogueBulkBarFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const PosTokens& tokens = PosTokensContext::of(this);
        painter.fillRect(rect(), tokens.surface);
        painter.setPen(QPen(tokens.rule, 1));
        // A line along the top edge alone parts the bar from the list above it.
        painter.drawLine(rect().topLeft(), rect().topRight());
    }
};

// "File 3 products under": one choice per category of the shop, in its order.
class CategoryChoiceDialog : public QDialog {
public:
    // The parent's window is used as parent, so the dialog belongs to the whole window and not to
    // the widget that asked.
    CategoryChoiceDialog(const QString& title, const QList<Category>& categories, QWidget* parent)
        : QDialog(parent ? parent->window() : nullptr)
    {
        setObjectName(QStringLiteral("catalog-category-dialog"));
        setModal(true);
        QFrame* card = inWindowCard(this);
        card->setMinimumWidth(320);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(24, 24, 24, 16);
        column->setSpacing(4);
        auto* heading = new QLabel(title);
        setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
        heading->setWordWrap(true);
        column->addWidget(heading);
        for (const Category& category : categories) {
            auto* option = new QPushButton(category.name);
            option->setObjectName(QStringLiteral("file-under-") + category.id);
            option->setProperty("variant", "text");
            option->setMinimumHeight(48);
            connect(option, &QPushButton::clicked, this, [this, id = category.id] {
                // Set before `accept()`, which ends the dialog: `bulkSetCategory` reads the choice
                // once its wait is over.
                chosen = id;
                accept();
            });
            column->addWidget(option);
        }
    }

    // Stays empty when the dialog is closed without a choice, which the caller takes as a cancel.
    std::optional<QString> chosen;
};

}  // namespace

// What the product list view shows once the list has loaded: the screen builds its parts.
class CatalogueContent : public QWidget {
public:
    // Holds no products itself. It gives the body a widget with a `setData` and passes the list on
    // to the screen, which keeps the state.
    explicit CatalogueContent(ProductsScreen& screen) : m_screen(screen) {}
    void setData(const QList<Product>& products) { m_screen.setProducts(products); }

private:
    ProductsScreen& m_screen;
};

// The order matters: the bar, the refusal notice and the bulk bar must exist before
// `watchCatalogue`, because its callbacks write to their labels and buttons without testing for
// null.
ProductsScreen::ProductsScreen(ProviderContainer& container, Leading leading, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container), m_leading(std::move(leading)),
      m_tasks(logFailureTo(lcProducts(), "ProductsScreen"))
{
    setObjectName(QStringLiteral("products-screen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    setupBar();
    column->addWidget(m_bar);
    // Stands outside the body, so refused saves can be read whatever state the product list is in.
    column->addWidget(centred(buildRefusals()));
    // `buildContent` returns a plain QWidget pointer; the cast holds because what it makes is a
    // `CatalogueContent`. It must stay so if that method is changed.
    auto* body = new AsyncDataView<QList<Product>>([this] { return static_cast<CatalogueContent*>(buildContent()); },
                                                   &m_container.read(debugLoggerProvider));
    body->setObjectName(QStringLiteral("products-body"));
    column->addWidget(body, 1);
    m_bulkBar = buildBulkBar();
    column->addWidget(m_bulkBar);
    watchCatalogue(body);
    // Settles whether the bulk bar or the Select button shows; the list itself gets its ticks when
    // it is built.
    refreshSelection();
}

// The bar: how many there are, select, the two imports and add.
void ProductsScreen::setupBar()
{
    // `m_leading` may be empty, and the bar then gets a null leading widget.
    m_bar = new AppBarFrame(m_leading ? m_leading(this) : nullptr, QStringLiteral("Products"), this);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("products-count"));
    setTextRole(m_count, TextRole::labelLarge, TextTone::muted);
    auto* countHolder = new QWidget;
    auto* countRow = new QHBoxLayout(countHolder);
    countRow->setContentsMargins(4, 0, 0, 0);
    countRow->addWidget(m_count, 0, Qt::AlignVCenter);
    m_bar->addTrailing(countHolder);
    m_selectButton = new ActionTextButton(QStringLiteral("Select"), [this] {
        m_selecting = true;
        refreshSelection();
    });
    m_selectButton->setObjectName(QStringLiteral("products-select"));
    m_selectButton->setProperty("variant", "barText");
    m_bar->addTrailing(m_selectButton);
    QToolButton* import = catalogueIconButton(QStringLiteral("products-import"),
                                              glyphIcon(kCatalogueUploadGlyph, TextTone::barInk),
                                              QStringLiteral("Import from a spreadsheet"));
    connect(import, &QToolButton::clicked, this, [this] { openRoute(routeName(AppRoute::productImport)); });
    m_bar->addTrailing(import);
    QToolButton* menuImport = catalogueIconButton(QStringLiteral("products-menu-import"),
                                                  posIcon(PosIcon::restaurantMenu, TextTone::barInk),
                                                  QStringLiteral("Bring your menu in"));
    connect(menuImport, &QToolButton::clicked, this, [this] { openRoute(routeName(AppRoute::menuImport)); });
    m_bar->addTrailing(menuImport);
    QToolButton* add = catalogueIconButton(QStringLiteral("add-product-button"), posIcon(PosIcon::add, TextTone::barInk),
                                           QStringLiteral("Add product"));
    // Adding goes through the function of `areaGoFromProvider` with this screen as its starting
    // point, while the two imports are pushed on the router.
    connect(add, &QToolButton::clicked, this,
            [this] { m_container.read(areaGoFromProvider)(this, routeName(AppRoute::productAdd), {}, {}); });
    m_bar->addTrailing(add);
}

// The site's categories and features, the catalogue's rule and its controller, then the list
// and what saves were refused.
void ProductsScreen::watchCatalogue(AsyncDataView<QList<Product>>* body)
{
    // There are two ways to have no site: the pointer is null when there is no value, and the
    // optional inside is empty when the value is "no site". Both turn online ordering off and
    // leave the categories unset. The index is rebuilt here because it needs the categories, and
    // the filter and list depend on `m_online`.
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>& value) {
        const std::optional<Site>* site = value.latestValue();
        m_online = site && *site && (*site)->hasFeature(SiteFeature::selfOrder);
        m_categories = site && *site ? std::optional<QList<Category>>((*site)->categories) : std::nullopt;
        rebuildIndex();
    });
    // A missing value counts as one shop, and below as a rule other than shared only, so the
    // banner stays away until both answers are there.
    m_consumer.watch(accountHasMultipleSitesProvider, [this](const AsyncValue<bool>& value) {
        m_multipleShops = value.valueOrNull() && *value.valueOrNull();
        refreshBanner();
    });
    m_consumer.watch(catalogueRuleProvider, [this](const AsyncValue<CatalogueMode>& value) {
        m_sharedOnly = value.valueOrNull() && *value.valueOrNull() == CatalogueMode::sharedOnly;
        refreshBanner();
    });
    // The bulk bar and the banner both swap their buttons for a spinner while the controller is
    // busy.
    m_consumer.watch(productsCatalogControllerProvider, [this](const CatalogueControllerState& state) {
        m_busy = state.isBusy();
        refreshBulkBar();
        refreshBanner();
    });
    body->watch(m_consumer, productsListFutureProvider);
    // A second watch on the list the body already follows, just for the number in the bar.
    m_consumer.watch(productsListFutureProvider, [this](const AsyncValue<QList<Product>>& value) {
        const QList<Product>* products = value.valueOrNull();
        // Hidden without a value, so a "0" means a list that loaded empty and not one still
        // loading.
        m_count->setVisible(products != nullptr);
        if (products)
            m_count->setText(QString::number(products->size()));
    });
    m_consumer.watch(productSaveRefusalsProvider, [this](const QStringList& refused) {
        m_refusalsText->setText(refused.join(QLatin1Char('\n')));
        // Hides the band that `centred` put round the notice, so its margins go as well.
        m_refusals->parentWidget()->setVisible(!refused.isEmpty());
    });
}

QWidget* ProductsScreen::buildRefusals()
{
    // Saves another till's change refused, whatever screen made them: said here until dismissed.
    auto* notice = new QWidget;
    notice->setObjectName(QStringLiteral("products-refused"));
    auto* line = new QHBoxLayout(notice);
    line->setContentsMargins(0, 8, 0, 0);
    line->setSpacing(8);
    m_refusalsText = new QLabel;
    m_refusalsText->setObjectName(QStringLiteral("products-refused-text"));
    setTextRole(m_refusalsText, TextRole::bodyMedium, TextTone::danger);
    m_refusalsText->setWordWrap(true);
    line->addWidget(m_refusalsText, 1);
    // Touches no widget: the provider drops the refusals, and the watch in `watchCatalogue` then
    // hides the notice.
    auto* dismiss = new PageTextButton(QStringLiteral("Dismiss"), [this] {
        m_container.read(productSaveRefusalsProvider.notifier()).dismiss();
    });
    dismiss->setObjectName(QStringLiteral("products-refused-dismiss"));
    line->addWidget(dismiss);
    m_refusals = notice;
    return notice;
}

// No icon is set when the button is made; the first resize decides it. At 600 wide there is icon
// and word, at 599 the word alone.
void ProductsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // On a narrow window the bar keeps room for the word alone.
    m_selectButton->setIcon(width() >= kCatalogueWideBar ? glyphIcon(kCatalogueChecklistGlyph, TextTone::barInk) : QIcon());
}

// Content ----------------------------------------------------------------------------------------

QWidget* ProductsScreen::buildContent()
{
    auto* content = new CatalogueContent(*this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // The order of adding is a rule: `rebuildIndex` picks the start view as page 0 and the list
    // page as page 1.
    m_pages = new QStackedWidget;
    m_pages->addWidget(buildStartView());
    m_pages->addWidget(buildListPage());
    column->addWidget(m_pages);
    return content;
}

// Shown while the catalogue holds no products at all, not when a search finds nothing.
QWidget* ProductsScreen::buildStartView()
{
    auto* scroll = clearScrollArea(QStringLiteral("products-start"), Qt::Vertical);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(12);
    // Equal stretches above and below centre the text and buttons in a tall window; in a low one
    // the area scrolls.
    column->addStretch(1);
    auto* title = new QLabel(QStringLiteral("No products yet"));
    setTextRole(title, TextRole::headlineSmall, TextTone::ink);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* text = new QLabel(QStringLiteral(
        "Have a menu? Bring it in from a photo or PDF. Or bring a spreadsheet in, or add them one at a time."));
    setTextRole(text, TextRole::bodyMedium, TextTone::muted);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(8);
    auto* menu = new QPushButton(posIcon(PosIcon::restaurantMenu, TextTone::onAccent), QStringLiteral("Bring your menu in"));
    menu->setObjectName(QStringLiteral("products-start-menu"));
    connect(menu, &QPushButton::clicked, this, [this] { openRoute(routeName(AppRoute::menuImport)); });
    column->addWidget(menu);
    auto* sheet = new QPushButton(glyphIcon(kCatalogueUploadGlyph, TextTone::accent), QStringLiteral("Import from a spreadsheet"));
    sheet->setObjectName(QStringLiteral("products-start-import"));
    sheet->setProperty("variant", "outlined");
    connect(sheet, &QPushButton::clicked, this, [this] { openRoute(routeName(AppRoute::productImport)); });
    column->addWidget(sheet);
    auto* one = new QPushButton(posIcon(PosIcon::add, TextTone::accent), QStringLiteral("Add one product"));
    one->setObjectName(QStringLiteral("add-product-button-empty"));
    one->setProperty("variant", "outlined");
    connect(one, &QPushButton::clicked, this,
            [this] { m_container.read(areaGoFromProvider)(this, routeName(AppRoute::productAdd), {}, {}); });
    column->addWidget(one);
    column->addStretch(1);
    scroll->setWidget(new ResponsiveCenter(inner, kStartViewWidth));
    return scroll;
}

// The search row, chips, banner and quick add keep their own heights, and the list area, with the
// one stretch, takes the rest.
QWidget* ProductsScreen::buildListPage()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    column->addWidget(centred(buildSearchRow()));
    column->addWidget(centred(buildChips()));
    m_banner = buildBanner();
    column->addWidget(centred(m_banner));
    m_quickAddHolder = new QWidget;
    auto* holder = new QVBoxLayout(m_quickAddHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(centred(m_quickAddHolder));
    // The band is hidden, not just the holder inside it, until `setQuickAddOpen` shows it.
    m_quickAddHolder->parentWidget()->hide();

    auto* listArea = new QWidget;
    auto* listColumn = new QVBoxLayout(listArea);
    listColumn->setContentsMargins(0, 0, 0, 0);
    m_list = new CatalogueListView(m_container.read(watchCatalogueStockProvider), m_container.read(clockProvider));
    // The site may have arrived before the list was built, when `rebuildIndex` had no list to
    // tell, so the present value is handed over here.
    m_list->setOnlineShown(m_online);
    listColumn->addWidget(m_list, 1);
    m_nothing = new QLabel(QStringLiteral("Nothing here matches."));
    m_nothing->setObjectName(QStringLiteral("products-nothing"));
    setTextRole(m_nothing, TextRole::bodyLarge, TextTone::muted);
    m_nothing->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_nothing->setContentsMargins(0, 32, 0, 32);
    listColumn->addWidget(m_nothing, 1);
    // The label shares this area with the list; `applyView` shows one of the two.
    m_nothing->hide();
    column->addWidget(
        new ResponsiveCenter(listArea, ResponsiveCenter::usualWidth, QMargins(kCatalogueSide, 0, kCatalogueSide, 0)), 1);

    // A tap means two things: in select mode it ticks or unticks the row, otherwise it opens the
    // product for editing.
    connect(m_list, &CatalogueListView::rowTapped, this, [this](const QString& id) {
        if (inSelect()) {
            toggleSelected(id);
            return;
        }
        openRoute(routeName(AppRoute::productEdit), {{QStringLiteral("id"), id}});
    });
    // A long press toggles the tick whether or not select mode is on.
    connect(m_list, &CatalogueListView::rowLongPressed, this, [this](const QString& id) { toggleSelected(id); });
    // Gives the newly built list the present mode and ticks.
    refreshSelection();
    return page;
}

// `m_query` may already hold text, as `setQuery` can be called before the box exists, so the box
// and its clear button start from it.
QWidget* ProductsScreen::buildSearchRow()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("catalog-search"));
    m_search->setPlaceholderText(QStringLiteral("Search name, barcode or category..."));
    addFieldIcon(m_search, posIcon(PosIcon::search, TextTone::muted), QLineEdit::LeadingPosition);
    QAction* clear = addFieldButton(m_search, QLineEdit::TrailingPosition);
    clear->setIcon(posIcon(PosIcon::close));
    clear->setToolTip(QStringLiteral("Clear"));
    clear->setObjectName(QStringLiteral("catalog-search-clear"));
    clear->setVisible(!m_query.isEmpty());
    connect(clear, &QAction::triggered, m_search, &QLineEdit::clear);
    // Set before `textChanged` is connected, so putting the query back does not run `applyView`
    // while the page is still being built.
    m_search->setText(m_query);
    connect(m_search, &QLineEdit::textChanged, this, [this, clear](const QString& text) {
        m_query = text;
        clear->setVisible(!text.isEmpty());
        applyView();
    });
    line->addWidget(m_search, 1);

    auto* sort = catalogueIconButton(QStringLiteral("catalog-sort"), glyphIcon(kCatalogueSortGlyph, TextTone::muted),
                                     QStringLiteral("Sort"));
    sort->setPopupMode(QToolButton::InstantPopup);
    sort->setProperty("menuArrow", false);
    auto* menu = new QMenu(sort);
    menu->setProperty("rows", "touch");
    // The order must follow the values of `CatalogueSort`: when the menu opens, action `i` is
    // ticked if `int(m_sort)` equals `i`.
    const std::pair<CatalogueSort, QString> sorts[] = {{CatalogueSort::name, QStringLiteral("Name")},
                                                       {CatalogueSort::price, QStringLiteral("Price")},
                                                       {CatalogueSort::recent, QStringLiteral("Recently edited")}};
    for (const auto& [value, label] : sorts) {
        QAction* action = menu->addAction(label);
        action->setCheckable(true);
        action->setChecked(value == m_sort);
        // `value` is a structured binding, and naming it again in the capture makes a copy that
        // the lambda can keep after the loop.
        connect(action, &QAction::triggered, this, [this, value = value] { setSort(value); });
    }
    // A checkable action flips itself when picked, so choosing the present sort again would untick
    // it. Setting the ticks on each opening puts that right and also covers a sort set by a call
    // to `setSort`.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        const QList<QAction*> actions = menu->actions();
        for (int i = 0; i < actions.size(); ++i)
            actions[i]->setChecked(int(m_sort) == i);
    });
    sort->setMenu(menu);
    line->addWidget(sort);

    m_quickAddToggle = catalogueIconButton(QStringLiteral("catalog-quick-add"),
                                           glyphIcon(kCatalogueListAddGlyph, TextTone::muted),
                                           QStringLiteral("Quick add"));
    m_quickAddToggle->setCheckable(true);
    // The click has already flipped the button's own check. `setQuickAddOpen` sets it again from
    // the flag, and because `clicked` is not sent by `setChecked`, that does not loop.
    connect(m_quickAddToggle, &QToolButton::clicked, this, [this] { setQuickAddOpen(!m_quickAddOpen); });
    line->addWidget(m_quickAddToggle);
    return row;
}

QWidget* ProductsScreen::buildChips()
{
    auto* scroll = clearScrollArea(QStringLiteral("catalog-chips"), Qt::Horizontal);
    auto* strip = new QWidget;
    auto* line = new QHBoxLayout(strip);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // Old pointers are dropped before the strip is filled, so the map holds just the chips made
    // here.
    m_chips.clear();
    for (const CatalogueChipKind& kind : kCatalogueChips) {
        auto* chip = new PosChip(QString::fromLatin1(kind.label));
        chip->setObjectName(QStringLiteral("catalog-chip-") + QString::fromLatin1(kind.key));
        chip->setShowsTick(false);
        chip->setCheckable(true);
        // A click flips the chip itself. `setFilter` then sets the checks again through
        // `refreshChips`, so a click on the current filter leaves it ticked.
        connect(chip, &PosChip::clicked, this, [this, filter = kind.filter] { setFilter(filter); });
        line->addWidget(chip);
        // Keyed by the filter's value and not by position, so the order of the table can change
        // freely.
        m_chips.insert(int(kind.filter), chip);
    }
    line->addStretch(1);
    scroll->setWidget(strip);
    // The strip moves by a drag or the wheel; a scroll bar under the chips would cut them.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The left button gesture makes a mouse drag scroll the strip too.
    QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);
    // Fixed to the height of the chips, or the scroll area would ask for a height of its own.
    scroll->setFixedHeight(strip->sizeHint().height());
    m_chipStrip = scroll;
    return scroll;
}

QWidget* ProductsScreen::buildBanner()
{
    auto* banner = new CatalogueBannerFrame;
    banner->setObjectName(QStringLiteral("catalog-shared-banner"));
    auto* line = new QHBoxLayout(banner);
    line->setContentsMargins(16, 8, 8, 8);
    line->setSpacing(8);
    m_bannerText = new QLabel;
    m_bannerText->setObjectName(QStringLiteral("catalog-shared-banner-text"));
    setTextRole(m_bannerText, TextRole::bodyMedium, TextTone::accent);
    m_bannerText->setWordWrap(true);
    line->addWidget(m_bannerText, 1);
    m_bannerShare = new PageTextButton(QStringLiteral("Share them"), [this] { shareAllFromBanner(); });
    m_bannerShare->setObjectName(QStringLiteral("catalog-share-them"));
    line->addWidget(m_bannerShare);
    // Takes the button's place while the controller is busy; `refreshBanner` shows one or the
    // other.
    m_bannerSpinner = new ProgressSpinner(18, m_container.read(clockProvider));
    line->addWidget(m_bannerSpinner);
    return banner;
}

QWidget* ProductsScreen::buildBulkBar()
{
    auto* bar = new CatalogueBulkBarFrame;
    bar->setObjectName(QStringLiteral("products-bulk-bar"));
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(kCatalogueSide, 4, kCatalogueSide, 8);
    column->setSpacing(0);

    auto* first = new QHBoxLayout;
    first->addStretch(1);
    auto* close = catalogueIconButton(QStringLiteral("products-select-done"), posIcon(PosIcon::close, TextTone::ink),
                                      QStringLiteral("Stop selecting"));
    connect(close, &QToolButton::clicked, this, [this] { endSelect(); });
    first->addWidget(close);
    m_bulkTitle = new QLabel;
    m_bulkTitle->setObjectName(QStringLiteral("products-selected-count"));
    setTextRole(m_bulkTitle, TextRole::titleMedium, TextTone::ink);
    first->addWidget(m_bulkTitle);
    auto* all = new QPushButton(QStringLiteral("All"));
    all->setObjectName(QStringLiteral("products-select-all"));
    all->setProperty("variant", "text");
    all->setMinimumHeight(48);
    // Adds the rows now shown to the ticks already there. With 2 products ticked under one search
    // and 5 others shown by the next, 7 are ticked afterwards.
    connect(all, &QPushButton::clicked, this, [this] {
        for (const QString& id : visibleIds())
            m_selected.insert(id);
        refreshSelection();
    });
    first->addWidget(all);
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    second->addStretch(1);
    m_bulkSpinner = new ProgressSpinner(18, m_container.read(clockProvider));
    second->addWidget(m_bulkSpinner);
    // The buttons sit in a widget of their own, so one call hides them together when the spinner
    // shows.
    m_bulkActions = new QWidget;
    auto* actions = new QHBoxLayout(m_bulkActions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(4);
    // Makes one action button and also notes it in `m_bulkButtons`, from which `refreshBulkBar`
    // enables or disables it. The lambda captures locals by reference, so it may be used just
    // while this method runs.
    const auto action = [&](const QString& name, const QIcon& icon, const QString& text, std::function<void()> run) {
        auto* button = new QPushButton(icon, text);
        button->setObjectName(name);
        button->setProperty("variant", "text");
        button->setMinimumHeight(48);
        connect(button, &QPushButton::clicked, this, std::move(run));
        actions->addWidget(button);
        m_bulkButtons.append(button);
        return button;
    };
    action(QStringLiteral("products-bulk-category"), glyphIcon(kCatalogueFolderGlyph, TextTone::accent),
           QStringLiteral("Category"), [this] { bulkSetCategory(); });
    action(QStringLiteral("products-bulk-labels"), posIcon(PosIcon::sell, TextTone::accent), QStringLiteral("Labels"),
           [this] { bulkLabels(); });
    // Kept in a member because it is hidden while online ordering is off.
    m_bulkList = action(QStringLiteral("products-bulk-list"), posIcon(PosIcon::globe, TextTone::accent),
                        QStringLiteral("List"), [this] { bulkSetOnline(); });
    // Made apart from the others because it shows an icon without text and so needs an accessible
    // name. It must be added to `m_bulkButtons` by hand, or it would stay enabled with nothing
    // ticked.
    auto* remove = new QPushButton(posIcon(PosIcon::trash, TextTone::danger), QString());
    remove->setObjectName(QStringLiteral("products-bulk-delete"));
    remove->setProperty("variant", "text");
    remove->setToolTip(QStringLiteral("Delete"));
    remove->setAccessibleName(QStringLiteral("Delete"));
    remove->setMinimumSize(48, 48);
    connect(remove, &QPushButton::clicked, this, [this] { bulkDelete(); });
    actions->addWidget(remove);
    m_bulkButtons.append(remove);
    second->addWidget(m_bulkActions);
    column->addLayout(second);
    return bar;
}

// State ------------------------------------------------------------------------------------------

void ProductsScreen::setProducts(const QList<Product>& products)
{
    // The whole list is replaced; there is no update of single products.
    m_products = products;
    rebuildIndex();
}

// Must run after a change to the products, the categories or `m_online`. `m_looks[i]` describes
// `catalogue()[i]`, and `visible` returns positions that are used in both, so the two have to be
// rebuilt together.
void ProductsScreen::rebuildIndex()
{
    m_categoriesById.clear();
    for (const Category& category : m_categories.value_or(QList<Category>()))
        m_categoriesById.insert(category.id, category);
    // Categories not known yet count as none; the site's watch rebuilds this once they arrive.
    m_index = CatalogueIndex(m_products, m_categories.value_or(QList<Category>()));
    const CurrencyFormatter& money = m_container.read(currencyFormatterProvider);
    m_looks.clear();
    m_looks.reserve(m_index.catalogue().size());
    for (const Product& product : m_index.catalogue()) {
        // A product without a category and one whose category id is not in the site's list both
        // end at `constEnd()`, and their look is made with a null category.
        const auto category = product.categoryId ? m_categoriesById.constFind(*product.categoryId)
                                                 : m_categoriesById.constEnd();
        m_looks.append(CatalogueRowLook::of(product, category == m_categoriesById.constEnd() ? nullptr : &*category,
                                            money));
    }
    // The chips for these two filters are hidden while online ordering is off. Left set, the
    // filter would narrow the list with no ticked chip to show why, so it goes back to "All"
    // before the chips and rows are refreshed.
    if (!m_online && (m_filter == CatalogueFilter::listed || m_filter == CatalogueFilter::notListed))
        m_filter = CatalogueFilter::all;
    // Decided by the whole catalogue, so a search without matches stays on the list page, where
    // the query can be changed.
    if (m_pages)
        m_pages->setCurrentIndex(m_index.catalogue().isEmpty() ? 0 : 1);
    if (m_list)
        m_list->setOnlineShown(m_online);
    refreshChips();
    refreshBanner();
    applyView();
    refreshSelection();
}

// Runs on each change of the search text. It copies looks prepared by `rebuildIndex`, so no price
// or category is worked out again while typing.
void ProductsScreen::applyView()
{
    // Query, filter and sort can be set before the page exists; they are read from their members
    // once the products arrive.
    if (!m_list)
        return;
    const QList<int> shown = m_index.visible(m_query, m_filter, m_sort);
    QList<CatalogueRowLook> rows;
    rows.reserve(shown.size());
    for (int i : shown)
        rows.append(m_looks[i]);
    m_list->rows().setRecords(std::move(rows));
    const bool nothing = shown.isEmpty();
    m_list->setVisible(!nothing);
    m_nothing->setVisible(nothing);
}

// Makes the same `visible` call as `applyView`, so the "All" button ticks just the rows that are
// shown.
QStringList ProductsScreen::visibleIds() const
{
    QStringList ids;
    for (int i : m_index.visible(m_query, m_filter, m_sort))
        ids.append(m_index.catalogue()[i].id);
    return ids;
}

// Without the box the text waits in `m_query`, from which `buildSearchRow` fills the box.
void ProductsScreen::setQuery(const QString& text)
{
    if (m_search)
        m_search->setText(text);  // its change applies it
    else
        m_query = text;
}

void ProductsScreen::setFilter(CatalogueFilter filter)
{
    m_filter = filter;
    refreshChips();
    applyView();
}

// The menu needs no refresh here, as it sets its ticks when it opens.
void ProductsScreen::setSort(CatalogueSort sort)
{
    m_sort = sort;
    applyView();
}

void ProductsScreen::refreshChips()
{
    const CatalogueCounts& counts = m_index.counts();
    for (const CatalogueChipKind& kind : kCatalogueChips) {
        // The map gives null for a chip not built yet, so this can run before the list page
        // exists.
        PosChip* chip = m_chips.value(int(kind.filter));
        if (!chip)
            continue;
        // Stays empty for "All", whose chip shows its bare label.
        std::optional<int> count;
        switch (kind.filter) {
        case CatalogueFilter::all:
            break;
        case CatalogueFilter::noPrice:
            count = counts.noPrice;
            break;
        case CatalogueFilter::noCategory:
            count = counts.noCategory;
            break;
        case CatalogueFilter::listed:
            count = counts.listed;
            break;
        case CatalogueFilter::notListed:
            count = counts.notListed;
            break;
        }
        const QString label = QString::fromLatin1(kind.label);
        // Tests whether there is a count, not whether it is above zero: 4 gives "No price  4" and
        // 0 still gives "No price  0".
        chip->setText(count ? label + QStringLiteral("  ") + QString::number(*count) : label);
        chip->setVisible(!kind.online || m_online);
        chip->setChecked(kind.filter == m_filter);
    }
}

// Counts over the full list, whatever the search and filter show.
int ProductsScreen::privateCount() const
{
    return int(std::count_if(m_products.begin(), m_products.end(), isShopPrivate));
}

bool ProductsScreen::onlineEnabled() const
{
    return m_online;
}

void ProductsScreen::refreshBanner()
{
    if (!m_banner)
        return;
    const int m = privateCount();
    // The banner needs all three: an account with several sites, the shared-only rule, and at
    // least one private product. Turning shared the last private one makes the count 0 and takes
    // the banner away.
    const bool shown = m_multipleShops && m_sharedOnly && m >= 1;
    m_banner->parentWidget()->setVisible(shown);
    if (!shown)
        return;
    m_bannerText->setText(sharedProductsBannerText(m));
    m_bannerShare->setVisible(!m_busy);
    m_bannerSpinner->setVisible(m_busy);
}

void ProductsScreen::refreshBulkBar()
{
    // Counts products and not ids: a ticked product that has left the catalogue keeps its id in
    // `m_selected` but no longer adds to the number.
    const int n = int(tickedProducts().size());
    m_bulkTitle->setText(n >= 1 ? QStringLiteral("%1 selected").arg(n) : QStringLiteral("Tap products to tick them"));
    m_bulkSpinner->setVisible(m_busy);
    m_bulkActions->setVisible(!m_busy);
    m_bulkList->setVisible(m_online);
    // With nothing ticked the bar stays up while its actions are disabled.
    for (QPushButton* button : std::as_const(m_bulkButtons))
        button->setEnabled(n >= 1);
}

// To be called after a change to the ticks or the mode. The list is tested because it may not be
// built; the bar and the Select button come from the constructor.
void ProductsScreen::refreshSelection()
{
    const bool selecting = inSelect();
    m_bulkBar->setVisible(selecting);
    m_selectButton->setVisible(!selecting);
    if (m_list)
        m_list->setTicked(selecting, m_selected);
    refreshBulkBar();
}

void ProductsScreen::setQuickAddOpen(bool open)
{
    // Kept even when the page is not built, though the row itself is then not made.
    m_quickAddOpen = open;
    if (!m_quickAddHolder)
        return;
    if (m_quickAddToggle) {
        m_quickAddToggle->setChecked(open);
        m_quickAddToggle->setIcon(
            glyphIcon(open ? kCatalogueListAddedGlyph : kCatalogueListAddGlyph, open ? TextTone::accent : TextTone::muted));
    }
    // The old row goes on opening as well as on closing, so an opened row starts with empty boxes
    // and no count.
    if (m_quickAdd) {
        delete m_quickAdd.data();
        m_quickAdd = nullptr;
    }
    if (open) {
        // The new row has no width yet, so the one `centred` will give it is worked out. If the
        // usual width allows it, a screen 544 wide leaves 544 - 24 = 520 and the fields start side
        // by side; at 543 they start stacked.
        const int rowWidth = std::min(width(), int(ResponsiveCenter::usualWidth)) - 2 * kCatalogueSide;
        m_quickAdd = new ProductQuickAddRow(m_container, [this] { setQuickAddOpen(false); },
                                            rowWidth >= ProductQuickAddRow::sideBySideWidth);
        m_quickAddHolder->layout()->addWidget(m_quickAdd);
    }
    m_quickAddHolder->parentWidget()->setVisible(open);
}

void ProductsScreen::toggleSelected(const QString& id)
{
    // `remove` returns false when the id was not in the set, and that is the case in which it is
    // added.
    if (!m_selected.remove(id))
        m_selected.insert(id);
    refreshSelection();
}

void ProductsScreen::endSelect()
{
    // Ticks and flag are cleared together before the refresh, which reads the mode afresh.
    m_selected.clear();
    m_selecting = false;
    refreshSelection();
}

// Returns the products in catalogue order, not in the order of ticking. Search and filter play no
// part, so a product ticked earlier and now hidden by a search is still acted on.
QList<Product> ProductsScreen::tickedProducts() const
{
    QList<Product> ticked;
    for (const Product& product : m_index.catalogue())
        if (m_selected.contains(product.id))
            ticked.append(product);
    return ticked;
}

// Actions ----------------------------------------------------------------------------------------

void ProductsScreen::openRoute(const QString& name, const QMap<QString, QString>& path)
{
    m_container.read(appRouterProvider).pushNamed(name, path);
}

void ProductsScreen::say(const QString& text)
{
    // A true result means the messenger took the text; otherwise it is shown on this screen's own
    // window.
    if (appMessengerKey.showSnackBar(text))
        return;
    SnackBar::showOn(window(), text);
}

// The selection ends even when `done` is less than `total`, and the message is given both numbers.
void ProductsScreen::report(int done, int total, const QString& verb)
{
    endSelect();
    say(bulkReport(done, total, verb));
}

void ProductsScreen::bulkDelete()
{
    // Copied before the question is asked, so a change to the ticks or the list meanwhile does not
    // alter what the answer applies to.
    const QList<Product> products = tickedProducts();
    if (products.isEmpty() || m_busy)
        return;
    m_tasks.start([this, products](CancellationToken shown) -> QCoro::Task<void> {
        const std::optional<bool> answer =
            co_await showAlertDialog(this, QStringLiteral("Delete %1 products?").arg(products.size()),
                                     QStringLiteral("This cannot be undone."), QStringLiteral("Cancel"),
                                     QStringLiteral("Delete"));
        // The answer has three states: empty when the dialog gave none, false and true. The
        // comparison holds for an empty answer too, so nothing is deleted without a clear yes.
        if (!shown || answer != true)
            co_return;
        const int done = co_await m_container.read(productsCatalogControllerProvider.notifier()).deleteAll(products);
        // If the screen has gone during the deletion, just the report is left out.
        if (shown)
            report(done, int(products.size()), QStringLiteral("deleted"));
    });
}

void ProductsScreen::bulkSetOnline()
{
    const QList<Product> products = tickedProducts();
    if (products.isEmpty() || m_busy)
        return;
    // Products with sizes are counted apart for the report, though the whole list goes to the
    // controller. With 5 ticked and 2 of them with sizes, the report gets 3 and 2.
    const int withSizes = int(std::count_if(products.begin(), products.end(), [](const Product& p) { return p.hasSizes(); }));
    m_tasks.start([this, products, withSizes](CancellationToken shown) -> QCoro::Task<void> {
        const int done = co_await m_container.read(productsCatalogControllerProvider.notifier()).setVisibleOnline(products);
        if (!shown)
            co_return;
        endSelect();
        say(listingReport(done, int(products.size()) - withSizes, withSizes));
    });
}

void ProductsScreen::bulkSetCategory()
{
    const QList<Product> products = tickedProducts();
    const QList<Category> categories = m_categories.value_or(QList<Category>());
    // Without categories the dialog would have no choice to offer, so it is not opened.
    if (products.isEmpty() || categories.isEmpty() || m_busy)
        return;
    m_tasks.start([this, products, categories](CancellationToken shown) -> QCoro::Task<void> {
        auto* dialog = new CategoryChoiceDialog(QStringLiteral("File %1 products under").arg(products.size()),
                                                categories, this);
        co_await awaitDialog(dialog, shown);
        // The choice is copied out and the dialog handed over for deletion before the test below,
        // so both ways out release it.
        const std::optional<QString> chosen = dialog->chosen;
        dialog->deleteLater();
        if (!shown || !chosen)
            co_return;
        const int done =
            co_await m_container.read(productsCatalogControllerProvider.notifier()).setCategory(products, *chosen);
        if (shown)
            report(done, int(products.size()), QStringLiteral("filed"));
    });
}

// Hands the ticked products to the function of `openProductLabelsProvider` and leaves the ticks
// on, as this method does not end the selection.
void ProductsScreen::bulkLabels()
{
    const QList<Product> products = tickedProducts();
    if (products.isEmpty())
        return;
    m_container.read(openProductLabelsProvider)(products);
}

void ProductsScreen::shareAllFromBanner()
{
    if (m_busy)
        return;
    // Counted before the sharing starts: once products are shared and the list is reloaded, the
    // private count falls and could no longer say how many were asked for.
    const int asked = privateCount();
    m_tasks.start([this, asked](CancellationToken shown) -> QCoro::Task<void> {
        const int shared = co_await m_container.read(productsCatalogControllerProvider.notifier()).shareAllPrivateProducts();
        if (shown)
            say(shareReport(shared, asked));
    });
}

}  // namespace brelvo
