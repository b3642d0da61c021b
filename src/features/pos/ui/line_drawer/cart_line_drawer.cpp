/*
 * Shows one cart line for editing, either as a floating panel beside the cart or filling its place
 * with a way back. Changes in the watched providers lead to refresh, which gathers the facts, has
 * drawerBodyOf choose what to show, and then shows the spinner, a message or the editor. The
 * editor is built once and updateEditor brings its parts up to date with the line. User input goes
 * the other way, to the line's controller, whose new value comes back through the same watch.
 * Coroutines that wait for dialogs or storage run in m_tasks.
 */
#include "features/pos/ui/line_drawer/cart_line_drawer.h"

#include "common_widgets/async_data_alerts.h"
#include "common_widgets/error_message_widget.h"
#include "common_widgets/item_quantity_selector_double.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/scrolling_side_panel.h"
#include "common_widgets/status_pill.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_site.h"
#include "core/theme/category_paint.h"
#include "core/theme/text_role.h"
#include "features/auth/ui/pin_code_hooks.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/pos/services/cart_line_look.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/ui/cart/discount_dialog.h"
#include "features/pos/ui/cart_list/cart_note_field.h"
#include "features/pos/ui/options/size_picker.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/ui/options/product_options_hooks.h"
#include "utils/currency_formatter.h"
#include "utils/double_extensions.h"
#include "utils/error_handlers.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brelvo {

namespace {

constexpr int kDrawerRadius = 12;
constexpr int kOptionsReserve = 320;
// The least height the options get beside, even when the host is so low that the reserve leaves
// less.
constexpr int kOptionsFloor = 160;
constexpr double kLineDetailsGap = 4;

QFrame* drawerDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QLabel* drawerLabel(const QString& text, TextRole role = TextRole::bodyMedium, TextTone tone = TextTone::ink)
{
    auto* label = new QLabel(text);
    setTextRole(label, role, tone);
    return label;
}

// A row of a label taking the free width and a value at the end.
QWidget* amountRow(QWidget* label, QWidget* value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label, 1);
    if (value)
        layout->addWidget(value);
    return row;
}

// The button is the connection's context and the callback is stored in the connection, so both go
// with the button. An empty callback makes a press do nothing.
QPushButton* drawerTextButton(const QString& text, const QString& tooltip, std::function<void()> onPressed)
{
    auto* button = new QPushButton(text);
    button->setProperty("variant", "text");
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, button, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    return button;
}

QToolButton* drawerIconButton(PosIcon icon, const QString& tooltip)
{
    auto* button = new QToolButton;
    button->setIcon(posIcon(icon, TextTone::ink));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setMinimumSize(40, 40);
    return button;
}

// The product's top-level option that a change belongs to: the option itself or one of its
// choices has the id.
const ProductOption* groupOf(const Product& product, const std::optional<QString>& first,
                             const std::optional<QString>& second)
{
    // With a group that holds the choices small and large, any of the three ids gives that group.
    // Both ids are tried on one group before the next, an absent id is skipped, and choices are
    // searched one level deep. The result points into the product and must not outlive it.
    for (const ProductOption& group : product.options) {
        for (const std::optional<QString>& id : {first, second}) {
            if (!id)
                continue;
            if (group.id == *id)
                return &group;
            for (const ProductOption& choice : group.options)
                if (choice.id == *id)
                    return &group;
        }
    }
    return nullptr;
}

// Carries over just the id and the name, with empty text where the line has none; the other fields
// keep their defaults.
QList<ProductOption> chosenAsOptions(const QList<CartItemOption>& options)
{
    QList<ProductOption> chosen;
    for (const CartItemOption& option : options)
        chosen.push_back(ProductOption{.id = option.id.value_or(QString()), .name = option.name.value_or(QString())});
    return chosen;
}

bool hasActiveSize(const Product& product)
{
    return std::any_of(product.variants.begin(), product.variants.end(),
                       [](const ProductVariant& variant) { return variant.active; });
}

const Category* categoryOf(const std::optional<Site>& site, const std::optional<QString>& id)
{
    if (!site || !id)
        return nullptr;
    for (const Category& category : site->categories)
        if (category.id == *id)
            return &category;
    return nullptr;
}

// The bar in the colour of the product's category at the start of the beside header.
class CategoryBar : public QWidget {
public:
    explicit CategoryBar(std::function<const Category*()> category) : m_category(std::move(category))
    {
        setFixedSize(4, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        const Category* category = m_category();
        const PaintedSwatch& colours = category ? CategoryPaint::paint(&category->resolvedSwatch(), category->tone, tokens)
                                                : CategoryPaint::paint(nullptr, std::nullopt, tokens);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.edge);
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    std::function<const Category*()> m_category;
};

}  // namespace

