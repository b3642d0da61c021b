/*
 * Draws a side panel where a product's options can be tried, with the price they lead to. Two
 * static functions do the arithmetic without touching a widget: picksAfter turns one button change
 * into a new list of picks, and priceWith adds the picks to the product's price. A change from the
 * option buttons goes through both, and redraw then writes the result to the labels. New inputs
 * keep the picks and take the price step alone. The widgets must exist before the first redraw,
 * which uses them without a check.
 */
#include "features/products/ui/edit/product_options_preview_panel.h"

#include "base/di/provider_container.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/product_image.h"
#include "common_widgets/scrolling_side_panel.h"
#include "core/theme/text_role.h"
#include "features/products/ui/options/product_options_display.h"
#include "utils/currency_formatter.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

namespace brelvo {

namespace {

// Comes back without a parent; the layout it is added to gives it one.
QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// Searches the product's own options, not the choices inside them. The pointer leads into
// `product`, so it holds only while that product lives and its options stay unchanged. No id, or
// one that matches nothing, gives null.
const ProductOption* topLevel(const Product& product, const std::optional<QString>& id)
{
    if (!id)
        return nullptr;
    for (const ProductOption& option : product.options)
        if (option.id == *id)
            return &option;
    return nullptr;
}

}  // namespace

double ProductOptionsPreviewPanel::priceWith(const Product& product, const QList<CartItemOption>& picks)
{
    double total = product.price.value_or(0);
    for (const CartItemOption& pick : picks) {
        const ProductOption* option = topLevel(product, pick.id);
        if (!option)
            continue;  // removed from the form since it was picked
        // The pick's own amount counts with the sign the option asks for: on a price of 10, an
        // amount of 2 gives 12, or 8 where a negative is expected. Nothing else of that option is
        // added then.
        if (option->isEditorValModifier() && pick.price) {
            total += option->userInputExpectedAsNegative() ? -*pick.price : *pick.price;
            continue;
        }
        // `pick.name` holds the id of a choice, not its wording. The option's own price below
        // comes on top of the choice's: 4.00 with a choice at 0.70 and an option at 0.50 gives
        // 5.20.
        if (!option->options.isEmpty() && pick.name)
            for (const ProductOption& choice : option->options)
                if (choice.id == *pick.name && choice.price)
                    total += *choice.price;
        // An amount option gets this far when its pick carries no amount; its own price is then
        // left out.
        if (option->price && !option->isEditorValModifier())
            total += *option->price;
    }
    return total;
}

QList<CartItemOption> ProductOptionsPreviewPanel::picksAfter(const Product& product, QList<CartItemOption> picks,
                                                             const ModButtonValChange& change)
{
    // A change carries values and not the option they belong to, so the option is found by looking
    // for the old or the new value among the ids.
    const auto names = [&](const QString& id) { return id == change.previousValue || (change.newValue && id == *change.newValue); };
    const ProductOption* option = nullptr;
    // An option matches by its own id or by that of a direct choice, and the first match in the
    // product's order wins. A change from one choice to another of the same option therefore leads
    // to that option.
    for (const ProductOption& candidate : product.options) {
        bool found = names(candidate.id);
        for (const ProductOption& choice : candidate.options)
            found = found || names(choice.id);
        if (found) {
            option = &candidate;
            break;
        }
    }
    if (!option)
        return picks;
    // Searched in this function's own copy of the picks, so the caller's list stays as it was.
    const auto existing = std::find_if(picks.begin(), picks.end(),
                                       [&](const CartItemOption& pick) { return pick.id == option->id; });
    // Replacing in place keeps the order: with a size and then a milk picked, a new size stays
    // ahead of the milk. A change with neither a value nor an amount takes the pick back.
    if (change.newValue || change.amount) {
        CartItemOption pick{.id = option->id, .name = change.newValue, .price = change.amount};
        if (existing != picks.end())
            *existing = pick;
        else
            picks.append(pick);
    } else if (existing != picks.end()) {
        picks.erase(existing);
    }
    return picks;
}

ProductOptionsPreviewPanel::ProductOptionsPreviewPanel(ProviderContainer& container, Product product,
                                                       bool visibleToCustomer, QWidget* parent)
    : QWidget(parent), m_container(container), m_product(std::move(product)), m_visibleToCustomer(visibleToCustomer)
{
    setObjectName(QStringLiteral("product-options-preview"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // These three create the widgets that redraw fills, and each adds its part below the last, so
    // the order of calls is the order on screen.
    setupTile(column);
    setupOptions(column);
    setupTotal(column);
    m_panel = new ScrollingSidePanel({{content, 1}});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_panel);
    // Nothing is picked yet, so this is the product's own price, or 0 without one.
    m_currentPrice = priceWith(m_product, m_selected);
    redraw(true);
}

// The heading and the product's tile as the till shows it.
void ProductOptionsPreviewPanel::setupTile(QVBoxLayout* column)
{
    auto* heading = new QLabel(QStringLiteral("Preview"));
    setTextRole(heading, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    column->addWidget(heading);

    auto* tile = new QFrame;
    tile->setObjectName(QStringLiteral("preview-till-tile"));
    tile->setProperty("tile", "well");
    auto* tileRow = new QHBoxLayout(tile);
    tileRow->setContentsMargins(12, 12, 12, 12);
    tileRow->setSpacing(12);
    m_image = new ProductImage(m_container, {.width = 48, .height = 48});
    m_image->setObjectName(QStringLiteral("preview-image"));
    tileRow->addWidget(m_image, 0, Qt::AlignTop);
    auto* tileTexts = new QVBoxLayout;
    tileTexts->setSpacing(2);
    m_name = new QLabel;
    m_name->setObjectName(QStringLiteral("preview-name"));
    m_name->setWordWrap(true);
    setTextRole(m_name, TextRole::bodyLarge, TextTone::ink);
    tileTexts->addWidget(m_name);
    m_tilePrice = new QLabel;
    m_tilePrice->setObjectName(QStringLiteral("preview-tile-price"));
    setTextRole(m_tilePrice, TextRole::bodyMedium, TextTone::ink, QFont::Bold);
    tileTexts->addWidget(m_tilePrice);
    tileRow->addLayout(tileTexts, 1);
    column->addWidget(tile);
}

// Whether it is online, the options to pick, and the note when there are none.
void ProductOptionsPreviewPanel::setupOptions(QVBoxLayout* column)
{
    m_online = new QWidget;
    auto* onlineRow = new QHBoxLayout(m_online);
    onlineRow->setContentsMargins(0, 0, 0, 0);
    onlineRow->setSpacing(6);
    onlineRow->addWidget(new IconView(posIcon(PosIcon::globe, TextTone::accent), 16));
    auto* onlineText = new QLabel(QStringLiteral("Also listed in the online catalogue"));
    setTextRole(onlineText, TextRole::bodySmall, TextTone::accent);
    onlineRow->addWidget(onlineText, 1);
    column->addWidget(m_online);

    m_hint = new QLabel(QStringLiteral("Pick options to see the price move"));
    setTextRole(m_hint, TextRole::bodySmall, TextTone::muted);
    column->addWidget(m_hint);
    column->addWidget(divider());

    // Starts without a product; redraw hands over the fields once there are options. It and the
    // note below take turns: redraw shows one and hides the other.
    m_display = new ProductOptionsDisplay(m_container, {});
    m_display->setObjectName(QStringLiteral("preview-options"));
    m_display->setMinimumHeight(120);
    column->addWidget(m_display, 1);
    m_noOptions = new QLabel(QStringLiteral("No options yet. Add a size, a milk, a takeaway surcharge -- they will appear "
                                            "here exactly as staff will see them."));
    m_noOptions->setObjectName(QStringLiteral("preview-no-options"));
    m_noOptions->setWordWrap(true);
    setTextRole(m_noOptions, TextRole::bodySmall, TextTone::muted);
    column->addWidget(m_noOptions);
    column->addWidget(divider());
}

void ProductOptionsPreviewPanel::setupTotal(QVBoxLayout* column)
{
    auto* totalRow = new QHBoxLayout;
    m_totalLabel = new QLabel;
    setTextRole(m_totalLabel, TextRole::bodyMedium, TextTone::ink);
    totalRow->addWidget(m_totalLabel, 1);
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("preview-price"));
    setTextRole(m_total, TextRole::headlineSmall, TextTone::accent, QFont::Bold);
    totalRow->addWidget(m_total);
    column->addLayout(totalRow);
}

void ProductOptionsPreviewPanel::setInputs(Product product, bool visibleToCustomer)
{
    // Compared before the move below overwrites the old product. An edit to the name or price
    // alone then leaves the buttons, and what is being typed in them, untouched.
    const bool sameOptions = product.options == m_product.options;
    m_product = std::move(product);
    m_visibleToCustomer = visibleToCustomer;
    m_currentPrice = priceWith(m_product, m_selected);
    redraw(!sameOptions);
}

void ProductOptionsPreviewPanel::handleOptionChanged(const ModButtonValChange& change)
{
    m_selected = picksAfter(m_product, m_selected, change);
    m_currentPrice = priceWith(m_product, m_selected);
    // The buttons keep their own state: drawn again, an amount box being typed in would lose it.
    redraw(false);
}

void ProductOptionsPreviewPanel::redraw(bool buttons)
{
    const CurrencyFormatter& money = m_container.read(currencyFormatterProvider);
    const bool hasOptions = !m_product.options.isEmpty();
    const QStringList& keys = m_product.imageKeys;
    // The stored picture is asked for only when the product has no thumbnail but does have an
    // image key; of several keys the first is used.
    m_image->setInputs({.thumbB64 = m_product.thumbB64,
                        .imageKey = keys.isEmpty() ? std::nullopt : std::optional<QString>(keys.first()),
                        .width = 48,
                        .height = 48,
                        .fit = ImageFit::cover,
                        .fetchStored = !m_product.thumbB64 && !keys.isEmpty()});
    const QString name = m_product.name.isEmpty() ? QStringLiteral("Untitled") : m_product.name;
    // The name is cut at twice the label's width, roughly two wrapped lines: a width of 150 allows
    // 300 pixels. A width under 80 counts as 80, so the limit is at least 160.
    m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideRight, std::max(80, m_name->width()) * 2));
    // The tile keeps the bare price; the total at the bottom is the one that follows the picks.
    m_tilePrice->setText(money.format(m_product.price.value_or(0)));
    m_online->setVisible(m_visibleToCustomer);
    m_hint->setVisible(hasOptions);
    m_display->setVisible(hasOptions);
    m_noOptions->setVisible(!hasOptions);
    if (hasOptions && buttons) {
        QList<ProductOption> picked;
        // A pick with only an amount names no choice and is left out. The others are handed over
        // as options that carry just the choice's id.
        for (const CartItemOption& pick : m_selected)
            if (pick.name)
                picked.append(ProductOption{.id = *pick.name});
        ProductOptionsDisplayFields fields;
        fields.product = m_product;
        fields.selectedOptions = picked;
        fields.price = m_currentPrice;
        fields.onOptionChanged = [this](const ModButtonValChange& change) { handleOptionChanged(change); };
        m_display->setFields(std::move(fields));
    }
    m_totalLabel->setText(hasOptions ? QStringLiteral("With options:") : QStringLiteral("Price:"));
    m_total->setText(money.format(m_currentPrice));
}

}  // namespace brelvo
