/*
 * Turns the texts typed for one delivery line into numbers each time they are asked for, so
 * nothing computed is stored and nothing can go stale. The selected option's factor, the base
 * units in one of it, links typed figures to stock figures: qtyBase() multiplies by it and
 * unitCost() divides by it. Costs stay on the docket's tax basis until a text or the cost check
 * needs them off tax. DeliveryLineDraft holds the state, line() makes the result from it, and
 * DeliveryLineView::of() takes a plain snapshot for display.
 */
#pragma once

// What the delivery line sheet works out from what is typed: the units it can be typed in, the
// quantity and cost per base unit on and off tax, catch weight, the cost check against the last
// cost, and the line it hands back; then what the sheet shows of it. No widgets, so every sum
// and every text is checked alone.

#include "features/inventory/model/entry_units.h"
#include "features/inventory/model/purchase.h"
#include "features/inventory/model/stock_item.h"
#include "features/settings/model/site.h"
#include "utils/currency_formatter.h"
#include "utils/decimal_text.h"

#include <QDate>
#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>

namespace brelvo {

struct DeliveryLineInputs {
    StockItem item;
    std::optional<StockPack> pack;  // the outer whose barcode was scanned
    Purchase purchase;
};

// The text fields, the rate and `pricedByOuter` are open to be written directly. The selected unit
// is not: it goes through changeUnit(), which converts the texts along with it and refuses an
// index outside the options.
class DeliveryLineDraft {
public:
    // `defaultRate`: the site's, used when the item has no rate of its own.
    DeliveryLineDraft(DeliveryLineInputs inputs, double defaultRate)
        : m_inputs(std::move(inputs)), m_options(quantityUnitsFor(m_inputs.item))
    {
        const StockItem& item = m_inputs.item;
        // Has to be set before the prefill at the end of the constructor, because docketBasis()
        // adds tax at this rate.
        taxRate = item.taxRate.value_or(defaultRate);
        previousUnitCost = item.unitCost();
        pricedByOuter = m_inputs.purchase.catchWeightByOuter;

        const auto outerNamed = [this](const QString& name) -> int {
            for (int i = 0; i < m_options.size(); ++i)
                if (m_options[i].pack && m_options[i].pack->name == name)
                    return i;
            return -1;
        };
        // The starting unit is the scanned outer, else the outer the item is usually bought in,
        // else its display unit, else the first option. A scanned outer that is not among the
        // options gives -1, which becomes the first option too.
        if (m_inputs.pack) {
            m_selected = std::max(0, outerNamed(m_inputs.pack->name));
        } else if (const std::optional<StockPack> buy = item.buyPack(); buy && outerNamed(buy->name) >= 0) {
            m_selected = outerNamed(buy->name);
        } else if (item.displayUnit) {
            for (int i = 0; i < m_options.size(); ++i) {
                if (!m_options[i].pack && m_options[i].label == label(*item.displayUnit)) {
                    m_selected = i;
                    break;
                }
            }
        }
        costText = prefillCost(m_selected);
    }

    const DeliveryLineInputs& inputs() const { return m_inputs; }
    const QList<QuantityUnit>& options() const { return m_options; }
    int selected() const { return m_selected; }
    const QuantityUnit& option() const { return m_options[m_selected]; }
    bool byOuter() const { return option().pack.has_value(); }

    QString qtyText;
    QString costText;
    QString actualText;
    bool pricedByOuter = false;
    double taxRate = 0;
    // Per base unit and off tax, as the item holds it, whatever the docket's basis.
    std::optional<double> previousUnitCost;

    // The starting cost text of an option.
    QString prefillCost(int index) const
    {
        // An outer starts from its own last cost, already for the whole outer. A plain unit scales
        // the item's cost per base unit: 0.012 per g with a factor of 1000 starts at 12, or 13.2
        // on a docket that includes 10% tax.
        const QuantityUnit& unit = m_options[index];
        if (unit.pack) {
            const std::optional<double> cost = docketBasis(unit.pack->lastCost);
            return cost ? twoDecimals(*cost) : QString();
        }
        const std::optional<double> cost = docketBasis(m_inputs.item.unitCost());
        return cost ? formatUnitCost(*cost * unit.factor) : QString();
    }

    // Converts the typed quantity and cost to the new unit and empties the actual weight.
    void changeUnit(int index)
    {
        if (index < 0 || index >= m_options.size() || index == m_selected)
            return;
        // The amount and its value stay the same. Two cartons of 12 at 24.00 become 24 singles (2
        // * 12 / 1) at 2 each (24 / 12 * 1).
        const double oldFactor = m_options[m_selected].factor;
        const double newFactor = m_options[index].factor;
        const std::optional<double> qty = parseDecimal(qtyText);
        qtyText = qty && *qty > 0 ? quantityText(*qty * oldFactor / newFactor) : QString();
        const std::optional<double> cost = parseDecimal(costText);
        // Only a positive cost can be converted. An empty, unreadable or zero one gives way to the
        // new unit's starting cost, which may itself be empty.
        if (costText.trimmed().isEmpty())
            costText = prefillCost(index);
        else if (cost && *cost > 0 && oldFactor > 0)
            costText = costTextFor(index, *cost / oldFactor * newFactor);
        else
            costText = prefillCost(index);
        actualText.clear();
        m_selected = index;
    }