CartLineDrawer::CartLineDrawer(ProviderContainer& container, CartLineDrawerInputs inputs, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_inputs(std::move(inputs)),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "CartLineDrawer"); })
{
    setObjectName(QStringLiteral("CartLineDrawer"));
    // The key picks the controller that holds the line being edited. An item that is given but has
    // no id gets an empty text and not nullopt, so it stays distinct from a new line of the same
    // product.
    m_key = CartItemScreenKey{.existingItemId = m_inputs.item ? std::optional(m_inputs.item->id.value_or(QString()))
                                                              : std::nullopt,
                              .productId = productIdLookedUp()};
    if (beside()) {
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedWidth(besideWidth);
    }

    m_stack = new QStackedLayout(this);
    // The one-pixel margin beside leaves room for the border that paintEvent draws; without it the
    // views would cover it.
    m_stack->setContentsMargins(beside() ? QMargins(1, 1, 1, 1) : QMargins());
    auto* loading = new QWidget;
    auto* centre = new QVBoxLayout(loading);
    centre->addWidget(new ProgressSpinner, 0, Qt::AlignCenter);
    if (beside())
        loading->setFixedHeight(loadingHeight);
    m_loading = loading;
    m_stack->addWidget(m_loading);

    // A line of a past order does not change here, so it is drawn once and no provider is watched.
    if (m_inputs.readOnly && m_inputs.item) {
        refresh();
        return;
    }

    m_consumer.watch(cartProvider, [this](const AsyncValue<std::optional<Cart>>& cart) {
        AsyncDataAlerts::showAlertDialogOnError(cart, this, m_tasks);
        refresh();
    });
    m_consumer.watch(productFutureProvider(productIdLookedUp()), [this](const AsyncValue<std::optional<Product>>& product) {
        // Stored before the redraw, because refreshOnce works from this member and does not ask
        // the provider.
        m_productValue = product;
        refresh();
    });
    // The values handed over are not used here; they trigger a redraw, and the methods below read
    // the current ones from the container.
    for (const auto* flag : {&isCartScreenLockedProvider, &showItemNoteProvider, &showItemDetailsProvider})
        m_consumer.watch(*flag, [this](bool) { refresh(); });
    m_consumer.watch(isCartReadOnlyProvider, [this](bool) { refresh(); });
    // The balance is on the Pay button, so each change of it has to redraw the drawer.
    m_consumer.watch(cartBalancePaymentProvider, [this](double) { refresh(); });
    // The size picker's counts follow the site's stock.
    m_consumer.watch(stockSummariesListFutureProvider, [this](const AsyncValue<QList<StockSummary>>&) { refresh(); });

    // Once the first frame is up, the note field starts closed; the details stay as they were.
    QTimer::singleShot(0, this, [this] { m_container.read(showItemNoteProvider.notifier()).set(false); });
}

CartLineDrawer::~CartLineDrawer() = default;

QString CartLineDrawer::productIdLookedUp() const
{
    // An id given outright goes before the item's own; with neither, the result is an empty text.
    if (m_inputs.productId)
        return *m_inputs.productId;
    if (m_inputs.item && m_inputs.item->productId)
        return *m_inputs.item->productId;
    return QString();
}

std::optional<CartItem> CartLineDrawer::line() const
{
    if (const CartItem* value = m_lineValue.latestValue())
        return *value;
    return std::nullopt;
}

CartItemScreenController* CartLineDrawer::controller() const
{
    // Null until refreshOnce has started to watch the line, so handlers test it before use. Asking
    // earlier would read the line's provider before a product has been loaded for it.
    if (!m_watchingLine)
        return nullptr;
    return &m_container.read(cartItemScreenControllerProvider(m_key).notifier());
}

bool CartLineDrawer::readOnly() const
{
    return m_container.read(isCartReadOnlyProvider);
}

bool CartLineDrawer::layby() const
{
    // A cart that has not loaded counts as no layby.
    const std::optional<Cart>* cart = m_container.read(cartProvider).latestValue();
    return cart && *cart && (*cart)->laybyId.has_value();
}

void CartLineDrawer::showMessage(const QString& kind, const std::function<QWidget*()>& build)
{
    // The build function runs when the kind changes. While the same kind stays, the view already
    // made is kept with the text it got then, so frequent refreshes do not rebuild it.
    if (m_message && m_messageKind == kind) {
        m_stack->setCurrentWidget(m_message);
        return;
    }
    QWidget* view = build();
    // Set before showOnly, which clears the kind only when it shows the spinner or the editor.
    m_messageKind = kind;
    showOnly(inPanel(view));
}

void CartLineDrawer::showOnly(QWidget* view)
{
    // The spinner and the editor are kept for the drawer's life, while a message is thrown away
    // when another view replaces it. It is deleted later and not at once, as the change may have
    // been started by a control inside it.
    if (m_message && m_message != view) {
        m_stack->removeWidget(m_message);
        m_message->deleteLater();
        m_message = nullptr;
    }
    if (view != m_loading && view != m_editor)
        m_message = view;
    else
        m_messageKind.clear();
    if (m_stack->indexOf(view) < 0)
        m_stack->addWidget(view);
    m_stack->setCurrentWidget(view);
    updateGeometry();
}

QWidget* CartLineDrawer::inPanel(QWidget* content)
{
    if (beside())
        return content;
    return new ScrollingSidePanel({{content, 1}});
}

void CartLineDrawer::refresh()
{
    // A value published while the drawer redraws (the line's first value) redraws it once more.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    do {
        // Cleared before the pass and not after it, so that a request made during the pass is seen
        // by the loop.
        m_refreshAgain = false;
        refreshOnce();
    } while (m_refreshAgain);
    m_refreshing = false;
}

