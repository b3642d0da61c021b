#pragma once

// The sheet in which staff see what each line of a read invoice would add to the delivery and
// tick the lines to add. It changes only the ticks; lines without a match cannot be ticked.

#include "features/inventory/model/invoice_file.h"
#include "features/inventory/services/receiving/invoice_matching.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class CurrencyFormatter;

// Supplier, "Invoice " + number and "total " + money, each when known, joined by " · ".
QString invoiceCheckSummary(const InvoiceFile& invoice, const CurrencyFormatter& money);
// What a match with a proposed line adds: "Flour · 2 × Bag at $42.00"; none without one.
std::optional<QString> invoiceLineAdds(const InvoiceLineMatch& match, const CurrencyFormatter& money);
bool countsAsTicked(const InvoiceLineMatch& match);
// "Add 3 lines", "Add 1 line" or "Keep the invoice details".
QString invoiceAddLabel(int ticked);

class InvoiceCheckSheet : public QWidget {
    Q_OBJECT
public:
    InvoiceCheckSheet(const InvoiceFile& invoice, QList<InvoiceLineMatch>& matches, const CurrencyFormatter& money,
                      std::function<void(bool)> onClose, QWidget* parent = nullptr);

    QCheckBox* tick(int index) const { return m_ticks.value(index); }
    QPushButton* addButton() const { return m_add; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void setupHeading(QVBoxLayout* outer, const InvoiceFile& invoice, const CurrencyFormatter& money);
    void setupLines(QVBoxLayout* outer, const CurrencyFormatter& money);
    QWidget* lineRow(int i, const CurrencyFormatter& money);
    void setupFoot(QVBoxLayout* outer, std::function<void(bool)> onClose);
    void recount();

    QList<InvoiceLineMatch>& m_matches;
    QList<QCheckBox*> m_ticks;
    QPushButton* m_add = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The matches with the ticks as left when the add button is pressed; none on "Cancel" or when
// the sheet is dismissed.
QCoro::Task<std::optional<QList<InvoiceLineMatch>>> showInvoiceCheckSheet(QWidget* screen, InvoiceFile invoice,
                                                                          QList<InvoiceLineMatch> matches,
                                                                          const CurrencyFormatter& money);

}  // namespace brelvo
