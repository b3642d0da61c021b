#pragma once

#include "core/tax_rates.h"

#include <QString>

#include <optional>

namespace brelvo {

// Stock amounts are stored without tax; a shop that thinks in tax-inclusive prices sees and
// types them with tax. Neither direction rounds: callers bring amounts to cents.
class StockMoney {
public:
    StockMoney() = default;   // no current shop: amounts pass unchanged, labelled "GST"
    // `taxLabel` is the site setting "taxLabel", none when absent.
    StockMoney(bool inclusive, const std::optional<QString>& taxLabel, TaxRates rates);

    bool inclusive() const { return m_inclusive; }
    const QString& taxLabel() const { return m_taxLabel; }
    const TaxRates& rates() const { return m_rates; }
    double rate() const { return m_rate; }

    double show(double amount) const;    // stored → shown
    double parse(double amount) const;   // typed → stored
    QString suffix() const;              // "incl. GST" or "excl. GST"

    StockMoney at(double rate) const;
    // The stock item's own rate, or the shop's default when it has none.
    StockMoney forItem(std::optional<double> itemTaxRate) const;

private:
    bool m_inclusive = false;
    QString m_taxLabel = QStringLiteral("GST");
    TaxRates m_rates;
    double m_rate = 0;
};

}  // namespace brelvo