void CartLineDrawer::refreshOnce()
{
    // A past order's line goes before layby, so for it the cart is not read at all.
    const bool pastOrderLine = m_inputs.readOnly && m_inputs.item;
    const bool laybyLine = !pastOrderLine && m_inputs.item && layby();
    const DrawerFacts facts{.pastOrderLine = pastOrderLine,
                            .product = m_productValue,
                            .productId = productIdLookedUp(),
                            .laybyLine = laybyLine,
                            .line = m_lineValue};
    if (drawerEditsLine(facts)) {
        // Relies on drawerEditsLine saying yes only once a product has loaded; otherwise there is
        // nothing to dereference.
        const Product& loaded = **m_productValue.latestValue();
        // Compared by value: a reload that brings an equal product does not count as a change and
        // does not by itself build the line again.
        const bool productChanged = !m_product || !(*m_product == loaded);
        if (productChanged)
            m_product = loaded;
        if (!m_watchingLine) {
            // Set before the watch starts, so the line is watched once however often the drawer
            // refreshes, and so that controller() below is no longer null.
            m_watchingLine = true;
            m_consumer.watch(cartItemScreenControllerProvider(m_key), [this](const AsyncValue<CartItem>& value) {
                m_lineValue = value;
                refresh();
            });
        }
        // Only the first call makes the line; a product read again leaves the line as edited.
        if (productChanged || m_lineValue.isLoading())
            controller()->build(m_inputs.item, m_product);
    } else if (const std::optional<Product>* loaded = m_productValue.latestValue(); loaded && *loaded) {
        m_product = **loaded;
    }

    const DrawerBody body = drawerBodyOf(facts);
    using Kind = DrawerBody::Kind;
    switch (body.kind) {
    case Kind::loading: showOnly(m_loading); return;
    case Kind::orderLine: {
        const CartItem line = *m_inputs.item;
        showMessage(QStringLiteral("readOnly"), [this, line] {
            return lineSummaryView(line, QStringLiteral("line-drawer-read-only"), QStringLiteral("Order item"),
                                   QStringLiteral("Items of a past order cannot be edited here."));
        });
        return;
    }
    case Kind::productFailed:
    case Kind::lineFailed:
        // Two kinds for the same sort of view, so going from one failure to the other makes a new
        // message with its own text.
        showMessage(body.kind == Kind::productFailed ? QStringLiteral("product-error") : QStringLiteral("line-error"),
                    [&body] { return new ErrorMessageWidget(body.message); });
        return;
    case Kind::productMissing:
        showMessage(QStringLiteral("not-found"), [&body] {
            auto* text = new QLabel(body.message);
            text->setObjectName(QStringLiteral("line-drawer-not-found"));
            text->setAlignment(Qt::AlignCenter);
            text->setMargin(16);
            setTextRole(text, TextRole::headlineSmall, TextTone::ink);
            return text;
        });
        return;
    case Kind::layby: {
        const CartItem line = this->line().value_or(*m_inputs.item);
        showMessage(QStringLiteral("layby"), [this, line] {
            return lineSummaryView(line, QStringLiteral("line-drawer-layby"), QStringLiteral("Layby Order"),
                                   QStringLiteral("Items on layby cannot be edited."));
        });
        return;
    }
    case Kind::editor:
        // Built on first need and then kept. It is filled before it is shown, so the values of an
        // earlier pass are not seen for a moment.
        if (!m_editor)
            buildEditor();
        updateEditor(*line());
        showOnly(m_editor);
        return;
    }
}

// Puts the fixed frame together: the setup methods must run first, since they make the parts
// placed below. The size picker, the options and the quantity control are still absent here;
// updateEditor adds them, as they need the product and the line.
void CartLineDrawer::buildEditor()
{
    QWidget* header = setupHeader();
    setupSizes();
    setupCourse();
    setupOptions();
    setupQuantity();
    setupFooter();
    QWidget* noteHolder = setupNote();
    QWidget* actionHolder = setupAction();

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(drawerDivider());
    layout->addWidget(m_sizes);
    layout->addWidget(m_courseRow);
    // Beside, the options take their own height, capped by updateOptionsHeight; otherwise they
    // take the free height and push the rest to the bottom.
    layout->addWidget(m_optionsSection, beside() ? 0 : 1);
    auto* thin = drawerDivider();
    thin->setObjectName(QStringLiteral("line-drawer-thin-divider"));
    layout->addWidget(thin);
    for (QWidget* part : {m_quantityRow, m_footerTop, noteHolder, m_footerBottom, actionHolder}) {
        layout->addSpacing(8);
        layout->addWidget(part);
    }
    if (beside()) {
        m_editor = column;
    } else {
        auto* panel = new ScrollingSidePanel({{column, 1}});
        m_editor = panel;
    }
    m_stack->addWidget(m_editor);
}

// Beside, the header starts with the category's bar and ends with a close button; otherwise a back
// arrow stands at the start. Both buttons just call onClose and leave the rest to the owner.
QWidget* CartLineDrawer::setupHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("line-drawer-header"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(beside() ? 16 : 4, 8, 8, 4);
    headerRow->setSpacing(8);
    if (beside()) {
        m_categoryBar = new CategoryBar([this]() -> const Category* {
            const std::optional<Site>* site = m_container.read(currentSiteProvider).latestValue();
            return categoryOf(site ? *site : std::nullopt, m_product ? m_product->categoryId : std::nullopt);
        });
        headerRow->addWidget(m_categoryBar);
    } else {
        QToolButton* back = drawerIconButton(PosIcon::arrowBack, QStringLiteral("Return to cart"));
        back->setObjectName(QStringLiteral("line-drawer-back"));
        connect(back, &QToolButton::clicked, this, [this] {
            if (m_inputs.onClose)
                m_inputs.onClose();
        });
        headerRow->addWidget(back);
    }
    m_name = drawerLabel(QString(), TextRole::headlineSmall);
    m_name->setObjectName(QStringLiteral("line-drawer-name"));
    m_name->setWordWrap(true);
    // Room for two wrapped lines: at a line spacing of 28 that is 58 pixels. A longer name is cut
    // off there.
    m_name->setMaximumHeight(m_name->fontMetrics().lineSpacing() * 2 + 2);
    headerRow->addWidget(m_name, 1);
    m_menu = drawerIconButton(PosIcon::moreVert, QString());
    m_menu->setObjectName(QStringLiteral("line-drawer-menu"));
    connect(m_menu, &QToolButton::clicked, this, [this] { openMenu(); });
    headerRow->addWidget(m_menu);
    if (beside()) {
        QToolButton* done = drawerIconButton(PosIcon::close, QStringLiteral("Done"));
        done->setObjectName(QStringLiteral("line-drawer-close"));
        connect(done, &QToolButton::clicked, this, [this] {
            if (m_inputs.onClose)
                m_inputs.onClose();
        });
        headerRow->addWidget(done);
    }
    return header;
}

