#pragma once

// What freight costs the shop as a share of the goods it buys: the 90-day rate, the last 30 days
// against the 30 before, each supplier's rate and the dockets behind them. Nothing here changes a
// cost or the stock's value.

#include "base/di/provider_consumer.h"
#include "features/inventory/model/freight_rate.h"
#include "features/inventory/model/purchase.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace brelvo {

class CurrencyFormatter;
class StockRowList;
struct StockRowLook;

// A percent with one decimal, or "—" when there is none.
QString freightPercentText(std::optional<double> percent);
// "Last 30 days 2.5%, the 30 before 3.0%.", or the first form when nothing came before; none
// when both are none.
std::optional<QString> freightTrendText(const FreightRate& before, const FreightRate& last);
// The received deliveries of the last 90 days that carried freight, latest first.
QList<Purchase> freightDockets(const QList<Purchase>& deliveries, const QDateTime& nowUtc);
StockRowLook freightDocketRow(const Purchase& delivery, double defaultRate, const CurrencyFormatter& money);
StockRowLook freightSupplierRow(const FreightRate& rate, const QString& name);

class FreightScreen : public QWidget {
    Q_OBJECT
public:
    FreightScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent = nullptr);

    QLabel* headline() const { return m_headline; }
    QLabel* coverage() const { return m_coverage; }
    QLabel* trend() const { return m_trend; }
    QLabel* nothingYet() const { return m_nothingYet; }
    StockRowList* suppliers() const { return m_suppliers; }
    StockRowList* dockets() const { return m_dockets; }

    // What pulling the list down does: the deliveries are read again.
    void refresh();

private:
    void setupBody(QVBoxLayout* outer);
    void setupFigures(QVBoxLayout* column);
    void setupHeadline(QVBoxLayout* figures);
    void redraw();

    ProviderContainer& m_container;
    QWidget* m_figures = nullptr;
    QLabel* m_headline = nullptr;
    QLabel* m_headlineNote = nullptr;
    QLabel* m_coverage = nullptr;
    QWidget* m_trendRow = nullptr;
    QLabel* m_trendIcon = nullptr;
    QLabel* m_trend = nullptr;
    StockRowList* m_suppliers = nullptr;
    StockRowList* m_dockets = nullptr;
    QLabel* m_nothingYet = nullptr;
    ProviderConsumer m_consumer;
};

}  // namespace brelvo
