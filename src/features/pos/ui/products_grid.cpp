/*
 * Shows the till's products as a scrolling grid that has widgets just for the rows in view.
 * ProductsGrid watches the site, scale, grouping and favourites and keeps the shared sizes and
 * categories; its Results and Favourites pages read these from it, so they must be updated before
 * a page refreshes. A refresh picks a message or builds a ProductsGridModel for the page's
 * ProductsGridView. The view turns the model into row geometry for its current width, then places
 * rows by the scroll bar's value, reusing tiles across layouts where the product and category are
 * unchanged.
 */
#include "features/pos/ui/products_grid.h"

#include "common_widgets/async_data_view.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "base/clock_provider.h"
#include "core/session/current_site.h"
#include "core/theme/category_paint.h"
#include "core/theme/text_role.h"
#include "features/pos/services/favorite_products_service.h"
#include "features/pos/ui/favorites/compact_favorites_panel.h"
#include "features/pos/ui/favorites/favorite_rows.h"
#include "features/pos/ui/favorites/favorites_look.h"
#include "features/products/data/products_cached_repository.h"
#include "utils/logging_providers.h"

#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace brelvo {

namespace {

// A run's heading: a dot in the category's accent and its name, "Other" without one.
class CategoryHeader : public QWidget {
public:
    // Copies the category instead of keeping the pointer into the model: setModel replaces the
    // model while the old headers still exist, and they may yet paint.
    CategoryHeader(const Category* category, bool first, QWidget* parent)
        : QWidget(parent), m_category(category ? std::optional<Category>(*category) : std::nullopt), m_first(first)
    {
        setObjectName(QStringLiteral("category-header"));
    }
    QString title() const { return m_category ? m_category->name : QStringLiteral("Other"); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The first heading's text line starts at 2; a later one has a 1 px rule and a 12 px gap
        // above it, so its line spans 13 to 33.
        double y = 2;
        if (!m_first) {
            painter.fillRect(QRectF(0, 0, width(), 1), tokens.rule);
            y = 1 + 12;
        }
        const QRectF line(4, y, width() - 4, 20);
        const PaintedSwatch& paint = m_category
                                         ? CategoryPaint::paint(&m_category->resolvedSwatch(), m_category->tone, tokens)
                                         : CategoryPaint::paint(nullptr, std::nullopt, tokens);
        painter.setPen(Qt::NoPen);
        painter.setBrush(paint.edge);
        // Centred on the 20 px line: with y = 2 the centre is 12 and the dot covers 7 to 17. It
        // ends at x = 14, and the name starts 8 px further on, at 4 + 18 = 22.
        painter.drawEllipse(QRectF(line.left(), line.center().y() - 5, 10, 10));
        painter.setPen(tokens.inkMuted);
        painter.setFont(textFont(TextRole::titleMedium, font(), QFont::DemiBold));
        painter.drawText(line.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title());
    }

private:
    std::optional<Category> m_category;
    bool m_first;
};

// The last cell: a rounded outline with a plus and "Add New", to the product add screen.
class AddNewProductButton : public QAbstractButton {
public:
    AddNewProductButton(double labelSize, QWidget* parent) : QAbstractButton(parent), m_labelSize(labelSize)
    {
        setObjectName(QStringLiteral("add-new-product-button"));
        setText(QStringLiteral("Add New"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen draws centred on its path, so the half pixel inset keeps the whole 1 px outline
        // inside the widget instead of clipping its outer half.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(tokens.rule, 1));
        // A new painter has no brush, so the button is filled just while it is held down, with a
        // faint tint of the ink colour.
        if (isDown())
            painter.setBrush(QColor(tokens.ink.red(), tokens.ink.green(), tokens.ink.blue(), 20));
        painter.drawRoundedRect(box, height() / 2.0, height() / 2.0);
        const double iconSize = 1.8 * m_labelSize;
        QFont font(QString::fromLatin1(kTextFamily));
        // Qt rejects a pixel size of 0 or less, which a very small label size would round to.
        font.setPixelSize(std::max(1, int(std::lround(m_labelSize))));
        const double textHeight = QFontMetricsF(font).height();
        // Centres the icon, a 2 px gap and one line of text as a block. With height 100, label
        // size 10 and a text height of 12, the icon is 18 and top is (100 - 18 - 2 - 12) / 2 = 34,
        // so the text starts at 54. Wrapped text grows downwards from there and does not move the
        // icon.
        const double top = (height() - iconSize - 2 - textHeight) / 2;
        paintPosIcon(painter, PosIcon::addCircleOutline, QRectF((width() - iconSize) / 2, top, iconSize, iconSize),
                     tokens.inkMuted);
        painter.setPen(tokens.inkMuted);
        paintClampedText(painter, QRectF(4, top + iconSize + 2, width() - 8, height() - top - iconSize - 2),
                         text(), font, 2, Qt::AlignTop);
    }

private:
    double m_labelSize;
};

}  // namespace

ProductsGridView::ProductsGridView(Context context, QWidget* parent)
    : QAbstractScrollArea(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("products-grid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets whatever lies behind the grid show through between the tiles.
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
}

// Takes over the model and lays it out at once. The scroll bar policy is set before relayout
// because a bar that appears or goes can change the viewport's width, which the layout is computed
// from.
void ProductsGridView::setModel(ProductsGridModel model)
{
    m_model = std::move(model);
    // Grouped grids always scroll, also when short.
    setVerticalScrollBarPolicy(m_model.grouped() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    // No viewport has this width, so relayout computes a new layout even though the real width is
    // unchanged.
    m_layoutWidth = -1;
    relayout();
}

// Unchanged sizes return early: the pages call this on every refresh just before setModel, and
// without the test each refresh would lay out twice.
void ProductsGridView::setSizes(const ProductsGridSizes& sizes)
{
    const ProductsGridSizes& was = m_context.sizes;
    if (sizes.tileWidth == was.tileWidth && sizes.tileHeight == was.tileHeight && sizes.labelSize == was.labelSize)
        return;
    m_context.sizes = sizes;
    m_layoutWidth = -1;
    relayout();
}

// Covers the rows that have widgets now, not every product of the model. The search is recursive
// because a tile is the child of its row's holder, not of the viewport.
QList<ProductButton*> ProductsGridView::tiles() const
{
    return viewport()->findChildren<ProductButton*>();
}

void ProductsGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

// The deltas are not needed: placeVisible works out each row's position afresh from the bar's
// value, so rounding cannot add up over many scroll steps.
void ProductsGridView::scrollContentsBy(int, int)
{
    placeVisible();
}

bool ProductsGridView::viewportEvent(QEvent* event)
{
    return QAbstractScrollArea::viewportEvent(event);
}

// Recomputes the layout when the width differs from the last one, then sets the scroll range and
// places the rows. A change of height alone keeps the layout and the rows still in view.
void ProductsGridView::relayout()
{
    const double width = viewport()->width();
    // The rows of the last layout go once the new one is placed, with the tiles it did not take.
    QHash<int, QWidget*> lastRows;
    if (width != m_layoutWidth) {
        m_layoutWidth = width;
        // m_rows is keyed by row index, which means something else in the new layout. Emptying it
        // makes placeVisible build each row again instead of keeping one with the wrong content.
        lastRows = std::exchange(m_rows, {});
        for (QWidget* row : std::as_const(lastRows))
            for (ProductButton* tile : row->findChildren<ProductButton*>(QString(), Qt::FindDirectChildrenOnly))
                m_spareTiles.insert(tile->product().id, tile);
        m_layout = ProductsGridLayout::of(m_model, width, m_context.sizes.tileWidth, m_context.sizes.tileHeight);
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // A layout 1000.4 high in a viewport of 600 scrolls to 1001 - 600 = 401; a short one gets 0.
    // The new range can clamp the bar's value, which calls placeVisible through scrollContentsBy,
    // so m_layout must already be the new one here.
    bar->setRange(0, std::max(0, int(std::ceil(m_layout.height)) - viewport()->height()));
    placeVisible();
    // What is left here is owned by the old rows and is deleted with them, so the pointers must
    // not outlive this call. Reused tiles have a new parent by now; had the rows been deleted
    // before placeVisible, those tiles would have gone too.
    m_spareTiles.clear();
    for (QWidget* row : std::as_const(lastRows))
        delete row;
}

// Makes m_rows match the range in view: deletes rows outside it, builds the missing ones and moves
// all to the current offset. The range is half open, so equal ends mean no rows.
void ProductsGridView::placeVisible()
{
    const int offset = verticalScrollBar()->value();
    const auto [first, last] = m_layout.rowsIn(offset, offset + viewport()->height());
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (it.key() < first || it.key() >= last) {
            // The row's tiles go with it. Scrolling back builds new ones, as the spare tiles are
            // filled during a relayout alone.
            delete it.value();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i < last; ++i) {
        // Looking up a missing index inserts a null pointer, and the reference lets the new row be
        // stored in that same entry.
        QWidget*& row = m_rows[i];
        if (!row) {
            row = buildRow(m_layout.rows[i]);
            // A child added to a parent that is already visible stays hidden until it is shown.
            row->show();
        }
        // Rounds the row's top before taking off the offset, so the spacing between rows stays the
        // same at every scroll position: a top of 250.4 at offset 200 gives 50.
        row->move(0, int(std::lround(m_layout.rows[i].top)) - offset);
    }
}

// Builds the widget for one row, a heading or a holder with tiles, as a child of the viewport. The
// vertical position is left to placeVisible.
QWidget* ProductsGridView::buildRow(const ProductsGridRow& row)
{
    const int width = viewport()->width();
    if (row.kind == ProductsGridRow::Kind::header) {
        const ProductRun& run = m_model.runs()[row.run];
        // A negative index marks a run without a category, which gets the "Other" heading.
        const Category* category = run.category < 0 ? nullptr : &m_model.categories()[run.category];
        auto* header = new CategoryHeader(category, row.firstHeader, viewport());
        header->setGeometry(int(ProductsGridLayout::kLeft), 0, width - int(ProductsGridLayout::kLeft), int(row.height));
        return header;
    }
    auto* holder = new QWidget(viewport());
    holder->resize(width, int(std::ceil(row.height)));
    const double pad = ProductsGridLayout::kCellPadding;
    // Takes the padding off both sides of the cell: with a padding of 4, a cell 100 wide holds a
    // tile of 92. The lower bound of 0 guards against a negative size in a very narrow viewport.
    const QSizeF tile(std::max(0.0, m_layout.cellWidth - 2 * pad), std::max(0.0, m_layout.cellHeight - 2 * pad));
    auto place = [&](QWidget* cell, int column) {
        cell->setGeometry(QRectF(m_layout.cellLeft(column) + pad, pad, tile.width(), tile.height()).toRect());
    };
    // The row holds the products from begin up to but not including end, while columns count from
    // 0 in each row. With begin 8 and end 11 the tiles take columns 0 to 2, and the add button, if
    // the row has it, takes column 3.
    int column = 0;
    for (int p = row.begin; p < row.end; ++p, ++column)
        place(tileFor(p, tile, holder), column);
    if (row.addNew) {
        auto* addNew = new AddNewProductButton(m_context.sizes.labelSize, holder);
        connect(addNew, &QAbstractButton::clicked, this, [go = m_context.go] {
            // Calling an empty std::function throws, so each callback is tested before use, here
            // and in tileFor.
            if (go)
                go(QStringLiteral("productAdd"), {});
        });
        place(addNew, column);
    }
    return holder;
}

// The tile of the last layout when its product and category are the same, else a new one.
ProductButton* ProductsGridView::tileFor(int index, QSizeF size, QWidget* holder)
{
    const Product& product = m_model.products()[index];
    const Category* category = m_model.categoryOf(index);
    // Taking the tile out of the hash keeps it from being placed twice. A tile that fails the
    // comparison stays in its old row and is deleted with it. Size is not compared, since setTile
    // applies the new one.
    if (ProductButton* kept = m_spareTiles.take(product.id);
        kept && kept->product() == product
        && kept->category() == (category ? std::optional(*category) : std::nullopt)) {
        // Has to be read before setParent, which hides the widget and makes it lose the focus. For
        // the same reason the tile is shown again afterwards.
        const bool focused = kept->hasFocus();
        kept->setParent(holder);
        kept->setTile(size, m_context.sizes.labelSize);
        kept->show();
        if (focused)
            kept->setFocus();
        return kept;
    }
    return new ProductButton(
        *m_context.container, product, category, size, m_context.sizes.labelSize,
        [tap = m_context.onTap, id = product.id](const QRectF& origin) {
            if (tap)
                tap(id, origin);
        },
        [go = m_context.go](const QString& id) {
            if (go)
                go(QStringLiteral("productEdit"), {{QStringLiteral("id"), id}});
        },
        false, holder);
}

// Reads the ids once without watching them. ProductsGrid watches the same provider and calls
// rebuild on a change, which brings the results back here.
static QSet<QString> favouriteIdsNow(ProviderContainer& container)
{
    const QStringList* ids = container.read(favoriteProductsServiceProvider).valueOrNull();
    return ids ? QSet<QString>(ids->begin(), ids->end()) : QSet<QString>{};
}

// The search results: "No products found" or the grid.
class ProductsGrid::Results : public QWidget {
public:
    Results(ProductsGrid& owner, QWidget* parent) : QWidget(parent), m_owner(owner), m_stack(new QStackedLayout(this))
    {
        m_empty = new QLabel(QStringLiteral("No products found"), this);
        m_empty->setAlignment(Qt::AlignCenter);
        setTextRole(m_empty, TextRole::bodyLarge, TextTone::muted);
        // The view gets its own copy of the context, so a later change of scale reaches it through
        // setSizes in refresh.
        m_view = new ProductsGridView(owner.m_context, this);
        m_stack->addWidget(m_empty);
        m_stack->addWidget(m_view);
    }
    void setData(const QList<Product>& products)
    {
        m_products = products;
        refresh();
    }
    // Builds the model again from the products last received, so a change of scale, grouping,
    // categories or favourites needs no new search. With no products the hidden grid keeps its
    // previous model.
    void refresh()
    {
        if (m_products.isEmpty()) {
            m_stack->setCurrentWidget(m_empty);
            return;
        }
        ProviderContainer& container = m_owner.m_container;
        const ProductsGridOptions options{
            .favouritesView = false,
            .searching = !container.read(productsSearchQueryStateProvider).isEmpty(),
            .groupByCategory = container.read(productsGroupByCategoryProvider),
            // Those stand in the favourites strip above; none while the favourites load.
            .favouriteIds = favouriteIdsNow(container),
        };
        m_view->setSizes(m_owner.m_context.sizes);
        m_view->setModel(ProductsGridModel::build(m_products, m_owner.m_categories, options));
        m_stack->setCurrentWidget(m_view);
    }
    // Returns the grid even while "No products found" is on show, unlike the view() of Favourites.
    ProductsGridView* view() const { return m_view; }

private:
    ProductsGrid& m_owner;
    QStackedLayout* m_stack;
    QLabel* m_empty;
    ProductsGridView* m_view;
    QList<Product> m_products;
};

// The favourites view: the favourite products in their stored order. It exists only while it
// is shown, so the till reads the whole products list only then.
class ProductsGrid::Favourites : public QWidget {
public:
    Favourites(ProductsGrid& owner, QWidget* parent)
        : QWidget(parent), m_owner(owner), m_consumer(owner.m_container), m_stack(new QStackedLayout(this))
    {
        setObjectName(QStringLiteral("favorites-view"));
        m_loading = new QWidget(this);
        auto* loadingColumn = new QVBoxLayout(m_loading);
        loadingColumn->addWidget(new ProgressSpinner(36, owner.m_container.read(clockProvider)), 0, Qt::AlignCenter);
        m_message = new QLabel(this);
        m_message->setObjectName(QStringLiteral("favorites-view-message"));
        m_message->setAlignment(Qt::AlignCenter);
        setTextRole(m_message, TextRole::bodyLarge, TextTone::muted);
        m_empty = favoritesEmptyState(QStringLiteral("favorites-view-empty"), TextRole::bodyMedium, TextTone::muted, this);
        m_view = new ProductsGridView(owner.m_context, this);
        for (QWidget* page : {m_loading, static_cast<QWidget*>(m_message), m_empty, static_cast<QWidget*>(m_view)})
            m_stack->addWidget(page);

        // Set up after the pages, which refresh switches between. The ids and the products may
        // arrive in either order, so each callback stores its part and refresh judges both.
        m_consumer.watch(favoriteProductsServiceProvider, [this](const AsyncValue<QStringList>& ids) {
            m_ids = ids;
            refresh();
        });
        m_consumer.watch(productsListFutureProvider, [this](const AsyncValue<QList<Product>>& products) {
            m_products = products;
            refresh();
        });
    }

    // Picks the page from the two values, ids first: an empty list of favourites is shown as such
    // without waiting for the products, and a failure to load the ids is reported before one of
    // the products.
    void refresh()
    {
        const QStringList* ids = m_ids.latestValue();
        // A current error wins even over an older list. Without a list an earlier error counts
        // too, so the message stays instead of giving way to the spinner.
        if (m_ids.hasError() || (!ids && m_ids.latestError()))
            return say(QStringLiteral("Error loading favorites"));
        if (!ids)
            return m_stack->setCurrentWidget(m_loading);
        if (ids->isEmpty())
            return m_stack->setCurrentWidget(m_empty);
        const QList<Product>* products = m_products.latestValue();
        if (m_products.hasError())
            return say(QStringLiteral("Error loading products"));
        if (!products)
            return m_stack->setCurrentWidget(m_loading);
        const QList<Product> favourites = favoriteProducts(*ids, *products);
        // There can be ids while none of them leads to a product in the list; this is told apart
        // from having no favourites at all.
        if (favourites.isEmpty())
            return say(QStringLiteral("No favorite products found"));
        m_view->setSizes(m_owner.m_context.sizes);
        m_view->setModel(ProductsGridModel::build(favourites, m_owner.m_categories, {.favouritesView = true}));
        m_stack->setCurrentWidget(m_view);
    }
    // Null while the spinner or a message is showing, so a caller does not get a grid that is
    // hidden behind it.
    ProductsGridView* view() const { return m_stack->currentWidget() == m_view ? m_view : nullptr; }

private:
    void say(const QString& text)
    {
        m_message->setText(text);
        m_stack->setCurrentWidget(m_message);
    }

    ProductsGrid& m_owner;
    ProviderConsumer m_consumer;
    QStackedLayout* m_stack;
    QWidget* m_loading;
    QLabel* m_message;
    QWidget* m_empty;
    ProductsGridView* m_view;
    AsyncValue<QStringList> m_ids;
    AsyncValue<QList<Product>> m_products;
};

ProductsGrid::ProductsGrid(ProviderContainer& container, ProductTapAction onTap, AreaGo go, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container),
      m_context{&container, std::move(onTap), go, ProductsGridSizes::forScale(ProductsGridScale::kStart)},
      m_stack(new QStackedLayout(this)), m_noSite(new QLabel(this)), m_body(new QWidget(this)),
      m_bar(new ProductsFilterBar(container, go, m_body)), m_content(new QStackedLayout)
{
    setObjectName(QStringLiteral("products-grid-column"));
    m_noSite->setAlignment(Qt::AlignCenter);
    setTextRole(m_noSite, TextRole::bodyLarge, TextTone::muted);
    // A stacked layout shows the first page added to it, so the column starts on the label until a
    // site arrives.
    m_stack->addWidget(m_noSite);
    m_stack->addWidget(m_body);

    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* barBox = new QVBoxLayout;
    barBox->setContentsMargins(20, 2, 20, 2);
    barBox->addWidget(m_bar);
    column->addLayout(barBox);
    column->addSpacing(4);
    // The strip of favourites, whenever the favourites view is not already shown.
    m_favoritesSlot = new QWidget(m_body);
    auto* slot = new QVBoxLayout(m_favoritesSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    // Uses m_context.onTap because the onTap parameter was already moved from in the initializer
    // list.
    m_favoritesPanel = new CompactFavoritesPanel(container, m_context.onTap,
                                                 QSizeF(m_context.sizes.tileWidth, m_context.sizes.tileHeight),
                                                 m_context.sizes.labelSize);
    slot->addWidget(m_favoritesPanel);
    column->addWidget(m_favoritesSlot);
    column->addLayout(m_content, 1);

    AsyncDataViewOptions options;
    options.skipLoadingOnReload = true;
    // The page is created on demand by this function, so rebuild and gridView have to allow for
    // there being no Results yet.
    m_results = new AsyncDataView<QList<Product>>([this] { return new Results(*this, nullptr); },
                                                  &container.read(debugLoggerProvider), options, {}, m_body);
    m_content->addWidget(m_results);

    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>& site) { showSite(site); });
    m_consumer.watch(productsGridScaleProvider, [this](int scale) {
        // The sizes go into m_context before rebuild, since both pages copy them from there. The
        // strip above the grid is not part of rebuild and gets them directly.
        m_context.sizes = ProductsGridSizes::forScale(scale);
        m_favoritesPanel->setSizes(QSizeF(m_context.sizes.tileWidth, m_context.sizes.tileHeight),
                                   m_context.sizes.labelSize);
        rebuild();
    });
    m_consumer.watch(productsGroupByCategoryProvider, [this](bool) { rebuild(); });
    // The favourite ids are part of the options for the results' model, so a changed list needs a
    // new model there as well.
    m_consumer.watch(favoriteProductsServiceProvider, [this](const AsyncValue<QStringList>&) { rebuild(); });
    m_consumer.watch(showFavoritesViewProvider, [this](bool on) {
        // Deleting the page also takes it out of the stacked layout. The pointer is cleared at
        // once because rebuild and gridView use it to tell which view is on.
        delete m_favourites;
        m_favourites = nullptr;
        if (on) {
            m_favourites = new Favourites(*this, m_body);
            m_content->addWidget(m_favourites);
        }
        m_content->setCurrentWidget(on ? static_cast<QWidget*>(m_favourites) : m_results);
        // Hides the slot around the panel, which leaves the panel's own visibility setting as it
        // is.
        m_favoritesSlot->setVisible(!on);
    });
    m_results->watch(m_consumer, productsSearchResultsProvider);
}

ProductsGrid::~ProductsGrid() = default;

// The grid of the view that is on, or null when the favourites show another page or the results do
// not exist yet.
ProductsGridView* ProductsGrid::gridView() const
{
    if (m_favourites)
        return m_favourites->view();
    auto* results = dynamic_cast<Results*>(m_results->content());
    return results ? results->view() : nullptr;
}

void ProductsGrid::showSite(const AsyncValue<std::optional<Site>>& site)
{
    const std::optional<Site>* value = site.latestValue();
    // Two cases lead past this test: no value at all, and a value that says no site is chosen.
    if (value && *value) {
        m_hasSite = true;
        // A site update that leaves the categories alone does not rebuild the tiles. When they
        // differ they are stored first, because the pages read them from here while rebuilding.
        if ((*value)->categories != m_categories) {
            m_categories = (*value)->categories;
            rebuild();
        }
        m_stack->setCurrentWidget(m_body);
        return;
    }
    m_hasSite = false;
    // Stays blank while loading, so that "No site selected" does not flash up before the site is
    // known.
    m_noSite->setText(site.isLoading() ? QString() : QStringLiteral("No site selected"));
    m_stack->setCurrentWidget(m_noSite);
}

// Refreshes both pages from the data they hold. The results are included even while the favourites
// cover them, so they are up to date when they come back into view.
void ProductsGrid::rebuild()
{
    if (!m_results)
        return;
    if (auto* results = dynamic_cast<Results*>(m_results->content()))
        results->refresh();
    if (m_favourites)
        m_favourites->refresh();
}

}  // namespace brelvo
