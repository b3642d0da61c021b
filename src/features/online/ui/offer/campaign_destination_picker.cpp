/*
 * Lets the user choose where a campaign's link leads: the front page, a category or a product. A
 * click or a choice in a list is only reported through the callback; the picker's own destination
 * changes through setDestination() alone. Everything shown is rebuilt by redraw() from that
 * destination, the site's categories and the products on offer, so the owner must hand an accepted
 * choice back for it to stay on screen.
 */
#include "features/online/ui/offer/campaign_destination_picker.h"

#include "common_widgets/pos_chip.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/site_categories.h"
#include "core/theme/text_role.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/model/product.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>

namespace brelvo {

// The widgets are built before the watches are set up, because redraw() touches all of them.
CampaignDestinationPicker::CampaignDestinationPicker(CampaignDestination to,
                                                     std::function<void(CampaignDestination)> onChanged,
                                                     ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_to(std::move(to)), m_onChanged(std::move(onChanged)), m_container(container), m_consumer(container)
{
    setObjectName(QStringLiteral("campaign-destination-picker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    setupSegments(column);
    setupChoices(column);
    m_consumer.watch(currentSiteProvider, [this](const auto&) { redraw(); });
    m_consumer.watch(productsListFutureProvider, [this](const AsyncValue<QList<Product>>& products) {
        const QList<Product>* loaded = products.valueOrNull();
        // Kept as a member because the product chip and redraw() both need it. It is empty while
        // the products load or if loading failed.
        m_offered = loaded ? offerProductChoices(*loaded) : QList<OfferProductChoice>{};
        redraw();
    });
}

void CampaignDestinationPicker::setupSegments(QVBoxLayout* column)
{
    auto* segments = new QHBoxLayout;
    segments->setSpacing(8);
    // A button group is exclusive by default, so checking one chip unchecks the others. redraw()
    // relies on this and only ever checks one.
    auto* group = new QButtonGroup(this);
    const auto segmentChip = [&](const QString& text, const QString& name) {
        auto* chip = new PosChip(text);
        chip->setObjectName(name);
        chip->setCheckable(true);
        group->addButton(chip);
        segments->addWidget(chip);
        return chip;
    };
    m_store = segmentChip(QStringLiteral("Front page"), QStringLiteral("destination-store"));
    m_category = segmentChip(QStringLiteral("A category"), QStringLiteral("destination-category"));
    m_product = segmentChip(QStringLiteral("A product"), QStringLiteral("destination-product"));
    segments->addStretch(1);
    column->addLayout(segments);
    // A default destination, with no id or name, stands for the front page.
    connect(m_store, &QAbstractButton::clicked, this, [this] { m_onChanged(CampaignDestination{}); redraw(); });
    connect(m_category, &QAbstractButton::clicked, this, [this] {
        const QList<Category> categories = siteCategories(m_container.read(currentSiteProvider)).value_or(QList<Category>{});
        // The chip alone does not name a category, so the first one is reported: with Beer and
        // Wine, that is Beer. With no categories nothing is reported, and redraw() moves the
        // check, which the click has already set, back to the chip of the current destination.
        if (!categories.isEmpty())
            m_onChanged({CampaignDestinationType::category, categories.first().id, categories.first().name});
        redraw();
    });
    connect(m_product, &QAbstractButton::clicked, this, [this] {
        // Works like the category chip, but takes the first of the products on offer.
        if (!m_offered.isEmpty())
            m_onChanged({CampaignDestinationType::product, m_offered.first().id, m_offered.first().name});
        redraw();
    });
}

void CampaignDestinationPicker::setupChoices(QVBoxLayout* column)
{
    m_categoryBox = new QWidget;
    auto* categoryColumn = new QVBoxLayout(m_categoryBox);
    categoryColumn->setContentsMargins(0, 0, 0, 0);
    categoryColumn->addWidget(setupFieldLabel(QStringLiteral("Category")));
    m_categories = new QComboBox;
    m_categories->setObjectName(QStringLiteral("destination-categories"));
    m_categories->setMinimumHeight(44);
    categoryColumn->addWidget(m_categories);
    column->addWidget(m_categoryBox);
    // The activated signal comes only from the user's choice. With currentIndexChanged, the
    // clearing and refilling in redraw() would report choices nobody made.
    connect(m_categories, &QComboBox::activated, this, [this](int index) {
        m_onChanged({CampaignDestinationType::category, m_categories->itemData(index).toString(),
                     m_categories->itemText(index)});
    });

    m_productBox = new QWidget;
    auto* productColumn = new QVBoxLayout(m_productBox);
    productColumn->setContentsMargins(0, 0, 0, 0);
    productColumn->addWidget(setupFieldLabel(QStringLiteral("Product")));
    m_products = new QComboBox;
    m_products->setObjectName(QStringLiteral("destination-products"));
    m_products->setMinimumHeight(44);
    productColumn->addWidget(m_products);
    auto* hint = new QLabel(QStringLiteral("Only products shown online."));
    setTextRole(hint, TextRole::bodySmall, TextTone::muted);
    productColumn->addWidget(hint);
    column->addWidget(m_productBox);
    connect(m_products, &QComboBox::activated, this, [this](int index) {
        m_onChanged({CampaignDestinationType::product, m_products->itemData(index).toString(),
                     m_products->itemText(index)});
    });
}

CampaignDestinationPicker::~CampaignDestinationPicker() = default;

// Does not call the callback, so the owner can call this from inside it without a loop.
void CampaignDestinationPicker::setDestination(const CampaignDestination& to)
{
    m_to = to;
    redraw();
}

// Any type other than category or product falls to the front page chip.
QAbstractButton* CampaignDestinationPicker::segment(CampaignDestinationType type) const
{
    return type == CampaignDestinationType::category ? m_category
           : type == CampaignDestinationType::product ? m_product
                                                      : m_store;
}

// Safe to repeat, as both lists are emptied and refilled each time. That loses their selection, so
// it is set again by id.
void CampaignDestinationPicker::redraw()
{
    segment(m_to.type)->setChecked(true);
    m_categoryBox->setVisible(m_to.type == CampaignDestinationType::category);
    m_productBox->setVisible(m_to.type == CampaignDestinationType::product);
    m_categories->clear();
    for (const Category& category : siteCategories(m_container.read(currentSiteProvider)).value_or(QList<Category>{}))
        m_categories->addItem(category.name, category.id);
    // With ids c1 and c2 in the list, a destination of c2 selects index 1. An id not in the list
    // gives -1 and a blank box, while m_to keeps the id, so the choice shows once a later redraw
    // finds it.
    m_categories->setCurrentIndex(m_to.type == CampaignDestinationType::category
                                      ? m_categories->findData(m_to.id.value_or(QString()))
                                      : -1);
    m_products->clear();
    for (const OfferProductChoice& product : m_offered)
        m_products->addItem(product.name, product.id);
    // A product that is no longer on offer likewise leaves the box blank without changing the
    // destination.
    m_products->setCurrentIndex(
        m_to.type == CampaignDestinationType::product ? m_products->findData(m_to.id.value_or(QString())) : -1);
}

}  // namespace brelvo
