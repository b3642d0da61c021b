#pragma once

// The "Revenue" tab: daily cash and card takings over the last 3, 6 or 12 months beside the same
// span a year earlier, as headline cards, a chart and the daily breakdown.

#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "features/settings/services/revenue_series.h"

#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace brelvo {

class PosChip;
class ReportLoadError;

// The daily breakdown's rows: date, cash, card, day, week and month totals ("" between ends).
QList<QStringList> revenueTableRows(const QList<RevenueDay>& days);

class MonthReportsPage : public QWidget {
    Q_OBJECT
public:
    enum class Shows { loading, failed, empty, series };

    explicit MonthReportsPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~MonthReportsPage() override;

    int months() const;
    void chooseMonths(int months);
    Shows shows() const { return m_shows; }
    ReportLoadError* loadError() const;
    // Title to figure and line of each headline card.
    QMap<QString, QStringList> cards() const;
    QStringList texts() const;
    QWidget* chart() const;
    QWidget* body() const { return m_body; }

private:
    void watchSeries();
    void showSeries(const AsyncValue<RevenueSeries>& value);
    void showBody(QWidget* body, Shows shows);

    ProviderContainer& m_container;
    std::unique_ptr<ProviderConsumer> m_reads;
    QList<PosChip*> m_chips;
    QVBoxLayout* m_area;
    QWidget* m_body = nullptr;
    Shows m_shows = Shows::loading;
};

}  // namespace brelvo