void CartLineDrawer::setupSizes()
{
    m_sizes = new QWidget;
    auto* sizesColumn = new QVBoxLayout(m_sizes);
    sizesColumn->setContentsMargins(0, 0, 0, 0);
    auto* sizesInner = new QWidget;
    auto* sizesPad = new QVBoxLayout(sizesInner);
    sizesPad->setContentsMargins(12, 8, 12, 8);
    // updateEditor reaches this inner widget as the first item of the outer layout, so it has to
    // be added before the divider.
    sizesColumn->addWidget(sizesInner);
    sizesColumn->addWidget(drawerDivider());
}

void CartLineDrawer::setupCourse()
{
    m_courseRow = new QWidget;
    auto* courseColumn = new QVBoxLayout(m_courseRow);
    courseColumn->setContentsMargins(12, 8, 12, 0);
    auto* courseLabel = drawerLabel(QStringLiteral("Course"), TextRole::labelSmall, TextTone::muted);
    courseColumn->addWidget(courseLabel);
    m_course = new QComboBox;
    // An existing line's id comes from the key; a new line has its id, if any, from the value the
    // controller built.
    const QString lineId = m_key.existingItemId.value_or(line() ? line()->id.value_or(QString()) : QString());
    m_course->setObjectName(QStringLiteral("line-course-") + lineId);
    for (Course course : {Course::starter, Course::main, Course::dessert})
        m_course->addItem(label(course), dbName(course));
    courseColumn->addWidget(m_course);
    auto* courseDivider = drawerDivider();
    courseColumn->addSpacing(8);
    courseColumn->addWidget(courseDivider);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so
    // updateEditor can set the box without the line being written back.
    connect(m_course, &QComboBox::activated, this, [this](int index) {
        const QString stored = m_course->itemData(index).toString();
        for (Course course : {Course::starter, Course::main, Course::dessert}) {
            if (dbName(course) == stored && course != m_courseStart && controller())
                controller()->setCourse(course);
        }
    });
}

void CartLineDrawer::setupOptions()
{
    m_optionsSection = new QWidget;
    auto* optionsColumn = new QVBoxLayout(m_optionsSection);
    optionsColumn->setContentsMargins(12, 8, 12, 8);
}

void CartLineDrawer::setupQuantity()
{
    m_quantityRow = new QWidget;
    m_quantityRow->setObjectName(QStringLiteral("line-drawer-quantity"));
    auto* quantityLayout = new QHBoxLayout(m_quantityRow);
    quantityLayout->setContentsMargins(12, 0, 12, 0);
    quantityLayout->addWidget(drawerLabel(QStringLiteral("Quantity:")), 1);
}

void CartLineDrawer::setupFooter()
{
    m_footerTop = new QWidget;
    m_footerTop->setObjectName(QStringLiteral("line-drawer-footer"));
    new QVBoxLayout(m_footerTop);
    m_footerTop->layout()->setContentsMargins(12, 0, 12, 0);
    // Each holder has its own keyed set of rows; buildFooterRows picks the set by the holder.
    m_topRows.emplace(m_footerTop->layout());
    m_footerBottom = new QWidget;
    auto* bottom = new QVBoxLayout(m_footerBottom);
    bottom->setContentsMargins(12, 0, 12, 0);
    bottom->setSpacing(kLineDetailsGap);
    m_footerRows = new QWidget;
    auto* rows = new QVBoxLayout(m_footerRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kLineDetailsGap);
    m_bottomRows.emplace(rows);
    // The changing rows get a widget of their own, so the total row below is outside their keyed
    // set and keeps its labels and button.
    bottom->addWidget(m_footerRows);
    auto* totalRow = new QWidget;
    totalRow->setObjectName(QStringLiteral("line-drawer-total"));
    auto* totalLayout = new QHBoxLayout(totalRow);
    totalLayout->setContentsMargins(0, 0, 0, 0);
    m_total = drawerLabel(QString(), TextRole::titleMedium);
    totalLayout->addWidget(m_total);
    // Flips the shared flag and nothing else; the watch on it then redraws the footer and the
    // button's text.
    m_detailsToggle = drawerTextButton(QString(), QString(), [this] {
        auto& flag = m_container.read(showItemDetailsProvider.notifier());
        flag.set(!m_container.read(showItemDetailsProvider));
    });
    m_detailsToggle->setObjectName(QStringLiteral("line-drawer-details"));
    totalLayout->addWidget(m_detailsToggle);
    totalLayout->addStretch();
    m_price = drawerLabel(QString(), TextRole::titleMedium);
    m_price->setObjectName(QStringLiteral("line-drawer-price"));
    totalLayout->addWidget(m_price);
    bottom->addWidget(totalRow);
}

QWidget* CartLineDrawer::setupNote()
{
    auto* noteHolder = new QWidget;
    auto* noteLayout = new QVBoxLayout(noteHolder);
    noteLayout->setContentsMargins(12, 0, 12, 0);
    // When the field reports no note, both the flag and the line's note have to go: updateFooter
    // keeps the field open while either is there.
    m_note = cartNoteField(std::nullopt, [this](std::optional<QString> note) {
        if (!note)
            m_container.read(showItemNoteProvider.notifier()).set(false);
        if (controller())
            controller()->setNote(std::move(note));
    });
    m_note->setObjectName(QStringLiteral("line-drawer-note"));
    noteLayout->addWidget(m_note);
    return noteHolder;
}

QWidget* CartLineDrawer::setupAction()
{
    auto* actionHolder = new QWidget;
    auto* actionLayout = new QVBoxLayout(actionHolder);
    actionLayout->setContentsMargins(12, 0, 12, 12);
    // Has no label or action yet; updateActionButton gives it both on the first update.
    m_action = new PrimaryButton(QString(), nullptr);
    m_action->setObjectName(QStringLiteral("line-drawer-action"));
    actionLayout->addWidget(m_action);
    return actionHolder;
}

