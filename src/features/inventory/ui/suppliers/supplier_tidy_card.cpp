/*
 * Counts the supplier names that receiving checks use and the supplier list lacks, and shows one
 * tappable row when there are some. A change in the watched records or a call to setSuppliers()
 * leads to redraw(), which works out the groups again from both inputs. The title decides
 * everything visible: without one, the card hides and its row list is emptied. A tap hands on the
 * groups of the latest redraw.
 */
#include "features/inventory/ui/suppliers/supplier_tidy_card.h"

#include "base/di/provider_container.h"
#include "features/inventory/ui/widgets/stock_rows.h"

#include <QBoxLayout>

namespace brelvo {

std::optional<QString> supplierTidyTitle(const QList<NameGroup>& groups)
{
    // Note-like groups are left out of the count but stay in the list, so with 3 groups of which 1
    // is a note the title says 2.
    const auto n = std::count_if(groups.begin(), groups.end(), [](const NameGroup& group) { return !group.looksLikeANote(); });
    if (n == 0)
        return std::nullopt;
    if (n == 1)
        return QStringLiteral("Your receiving checks name 1 supplier that is not on this list");
    return QStringLiteral("Your receiving checks name ") + QString::number(n)
           + QStringLiteral(" suppliers that are not on this list");
}

SupplierTidyCard::SupplierTidyCard(ProviderContainer& container, std::function<void(const QList<NameGroup>&)> open,
                                   QWidget* parent)
    : QWidget(parent), m_container(container), m_open(std::move(open)), m_consumer(container)
{
    setObjectName(QStringLiteral("supplier-tidy"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    m_row = new StockRowList([this](const QString&) {
        if (m_open)
            m_open(m_groups);
    });
    m_row->setObjectName(QStringLiteral("supplier-tidy-list"));
    m_row->setFitsRows(true);
    column->addWidget(m_row);
    m_consumer.watch(supplierRecordsProvider, [this](const auto&) { redraw(); });
    redraw();
}

void SupplierTidyCard::setSuppliers(const QList<Supplier>& suppliers)
{
    m_suppliers = suppliers;
    redraw();
}

void SupplierTidyCard::redraw()
{
    const AsyncValue<QList<FormEntry>>& records = m_container.read(supplierRecordsProvider);
    // While the records have no value, there are no groups and the card stays hidden. The row's
    // tap reads m_groups, so it has to be replaced here, together with the title.
    m_groups = records.valueOrNull() ? SupplierChecks::unlistedNames(*records.valueOrNull(), m_suppliers) : QList<NameGroup>();
    const std::optional<QString> title = supplierTidyTitle(m_groups);
    setVisible(title.has_value());
    m_row->setRows(title ? QList<StockRowLook>{StockRowLook{.key = QStringLiteral("supplier-tidy-card"),
                                                            .title = *title,
                                                            .subtitle = QStringLiteral("Add them, and their old records count too."),
                                                            .subtitleLines = 2,
                                                            .chevron = true,
                                                            .icon = PosIcon::addCircleOutline,
                                                            .iconTone = RowTone::accent}}
                         : QList<StockRowLook>{});
    m_row->updateGeometry();
}

}  // namespace brelvo
