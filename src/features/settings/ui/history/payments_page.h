#pragma once

// "Payments History": day by day, the payments taken on the register this device sells on, with
// one payment's details beside the list and a link that opens its order as the current cart.

#include "base/async/task_scope.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/soon_call.h"
#include "features/pos/model/cart_payment.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class MasterDetailPage;
template <typename T>
class AsyncDataView;

// The day shown; only its date counts. Made with the current moment and kept for the process,
// so coming back shows the same day.
class PaymentsDay : public Notifier<QDateTime> {
public:
    void set(QDateTime day) { setState(std::move(day)); }

protected:
    QDateTime build(Ref& ref) override;
};
inline const NotifierProvider<PaymentsDay> paymentsDateProvider;

// The payment whose details show; dropped with the page.
class SelectedPayment : public Notifier<std::optional<CartPayment>> {
public:
    void set(std::optional<CartPayment> payment) { setState(std::move(payment)); }

protected:
    std::optional<CartPayment> build(Ref&) override { return std::nullopt; }
};
inline const NotifierProvider<SelectedPayment> selectedPaymentProvider{AutoDispose};

// "CASH Payment", "Unknown Payment".
QString paymentTitle(const CartPayment& payment);
// The day before or after, by the calendar: a day of a clock change is not 24 hours long.
QDateTime paymentsDayMoved(const QDateTime& day, int days);

class PaymentsPage : public QWidget {
    Q_OBJECT
public:
    PaymentsPage(ProviderContainer& container, std::optional<QString> paymentId,
                 std::function<QWidget*(QWidget*)> leading = {}, QWidget* parent = nullptr);
    ~PaymentsPage() override;

    QPushButton* dayButton() const { return m_dayButton; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    // The ids listed, newest first; empty while loading or failed.
    QStringList listedIds() const;
    QWidget* row(const QString& paymentId) const;
    // The details shown, label to value; empty without a selection.
    QList<std::pair<QString, QString>> detailRows() const;
    QPushButton* orderLink() const;
    QString registerLine() const;

private:
    void setupTitles();
    void setupDayBar(QVBoxLayout* stack);
    void watchDay();
    void showSelection();
    QCoro::Task<void> pickDay();
    QCoro::Task<void> loadPaymentById(QString id);
    QCoro::Task<void> openOrder(QString orderId);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    ProviderConsumer m_dayConsumer;
    AppBarFrame* m_bar;
    QLabel* m_registerLine;
    MasterDetailPage* m_page;
    QPushButton* m_dayButton;
    QToolButton* m_previous;
    QToolButton* m_next;
    AsyncDataView<QList<CartPayment>>* m_list;
    QWidget* m_detail = nullptr;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