void CartLineDrawer::updateOptionsHeight()
{
    if (!beside() || !m_options || !parentWidget())
        return;
    // With a host 900 high, 884 is available and the options may take 564. From a height of 496
    // down the reserve leaves 160 or less, and the floor of 160 holds.
    const int available = parentWidget()->height() - 16;
    m_options->setMaximumHeight(std::max(kOptionsFloor, available - kOptionsReserve));
}

bool CartLineDrawer::event(QEvent* event)
{
    // Beside, the options may take the host's height less what the rest of the panel needs.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    // The first event still sees the old host and this one the new, so the filter moves across and
    // the old host's resizes no longer arrive.
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        parentWidget()->installEventFilter(this);
        updateOptionsHeight();
    }
    return QWidget::event(event);
}

bool CartLineDrawer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        updateOptionsHeight();
    return QWidget::eventFilter(watched, event);
}

void CartLineDrawer::paintEvent(QPaintEvent*)
{
    // Beside, the widget's background is translucent, so this is what fills it, and the corners
    // outside the radius stay clear.
    if (!beside())
        return;
    // The floating panel: the surface with a thin border, the shadow is its backdrop's.
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tokens.rule, 1));
    painter.setBrush(tokens.surface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kDrawerRadius, kDrawerRadius);
}

// Runs at each refresh with the editor showing, so it has to leave alone what the user is in the
// middle of using: the plain texts are set again, while the options and the quantity control are
// replaced or refilled only under the conditions tested below. m_product must be set.
void CartLineDrawer::updateEditor(const CartItem& line)
{
    const Product& product = *m_product;
    const bool locked = readOnly();

    m_name->setText(line.name.value_or(QString()));
    m_menu->setIcon(posIcon(locked ? PosIcon::lock : PosIcon::moreVert, TextTone::ink));
    if (m_categoryBar)
        m_categoryBar->update();

    // Sizes: shown for a product with an active size, or a line that has one.
    const bool sized = hasActiveSize(product) || line.variantId.has_value();
    m_sizes->setVisible(sized);
    if (sized) {
        // Stays empty until the stock has loaded, so the picker is told that the counts are
        // unknown rather than zero.
        std::optional<QHash<QString, double>> stock;
        const AsyncValue<QList<StockSummary>>& summaries = m_container.read(stockSummariesListFutureProvider);
        if (const QList<StockSummary>* known = summaries.latestValue())
            stock = SizePicker::stockByItemFor(product, *known);
        SizePickerInputs inputs{
            .product = product,
            .variantId = line.variantId,
            .onChanged =
                [this](const std::optional<ProductVariant>& size) {
                    if (size && m_product && controller())
                        controller()->setVariant(*m_product, *size);
                },
            .stockByItem = stock,
            .readOnly = locked,
        };
        // The picker is made once and given fresh inputs afterwards. Its handler is in the inputs
        // and looks up m_product and the controller at each choice, so it works with the current
        // ones.
        if (!m_sizePicker) {
            m_sizePicker = new SizePicker(m_container, std::move(inputs));
            m_sizePicker->setObjectName(QStringLiteral("line-drawer-sizes"));
            static_cast<QVBoxLayout*>(m_sizes->layout()->itemAt(0)->widget()->layout())->addWidget(m_sizePicker);
        } else {
            m_sizePicker->setInputs(std::move(inputs));
        }
    }

    // Course: from the line, else the product; keyed by the line.
    const std::optional<Course> course = line.course ? line.course : product.course;
    m_courseRow->setVisible(course.has_value());
    if (course) {
        if (!m_courseStart)
            m_courseStart = course;
        m_course->setCurrentIndex(m_course->findData(dbName(*course)));
    }
    m_course->setEnabled(!locked);

    // Options: drawn again only for a new product or a change of read-only, so that a typed
    // amount and a chosen value survive the line's new values.
    const bool hasOptions = !product.options.isEmpty();
    // Outside the beside placement the section stays visible even without options: it holds the
    // column's stretch, and hiding it would give the free height away.
    m_optionsSection->setVisible(hasOptions || !beside());
    if (hasOptions && (!m_options || m_optionsReadOnly != locked || !(m_optionsProduct == product))) {
        // Both are remembered with the fields made from them; without that the condition above
        // would hold at the next refresh and draw the options again.
        m_optionsReadOnly = locked;
        m_optionsProduct = product;
        ProductOptionsDisplayFields fields{
            .product = product,
            .selectedOptions = chosenAsOptions(line.options),
            .price = line.price,
            .readOnly = locked,
            .editable = false,   // no pencils or "Add Option": a long press edits
            .onOptionChanged =
                [this](const ModButtonValChange& change) {
                    if (!m_product || !controller())
                        return;
                    const std::optional<QString> previous = change.previousValue;
                    // The change brings the ids before and after, either of which may be absent,
                    // while setModifier needs the whole group; if neither is found the change is
                    // dropped.
                    const ProductOption* group = groupOf(*m_product, previous, change.newValue);
                    if (group)
                        controller()->setModifier(previous, change.newValue, change.amount, *group);
                },
            .allowDelete = false,
            .allowEditFullProduct = true,
        };
        // When locked, the handler is left unset, so the display has nowhere to send edited
        // options.
        if (!locked)
            fields.onOptionsChanged = [this](const QList<ProductOption>& options) { onOptionsChanged(options); };
        if (locked) {
            fields.icon = [](QWidget* parent) -> QWidget* {
                auto* mark = new IconView(posIcon(PosIcon::lock, TextTone::muted), 150, parent);
                mark->setObjectName(QStringLiteral("line-drawer-lock"));
                auto* faded = new QGraphicsOpacityEffect(mark);
                faded->setOpacity(0.3);
                mark->setGraphicsEffect(faded);
                return mark;
            };
        }
        if (!m_options) {
            m_options = makeProductOptionsDisplay(m_container, std::move(fields));
            m_options->setObjectName(QStringLiteral("line-drawer-options"));
            m_optionsSection->layout()->addWidget(m_options);
        } else {
            m_options->setFields(std::move(fields));
        }
        // A display made just now has no height limit yet, so it is set here and not left to the
        // host's next resize.
        updateOptionsHeight();
    }

    // Quantity: made again only when the line's quantity is not what the control shows.
    const double quantity = line.quantity.value_or(1);
    // The control's own value is compared: with 3 shown and 3 on the line the control stays as it
    // is, while a line that now says 5 gets a new one.
    if (!m_quantity || m_quantity->quantity() != quantity || m_quantityReadOnly != locked) {
        // Deleted later, since the refresh may have come from this control's own callback.
        if (m_quantity)
            m_quantity->deleteLater();
        m_quantityReadOnly = locked;
        m_quantity = new ItemQuantitySelectorDouble(
            quantity, 10,
            [this](double next) {
                if (controller())
                    controller()->setQuantity(next);
            },
            locked);
        m_quantity->setObjectName(QStringLiteral("line-drawer-quantity-selector"));
        m_quantityRow->layout()->addWidget(m_quantity);
    }

    updateFooter(line);
    updateActionButton(line);
}

