#pragma once

// One delivery being booked into stock: lines added by scan, search, size grid or a read
// invoice, the invoice as printed and how far the delivery is from it, the receiving check, and
// "Save delivery", which posts it. A received delivery opens read-only.

#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "base/di/provider_consumer.h"
#include "features/inventory/model/invoice_file.h"
#include "features/inventory/model/purchase.h"
#include "features/inventory/services/receiving/invoice_matching.h"
#include "features/inventory/services/receiving/receiving_service.h"
#include "features/inventory/services/stock/scan_resolver.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class CollapsibleSection;
class CurrencyFormatter;
class ReceivingCheckRow;
class StockRowList;

// The invoice files staff pick: their paths, none when they cancel. The app binds a file dialog.
using PickInvoiceFiles = std::function<QCoro::Task<QStringList>(QWidget* over)>;
extern const Provider<PickInvoiceFiles> pickInvoiceFilesProvider;

inline constexpr qint64 kInvoiceReadBudget = 4194304;

// "Lines $100.00 + freight $10.00 (fuel levy) + GST $16.50 = $126.50".
QString invoiceEquation(const Purchase& delivery, const QString& taxLabel, double defaultRate, const CurrencyFormatter& money);
struct VarianceLine {
    QString text;
    bool apart = false;  // over or short, beyond rounding
};
// None without a printed total.
std::optional<VarianceLine> invoiceVarianceLine(const Purchase& delivery, double defaultRate, const CurrencyFormatter& money);
// The earlier received delivery of the same invoice number and supplier, if any.
std::optional<Purchase> duplicateOf(const Purchase& delivery, const QList<Purchase>& recent);
// "$0.012 → $0.015 (+25%)".
QString costChangeText(const CostChange& change);
// The freight warning, or none. `others`: the recent deliveries without this one.
std::optional<QString> freightFlag(const Purchase& delivery, const QList<Purchase>& others, double defaultRate,
                                   double tolerancePct, const QDateTime& nowUtc);
// The invoice fields the delivery lacks taken from the invoice, and the ticked lines appended.
Purchase withInvoice(const Purchase& delivery, const InvoiceFile& invoice, const QList<InvoiceLineMatch>& matches);

class ReceiveSessionScreen : public QWidget {
    Q_OBJECT
public:
    ReceiveSessionScreen(ProviderContainer& container, QString deliveryId, std::function<QWidget*(QWidget*)> leading = {},
                         QWidget* parent = nullptr);

    const std::optional<Purchase>& working() const { return m_purchase; }
    QLabel* notFound() const { return m_notFound; }
    QLabel* headerTitle() const { return m_title; }
    QLabel* headerSubtitle() const { return m_subtitle; }
    QLabel* headerTotal() const { return m_total; }
    QLabel* equation() const { return m_equation; }
    QLabel* variance() const { return m_variance; }
    QLabel* readError() const { return m_readError; }
    QLabel* receivedNote() const { return m_received; }
    QPushButton* postButton() const { return m_post; }
    QToolButton* readButton() const { return m_read; }
    QToolButton* menuButton() const { return m_menu; }
    QLineEdit* searchBox() const { return m_search; }
    StockRowList* lines() const { return m_lines; }
    StockRowList* results() const { return m_results; }
    StockRowList* leftOver() const { return m_left; }
    CollapsibleSection* invoiceBlock() const { return m_invoiceBlock; }
    QLineEdit* invoiceField(const QString& key) const;
    ReceivingCheckRow* checkRow() const { return m_checkRow; }
    bool reading() const { return m_reading; }
    bool posting() const { return m_posting; }

    void resolveCode(const QString& code);
    void openLineEntry(const StockItem& item, std::optional<StockPack> pack = std::nullopt);
    // What a line from the entry sheet does: added, the outer's pricing kept for the next line.
    void addLine(const PurchaseLine& line, BaseUnit unit = BaseUnit::g);
    void receiveSizes(const SizeGroup& group);
    void removeLine(const QString& lineId);
    void readInvoice();
    void postDelivery();
    void printLabels();
    void discard();
    void setTaxInclusive(bool on);
    void linkCheck(const QString& entryId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupBar(QVBoxLayout* outer, const std::function<QWidget*(QWidget*)>& leading);
    QVBoxLayout* setupStates(QVBoxLayout* outer);
    void setupHeader(QVBoxLayout* column);
    void setupSearch(QVBoxLayout* column);
    void setupLeftOver(QVBoxLayout* column);
    void setupResults(QVBoxLayout* column);
    void setupLines(QVBoxLayout* column);
    void setupInvoice(QVBoxLayout* listColumn);
    void setupPosting(QVBoxLayout* column);
    void watchDelivery();
    void redraw();
    void redrawLines();
    void redrawResults();
    void redrawLeftOver();
    void prime();
    bool editable() const;
    void change(Purchase next);
    void updateInvoice();
    void saveInvoice();
    QList<StockItem> stockItems() const;
    SizeGroups sizeGroups() const;
    QCoro::Task<void> save();
    QCoro::Task<void> runResolve(QString code);
    QCoro::Task<void> runLineEntry(StockItem item, std::optional<StockPack> pack);
    QCoro::Task<void> runSizes(SizeGroup group);
    QCoro::Task<void> runRead();
    QCoro::Task<void> runPost();
    QCoro::Task<bool> confirmNotADuplicate(Purchase delivery);
    QCoro::Task<void> showSummary(Purchase posted, QList<CostChange> changes);
    QCoro::Task<void> runDiscard();
    QCoro::Task<void> runPickDate();

    ProviderContainer& m_container;
    QString m_id;
    std::optional<Purchase> m_purchase;
    quint64 m_revision = 0;
    bool m_posting = false;
    bool m_primed = false;
    QString m_query;
    bool m_reading = false;
    std::optional<QString> m_readErrorText;
    QList<InvoiceLine> m_invoiceLeft;

    QWidget* m_loading = nullptr;
    QLabel* m_notFound = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_center = nullptr;
    QToolButton* m_menu = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_total = nullptr;
    ReceivingCheckRow* m_checkRow = nullptr;
    QLabel* m_equation = nullptr;
    QLabel* m_variance = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_read = nullptr;
    QWidget* m_readingRow = nullptr;
    QLabel* m_readError = nullptr;
    QWidget* m_leftCard = nullptr;
    QLabel* m_leftHeading = nullptr;
    StockRowList* m_left = nullptr;
    QLabel* m_leftMore = nullptr;
    StockRowList* m_results = nullptr;
    StockRowList* m_lines = nullptr;
    CollapsibleSection* m_invoiceBlock = nullptr;
    QHash<QString, QLineEdit*> m_invoiceFields;
    QPushButton* m_taxSwitch = nullptr;
    QLabel* m_taxSwitchNote = nullptr;
    QLabel* m_postNote = nullptr;
    QPushButton* m_post = nullptr;
    QLabel* m_blocked = nullptr;
    QLabel* m_received = nullptr;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
