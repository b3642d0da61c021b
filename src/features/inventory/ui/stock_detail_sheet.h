#pragma once

// The sheet in which a manager looks at one stock item: its figures at the current site, the
// products whose recipes use it, and the ways on to wastage, adjustment and the cost what-if.
// The stock list opens it and carries out what it asks for when it closes.

#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_summary.h"
#include "features/products/model/product.h"

#include <QStringList>
#include <QTimeZone>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace brelvo {

class ProviderContainer;
class StockMoney;

enum class StockDetailAction { wastage, adjust, product, whatif };

struct StockDetailResult {
    StockDetailAction action;
    std::optional<QString> productId{};  // with `product` only
    bool operator==(const StockDetailResult&) const = default;
};

struct StockDetailInputs {
    StockItem item;
    QList<Product> products;
    std::optional<StockSummary> summary;
    QString siteId;
    QStringList categoryOptions;
    QStringList locationOptions;
};

// One line of the figures: a muted label and a bold value.
struct StockFigure {
    QString label;
    QString value;
    bool operator==(const StockFigure&) const = default;
};
// "On hand", "Days left", "Avg cost" and "Last count" of a tracked item; the last count's time
// is shown in `zone`.
QList<StockFigure> stockDetailFigures(const StockItem& item, const std::optional<StockSummary>& summary,
                                      const StockMoney& money, const QTimeZone& zone);

class StockDetailSheet : public QWidget {
    Q_OBJECT
public:
    // `leave` is called with the result the sheet closes with: none for a plain close.
    StockDetailSheet(ProviderContainer& container, StockDetailInputs inputs,
                     std::function<void(std::optional<StockDetailResult>)> leave, QWidget* parent = nullptr);

    const StockItem& item() const { return m_inputs.item; }
    QLabel* heading() const { return m_heading; }
    QList<StockFigure> figures() const;

    // Asks to go: without a result for a close, else with the action.
    void leaveWith(std::optional<StockDetailResult> result);

private:
    ProviderContainer& m_container;
    StockDetailInputs m_inputs;
    std::function<void(std::optional<StockDetailResult>)> m_leave;
    QLabel* m_heading = nullptr;
};

// Opens the sheet over `screen`'s window; completes with its result once it has closed.
QCoro::Task<std::optional<StockDetailResult>> showStockDetailSheet(ProviderContainer& container, QWidget* screen,
                                                                   StockDetailInputs inputs);

}  // namespace brelvo