void CartLineDrawer::updateFooter(const CartItem& line)
{
    const CurrencyFormatter& money = m_container.read(currencyFormatterProvider);
    const bool details = m_container.read(showItemDetailsProvider);
    // A line that has a note keeps the field open whatever the flag says.
    const bool noteOpen = m_container.read(showItemNoteProvider) || line.note.has_value();
    // A row whose texts stay keeps its widget; a quantity step changes the total row's texts in place.
    const DrawerFooter footer = drawerFooterOf(line, details, noteOpen, money);
    buildFooterRows(m_footerTop, footer.top);
    buildFooterRows(m_footerRows, footer.bottom);
    m_footerRows->setVisible(!footer.bottom.isEmpty());

    m_note->setNote(line.note);
    m_note->parentWidget()->setVisible(noteOpen);

    QString total = QStringLiteral("Total ");
    // A missing quantity counts as 1, and for 1 no count is added to the total's label.
    if (line.quantity.value_or(1) != 1)
        total += QStringLiteral("(x") + line.quantityAsString() + QStringLiteral(")");
    m_total->setText(total);
    m_detailsToggle->setText(details ? QStringLiteral("(show less)") : QStringLiteral("(show more)"));
    m_price->setText(money.format(line.price.value_or(0)));
}

void CartLineDrawer::buildFooterRows(QWidget* holder, const QList<DrawerFooterRow>& rows)
{
    auto* layout = static_cast<QVBoxLayout*>(holder->layout());
    layout->setSpacing(kLineDetailsGap);
    KeyedLooks<QWidget, FooterLook>& shown = holder == m_footerTop ? *m_topRows : *m_bottomRows;
    QStringList names;
    // The key is the row's kind and label, and distinctKeys covers rows that share both, such as
    // the same option twice. The value is left out of the key but is part of the look, so a new
    // amount is a changed look of the same row.
    for (const DrawerFooterRow& row : rows)
        names.append(QString::number(int(row.kind)) + QLatin1Char('|') + row.label);
    const QStringList keys = distinctKeys(names);
    QList<FooterLook> looks;
    for (qsizetype i = 0; i < rows.size(); ++i)
        looks.append({keys[i], rows[i]});
    shown.set(looks, &FooterLook::key, [this](const FooterLook& look) { return footerRow(look.row); });
}

// Makes a row from scratch with its texts fixed; a row is not updated afterwards but replaced when
// its look changes. Its buttons therefore read the drawer's state when pressed and not when the
// row is made.
QWidget* CartLineDrawer::footerRow(const DrawerFooterRow& row)
{
    using Kind = DrawerFooterRow::Kind;
    switch (row.kind) {
    case Kind::part:
    case Kind::eachPrice:
        return amountRow(drawerLabel(row.label, TextRole::bodySmall), drawerLabel(row.value, TextRole::bodySmall));
    case Kind::option:
        return amountRow(drawerLabel(row.label, TextRole::bodySmall, TextTone::muted),
                         drawerLabel(row.value, TextRole::bodySmall, TextTone::muted));
    case Kind::addButtons: {
        auto* add = new QWidget;
        add->setObjectName(QStringLiteral("line-drawer-add-row"));
        auto* addRow = new QHBoxLayout(add);
        addRow->setContentsMargins(0, 0, 0, 0);
        addRow->addWidget(drawerLabel(QStringLiteral("Add:")));
        QPushButton* discount = drawerTextButton(QStringLiteral("Discount"), QStringLiteral("Add discount"),
                                                 [this] { m_tasks.start(onDiscountClicked()); });
        discount->setObjectName(QStringLiteral("line-drawer-discount"));
        addRow->addWidget(discount);
        // The flag's meaning goes by kind: here true leaves the Note button out, while for an
        // adjustment it turns the pill's tone over.
        if (!row.flag) {
            QPushButton* note =
                drawerTextButton(QStringLiteral("Note"), QStringLiteral("Add note"), [this] { onNotePressed(); });
            note->setObjectName(QStringLiteral("line-drawer-add-note"));
            addRow->addWidget(note);
        }
        addRow->addStretch();
        return add;
    }
    case Kind::discount: {
        auto* shown = amountRow(drawerLabel(row.label), drawerLabel(row.value));
        shown->setObjectName(QStringLiteral("line-drawer-discount-row"));
        return shown;
    }
    case Kind::adjustment: {
        auto* pill = new StatusPill(adjustmentTone(!row.flag), row.value);
        pill->setObjectName(QStringLiteral("line-drawer-adjustment-") + row.label);
        return amountRow(drawerLabel(row.label + QStringLiteral(" (incl)")), pill);
    }
    case Kind::removeSurcharge: {
        QPushButton* remove = drawerTextButton(QStringLiteral("Remove surcharge"), QString(), [this] {
            // Asked again at the press, because this row can stay on screen while the cart becomes
            // read-only.
            if (!readOnly() && !layby() && controller())
                controller()->removePositiveAdjustments();
        });
        remove->setObjectName(QStringLiteral("line-drawer-remove-surcharge"));
        setTextRole(remove, TextRole::labelSmall);
        return amountRow(new QWidget, remove);
    }
    }
    // Reached by no kind: each case above returns, and a new kind needs a case of its own.
    Q_UNREACHABLE();
    return nullptr;
}

