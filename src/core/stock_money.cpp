/*
 * Converts amounts by one percentage rate when prices include tax and passes them through
 * otherwise: at rate 10, 100 shows as 110 and a typed 110 parses back to 100.
 */
#include "stock_money.h"

namespace brelvo {

StockMoney::StockMoney(bool inclusive, const std::optional<QString>& taxLabel, TaxRates rates)
    : m_inclusive(inclusive),
      m_taxLabel(taxLabel.value_or(QStringLiteral("GST"))),
      m_rates(std::move(rates)),
      m_rate(m_rates.defaultRate())
{
}

double StockMoney::show(double amount) const
{
    return m_inclusive ? amount * (1 + m_rate / 100) : amount;
}

double StockMoney::parse(double amount) const
{
    return m_inclusive ? amount / (1 + m_rate / 100) : amount;
}

QString StockMoney::suffix() const
{
    return (m_inclusive ? QStringLiteral("incl. ") : QStringLiteral("excl. ")) + m_taxLabel;
}

StockMoney StockMoney::at(double rate) const
{
    // Only the copy's current rate changes. Its m_rates stays the same, so forItem on the result
    // still falls back to the shop's default and not to `rate`.
    StockMoney copy = *this;
    copy.m_rate = rate;
    return copy;
}

StockMoney StockMoney::forItem(std::optional<double> itemTaxRate) const
{
    return at(itemTaxRate.value_or(m_rates.defaultRate()));
}

}  // namespace brelvo
