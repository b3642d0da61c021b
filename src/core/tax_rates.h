#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace brelvo {

// The current shop's tax rates: its country's default and the rates its categories set.
class TaxRates {
public:
    // Category id → the category's own rate, or none when it sets none.
    using CategoryRates = QHash<QString, std::optional<double>>;

    TaxRates() = default;   // no current shop: every rate is 0
    TaxRates(double defaultRate, CategoryRates categories)
        : m_defaultRate(defaultRate), m_categories(std::move(categories)) {}

    double defaultRate() const { return m_defaultRate; }
    const CategoryRates& categories() const { return m_categories; }

    // The rate of the product's category when that category exists and sets one, else the
    // default. `categoryId` is the product's; empty when it has none.
    double forProduct(const QString& categoryId) const;

private:
    double m_defaultRate = 0;
    CategoryRates m_categories;
};

}  // namespace brelvo