// Three uses, settled by the inputs: a new line gets Add, an existing one gets Done beside and Pay
// or Refund otherwise. Each branch sets both the label and the action, and an empty action
// disables the button.
void CartLineDrawer::updateActionButton(const std::optional<CartItem>& line)
{
    if (!m_action)
        return;
    // The button is enabled exactly while it has an action.
    if (!m_inputs.item) {
        // A product with active sizes cannot be added until one is chosen. While the line is not
        // there yet this is true too, but the button then shows as loading and keeps its usual
        // label.
        const bool needsSize = m_product && hasActiveSize(*m_product) && (!line || !line->variantId);
        // A button that cannot add says what is still to choose.
        m_action->setLabel(needsSize && line ? QStringLiteral("Choose a size") : QStringLiteral("Add to cart"));
        m_action->setLoading(!line);
        const bool enabled = !readOnly() && !needsSize && line.has_value();
        m_action->setOnPressed(enabled ? std::function<void()>([this] { onAddPressed(); }) : nullptr);
        return;
    }
    if (beside()) {
        m_action->setLabel(QStringLiteral("Done"));
        m_action->setOnPressed([this] {
            if (m_inputs.onClose)
                m_inputs.onClose();
        });
        return;
    }
    const double amount = m_container.read(cartBalancePaymentProvider);
    const CurrencyFormatter& money = m_container.read(currencyFormatterProvider);
    // A balance of -12.5 gives Refund with 12.5, the sign being in the word.
    m_action->setLabel((amount < 0 ? QStringLiteral("Refund ") : QStringLiteral("Pay ")) + money.format(std::abs(amount)));
    const std::optional<Cart>* cart = m_container.read(cartProvider).latestValue();
    // A cart of items that comes to 0, for example after a full discount, still has to be
    // completed, so the button stays enabled at 0 while no payment has been made. An empty cart at
    // 0 leaves it disabled.
    const bool finishable = cart && *cart && !(*cart)->items.isEmpty() && (*cart)->payments.isEmpty();
    const bool enabled = amount != 0 || finishable;
    m_action->setOnPressed(enabled ? std::function<void()>([this] { m_tasks.start(onPayClicked()); }) : nullptr);
}

void CartLineDrawer::onAddPressed()
{
    const std::optional<CartItem> now = line();
    if (!now)
        return;
    const std::optional<double> typed = controller() ? controller()->typedPrice() : std::nullopt;
    // Started on the container and not in m_tasks, since the drawer closes right after and the add
    // must go on without it.
    startCartChange(m_container, m_container.read(cartServiceProvider).addItem(*now, typed));
    // The button's place on the screen is taken before onClose, and not when the button is hidden
    // and its place means nothing.
    if (m_inputs.onAdded && m_action->isVisible())
        m_inputs.onAdded(*now, QRect(m_action->mapToGlobal(QPoint(0, 0)), m_action->size()));
    // Last, as the owner may take the drawer away.
    if (m_inputs.onClose)
        m_inputs.onClose();
}

void CartLineDrawer::onNotePressed()
{
    if (readOnly() || layby())
        return;
    // The field has to be open before it can take the focus, so the flag goes first.
    m_container.read(showItemNoteProvider.notifier()).set(true);
    if (m_note)
        m_note->focusField();
}

QCoro::Task<void> CartLineDrawer::onPayClicked()
{
    // The till's one way into payment: the refund right first, then a register that may sell.
    const double amount = m_container.read(cartBalancePaymentProvider);
    QCoro::Task<void> paying = m_container.read(tillPaymentsProvider).startPayment(this, amount);
    co_await paying;
}

// Asks for the PIN, then for the right to discount, then for the discount itself. A cancelled PIN,
// a refusal or a dialog left without an answer ends it with the line unchanged.
QCoro::Task<void> CartLineDrawer::onDiscountClicked()
{
    if (readOnly() || layby())
        co_return;
    const CancellationToken alive = m_tasks.token();
    PinCodeOptions pinOptions{.debugCallerInfo = QStringLiteral("cart_line_drawer discount button"),
                              .allowCancel = true,
                              .barrierDismissible = true};
    QCoro::Task<std::optional<bool>> asking = showPinCodeDialog(m_container, this, std::move(pinOptions));
    const std::optional<bool> pin = co_await asking;
    if (!alive || pin != true)
        co_return;
    PermissionGuard& guard = m_container.read(permissionGuardProvider);
    // The guard wants an action, but here just its yes or no is needed; the discount dialog
    // follows below.
    const PermissionGuard::Action proceed = []() -> QCoro::Task<void> { co_return; };
    QCoro::Task<bool> guarding = guard.guard(Capability::applyDiscount, proceed);
    const bool allowed = co_await guarding;
    const std::optional<CartItem> now = line();
    if (!alive || !allowed || !now)
        co_return;
    // A copy, since the dialog uses it across a wait during which the provider's own value could
    // be replaced.
    const CurrencyFormatter money = m_container.read(currencyFormatterProvider);
    QCoro::Task<std::optional<DiscountResult>> dialog =
        discountDialog(this, {1, 2, 5}, money, now->discountType, now->discount, {25, 50, 100}, now->totalSub(), false);
    const std::optional<DiscountResult> answer = co_await dialog;
    if (!alive || !answer || !controller())
        co_return;
    controller()->setDiscount(answer->discount, answer->discType);
}