    // An outer of an item counted in pieces holds a known number, so an actual weight matters only
    // for items held by weight or volume.
    bool catchWeightApplies() const { return byOuter() && m_inputs.item.baseUnit != BaseUnit::each; }

    // The quantity for stock, in base units. An actual weight is typed in the display unit and
    // replaces the count times the factor: two 5 kg boxes that weighed 9.5 kg give 9500 g, not
    // 10000. Without a readable quantity there is no result, even when a weight was typed.
    std::optional<double> qtyBase() const
    {
        const std::optional<double> qty = parseDecimal(qtyText);
        if (!qty)
            return std::nullopt;
        if (catchWeightApplies()) {
            if (const std::optional<double> actual = parseDecimal(actualText); actual && *actual > 0)
                return *actual * displayFactor();
        }
        return *qty * option().factor;
    }

    // The cost per base unit on the docket's own tax basis. When the outer has a fixed price, the
    // whole price is spread over what arrived: two boxes at 50 weighing 9500 g cost 100 / 9500,
    // about 0.0105 per g. Otherwise the price is divided by the nominal size, 50 / 5000 = 0.01 per
    // g, and the actual weight changes only the quantity.
    std::optional<double> unitCost() const
    {
        const std::optional<double> cost = parseDecimal(costText);
        if (!cost)
            return std::nullopt;
        const std::optional<double> qty = parseDecimal(qtyText);
        const std::optional<double> base = qtyBase();
        if (catchWeightApplies() && pricedByOuter && qty && base && *base > 0)
            return *qty * *cost / *base;
        return *cost / option().factor;
    }

    std::optional<QString> derivedCost() const
    {
        const std::optional<double> cost = unitCost();
        if (!cost)
            return std::nullopt;
        const QString unit = label(m_inputs.item.baseUnit);
        // On a docket with tax included both figures are shown, since stock takes the cost off
        // tax: 11 at a rate of 10 goes in as 11 / 1.1 = 10.
        if (m_inputs.purchase.taxInclusive)
            return QStringLiteral("$") + formatUnitCost(*cost) + QStringLiteral(" per ") + unit
                   + QStringLiteral(" on the docket, $") + formatUnitCost(*cost / (1 + taxRate / 100))
                   + QStringLiteral(" into stock");
        return QStringLiteral("$") + formatUnitCost(*cost) + QStringLiteral(" per ") + unit;
    }

    std::optional<QString> catchWeightWorking(const CurrencyFormatter& money) const
    {
        // Shown only for a fixed outer price with an actual weight typed, as in 2 x 50 = 100 over
        // 9.5 kg. The weight is printed as typed, in the display unit, while unitCost() divides by
        // base units.
        if (!catchWeightApplies() || !pricedByOuter)
            return std::nullopt;
        const std::optional<double> qty = parseDecimal(qtyText);
        const std::optional<double> cost = parseDecimal(costText);
        const std::optional<double> actual = parseDecimal(actualText);
        if (!qty || !cost || !actual || *actual <= 0)
            return std::nullopt;
        return quantityText(*qty) + QStringLiteral(" x ") + money.format(*cost) + QStringLiteral(" = ")
               + money.format(*qty * *cost) + QStringLiteral(" over ") + quantityText(*actual) + QLatin1Char(' ')
               + displayLabel();
    }

    std::optional<QString> costCheck(double tolerancePct) const
    {
        const std::optional<double> cost = unitCost();
        // A change is a fraction of the old cost, so an old cost of nothing has no percentage to
        // show.
        if (!previousUnitCost || *previousUnitCost <= 0 || !cost)
            return std::nullopt;
        PurchaseLine probe{.itemId = m_inputs.item.id,
                           .qtyBase = 0,
                           .unitCost = cost,
                           .wasCost = previousUnitCost,
                           .taxRate = taxRate};
        const std::optional<double> fraction = m_inputs.purchase.costChangeFractionOf(probe);
        // A change of exactly the tolerance shows, whatever the sum's last digit says.
        if (!fraction || std::abs(*fraction) < tolerancePct / 100 - 1e-9)
            return std::nullopt;
        // The previous cost is off tax, so the new one is shown off tax as well; otherwise the tax
        // itself would look like a rise.
        const double exTax = m_inputs.purchase.exTaxUnitCost(probe);
        return QStringLiteral("Was $") + formatUnitCost(*previousUnitCost) + QStringLiteral(", now $")
               + formatUnitCost(exTax) + QStringLiteral(" per ") + label(m_inputs.item.baseUnit) + QStringLiteral(" — ")
               + (*fraction > 0 ? QStringLiteral("up") : QStringLiteral("down")) + QLatin1Char(' ')
               + QString::number(std::llround(std::abs(*fraction) * 100)) + QLatin1Char('%');
    }

    // The docket basis of the item's own cost per base unit, for a line typed without one.
    std::optional<double> lastKnownCost() const { return docketBasis(m_inputs.item.unitCost()); }

    // The new line; `unitCost` given when the last known cost was accepted.
    PurchaseLine line(QString id, std::optional<double> acceptedUnitCost, const QString& batch,
                      const std::optional<QDate>& bestBefore, const QString& supplierSku) const
    {
        PurchaseLine made;
        made.id = std::move(id);
        made.itemId = m_inputs.item.id;
        // An unreadable quantity becomes 0 here. DeliveryLineController::save() turns such a draft
        // away before it asks for the line.
        made.qtyBase = qtyBase().value_or(0);
        if (byOuter()) {
            // Stays the number of outers typed, even when an actual weight decided `qtyBase`.
            made.packQty = parseDecimal(qtyText);
            made.packName = option().pack->name;
            made.packCost = parseDecimal(costText);
        }
        // The accepted cost comes from lastKnownCost(), so it is on the docket basis just as
        // unitCost() is.
        made.unitCost = acceptedUnitCost ? acceptedUnitCost : unitCost();
        made.wasCost = previousUnitCost;
        made.taxRate = taxRate;
        // The flag starts from the purchase and survives a change to a plain unit, so it is stored
        // only where catch weight applies.
        made.pricedByOuter = catchWeightApplies() && pricedByOuter;
        made.lot = lotFrom(batch, bestBefore);
        // A blank box leaves the code unset instead of storing an empty one.
        const QString sku = supplierSku.trimmed();
        if (!sku.isEmpty())
            made.supplierSku = sku;
        return made;
    }

    // Base units in one display unit, such as 1000 for kg over g; 1 when the item shows its base
    // unit.
    double displayFactor() const
    {
        return m_inputs.item.displayUnit ? DisplayUnits::factor(*m_inputs.item.displayUnit) : 1;
    }
    QString displayLabel() const
    {
        return m_inputs.item.displayUnit ? label(*m_inputs.item.displayUnit) : label(m_inputs.item.baseUnit);
    }

private:
    static QString twoDecimals(double value) { return QString::number(value, 'f', 2); }
    // Puts an off-tax cost on the docket's basis, the opposite of the division in derivedCost():
    // 10 at a rate of 10 becomes 11 when the docket includes tax, and stays 10 when it does not.
    std::optional<double> docketBasis(std::optional<double> exTax) const
    {
        if (!exTax)
            return std::nullopt;
        return m_inputs.purchase.taxInclusive ? *exTax * (1 + taxRate / 100) : *exTax;
    }
    QString costTextFor(int index, double cost) const
    {
        return m_options[index].pack ? twoDecimals(cost) : formatUnitCost(cost);
    }

    DeliveryLineInputs m_inputs;
    QList<QuantityUnit> m_options;
    int m_selected = 0;
};

// What the site sets for the sheet: its tax label and how far a cost may move unremarked.
struct DeliveryLineSite {
    QString taxLabel = QStringLiteral("GST");
    double tolerancePct = 5;

    static DeliveryLineSite of(const std::optional<Site>* site)
    {
        // Both a null pointer and a pointer to an empty optional give the defaults above.
        if (!site || !*site)
            return {};
        return {(*site)->settings.taxLabel, (*site)->settings.costChangeTolerancePct};
    }
};

// What the sheet shows of a draft beside the boxes staff type in.
struct DeliveryLineView {
    int costDecimals = 6;  // an outer's price in cents, a unit's cost finer
    QString costLabel;
    QString costTax;           // after the cost box: "incl. GST" or "excl. GST"
    QString rateLabel;         // over the tax rate box
    bool catchWeight = false;  // the actual weight and how it is priced
    QString pricedNote;
    std::optional<QString> working;
    std::optional<QString> costLine;
    std::optional<QString> costCheck;

    bool operator==(const DeliveryLineView&) const = default;

    static DeliveryLineView of(const DeliveryLineDraft& draft, const DeliveryLineSite& site,
                               const CurrencyFormatter& money)
    {
        const QuantityUnit& unit = draft.option();
        const bool outer = unit.pack.has_value();
        // `pricedNote` is filled in for every draft, so it means something only while
        // `catchWeight` is true; `working` goes empty by itself.
        return {.costDecimals = outer ? 2 : 6,
                .costLabel = outer ? QStringLiteral("Outer price") : QStringLiteral("Cost per ") + unit.label,
                .costTax = (draft.inputs().purchase.taxInclusive ? QStringLiteral("incl. ") : QStringLiteral("excl. "))
                           + site.taxLabel,
                .rateLabel = site.taxLabel,
                .catchWeight = draft.catchWeightApplies(),
                .pricedNote = draft.pricedByOuter ? QStringLiteral("The ") + unit.label
                                                        + QStringLiteral(" costs what it costs, whatever it weighs.")
                                                  : QStringLiteral("Charged for what arrived, at the ") + unit.label
                                                        + QStringLiteral(" rate."),
                .working = draft.catchWeightWorking(money),
                .costLine = draft.derivedCost(),
                .costCheck = draft.costCheck(site.tolerancePct)};
    }
};

}  // namespace brelvo