void CartLineDrawer::openMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("line-drawer-menu-list"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The unlock entry goes by the screen lock, and Remove further down by the read-only state;
    // the two are separate providers.
    if (m_container.read(isCartScreenLockedProvider)) {
        const bool onLayby = layby();
        QAction* unlock = menu->addAction(posIcon(onLayby ? PosIcon::basket : PosIcon::lockOpen, TextTone::ink),
                                          onLayby ? QStringLiteral("Unlock layby order") : QStringLiteral("Unlock cart"));
        connect(unlock, &QAction::triggered, this, [this] {
            m_tasks.start([this](CancellationToken alive) -> QCoro::Task<void> {
                PinCodeOptions options{.allowCancel = true, .barrierDismissible = true};
                QCoro::Task<std::optional<bool>> asking = showPinCodeDialog(m_container, this, std::move(options));
                const std::optional<bool> pin = co_await asking;
                if (!alive || pin != true)
                    co_return;
                ProviderContainer& container = m_container;
                // Captures the container and not the drawer, so the unlocking does not depend on
                // the drawer still being there.
                const PermissionGuard::Action unlocking = [&container]() -> QCoro::Task<void> {
                    container.read(isCartScreenLockedProvider.notifier()).set(false);
                    co_return;
                };
                QCoro::Task<bool> guarding = container.read(permissionGuardProvider).guard(Capability::voidSale, unlocking);
                co_await guarding;
            });
        });
    }
    QAction* details = menu->addAction(posIcon(PosIcon::description, TextTone::ink), QStringLiteral("Product details"));
    connect(details, &QAction::triggered, this, [this] {
        if (m_inputs.go)
            m_inputs.go(QStringLiteral("productEdit"), {{QStringLiteral("id"), productIdLookedUp()}});
    });
    // A new line is not in the cart yet, so there is nothing to remove.
    if (m_inputs.item && !readOnly()) {
        QAction* remove = menu->addAction(posIcon(PosIcon::trash, TextTone::ink), QStringLiteral("Remove item"));
        connect(remove, &QAction::triggered, this, [this] {
            m_tasks.start([this](CancellationToken alive) -> QCoro::Task<void> {
                // The line as it now stands, with the edits made here, falling back on the one the
                // drawer was opened with; it is copied into the action below.
                const CartItem removed = line().value_or(*m_inputs.item);
                ProviderContainer& container = m_container;
                const PermissionGuard::Action removing = [&container, removed]() -> QCoro::Task<void> {
                    startCartChange(container, container.read(cartServiceProvider).removeItem(removed));
                    co_return;
                };
                QCoro::Task<bool> guarding = container.read(permissionGuardProvider).guard(Capability::voidLineItem, removing);
                const bool allowed = co_await guarding;
                if (alive && allowed && m_inputs.onClose)
                    m_inputs.onClose();
            });
        });
    }
    menu->popup(m_menu->mapToGlobal(QPoint(0, m_menu->height())));
}

void CartLineDrawer::onOptionsChanged(const QList<ProductOption>& options)
{
    if (!m_product)
        return;
    // The whole product is stored with its options replaced; m_product itself stays as it was
    // until the reload below brings the new one through the product watch.
    const Product changed = m_product->copyWith({.options = options});
    const QString id = productIdLookedUp();
    m_tasks.start([this, changed, id](CancellationToken alive) -> QCoro::Task<void> {
        QCoro::Task<void> saving = m_container.read(productsCachedRepositoryProvider).updateProduct(changed);
        co_await saving;
        // Comes after the wait for the store, so that the reload finds the new options and not the
        // old ones.
        if (alive)
            m_container.invalidate(productFutureProvider(id));
    });
}

// The texts are taken from the line when the view is made and do not follow later changes. The key
// names the view and, with -close added, its button, as in line-drawer-layby-close.
QWidget* CartLineDrawer::lineSummaryView(const CartItem& line, const QString& key, const QString& heading,
                                         const QString& note)
{
    auto* view = new QWidget;
    view->setObjectName(key);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(new IconView(posIcon(PosIcon::basket, TextTone::accent), 64), 0, Qt::AlignHCenter);
    auto* title = drawerLabel(heading, TextRole::titleLarge, TextTone::accent);
    setTextRole(title, TextRole::titleLarge, TextTone::accent, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* locked = drawerLabel(note);
    locked->setAlignment(Qt::AlignCenter);
    column->addWidget(locked);
    column->addWidget(drawerDivider());
    const QString name = line.staffLabel();
    column->addWidget(drawerLabel(name.isEmpty() ? QStringLiteral("Unknown Item") : name));
    column->addWidget(drawerLabel(QStringLiteral("Quantity: ") + line.quantityAsString()));
    if (!line.options.isEmpty()) {
        QStringList names;
        for (const CartItemOption& option : line.options)
            names.push_back(option.name.value_or(QString()));
        column->addWidget(drawerLabel(QStringLiteral("Options: ") + names.join(QStringLiteral(", "))));
    }
    auto* close = new PrimaryButton(QStringLiteral("Close"), [this] {
        if (m_inputs.onClose)
            m_inputs.onClose();
    });
    close->setObjectName(key + QStringLiteral("-close"));
    column->addWidget(close);
    return view;
}

}  // namespace brelvo
