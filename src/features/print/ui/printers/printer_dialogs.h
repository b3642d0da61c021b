#pragma once

// One printer of the print setup: the dialog that adds or edits it, its removal, the offer to
// move a shop onto the print setup, and the test prints on a set-up printer or on one found on
// the network.

#include "base/async/task_scope.h"
#include "features/print/model/print_setup.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace brelvo {

class PosChip;
class ProviderContainer;

// Whether a live label job prints on the printer.
bool isLabelPrinter(const PrintSetup& setup, const QString& printerId);

// A label size as the fields show it: 50, not 50.0; empty when not set.
QString labelSizeText(const std::optional<double>& mm);
// The field's text as a size: "," read as ".", a number above 0, else none.
std::optional<double> labelSizeOf(const QString& text);

class PrinterDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    PrinterDialog(ProviderContainer& container, std::optional<PrinterDevice> printer, QWidget* parent);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* addressField() const { return m_address; }
    QLabel* errorLabel() const { return m_error; }
    PosChip* paperChip(int width) const { return width == 58 ? m_paper58 : m_paper80; }
    QLineEdit* labelWidthField() const { return m_labelW; }  // none unless a label printer
    QLineEdit* labelHeightField() const { return m_labelH; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* removeButton() const { return m_remove; }
    const std::optional<PrinterDevice>& saved() const { return m_saved; }

    QCoro::Task<void> save();

private:
    void setupFields(QVBoxLayout* content);
    void setupPaper(QVBoxLayout* content);
    void setupLabelSize(QVBoxLayout* content);
    void setupActions(QHBoxLayout* actions);
    QCoro::Task<void> removeIt();

    ProviderContainer& m_container;
    std::optional<PrinterDevice> m_printer;
    bool m_labels = false;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_address = nullptr;
    QLabel* m_error = nullptr;
    PosChip* m_paper80 = nullptr;
    PosChip* m_paper58 = nullptr;
    QLineEdit* m_labelW = nullptr;
    QLineEdit* m_labelH = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_remove = nullptr;
    std::optional<PrinterDevice> m_saved;
    TaskScope m_tasks;  // last: goes first
};

// The saved printer, or none when cancelled, dismissed or removed.
QCoro::Task<std::optional<PrinterDevice>> showPrinterDialog(QWidget* context, ProviderContainer& container,
                                                            std::optional<PrinterDevice> printer);
// Asks, then saves the printer as removed; its jobs keep its id. True when removed.
QCoro::Task<bool> removePrinter(QWidget* context, ProviderContainer& container, PrinterDevice printer);
// Offers the print setup and, when accepted, moves the site's older printer list into it.
QCoro::Task<void> offerNewPrintSetup(QWidget* context, ProviderContainer& container);

// The four lines at the bottom of every test slip.
QStringList testFooter(ProviderContainer& container);
// Confirms, then sends a test slip (or a test label on a label printer); says how it went in
// the window's snack bar.
QCoro::Task<void> testPrint(QWidget* context, ProviderContainer& container, PrinterDevice printer);
// The same for a printer found on the network at `address` (a host), always on port 9100.
QCoro::Task<void> testFoundPrinter(QWidget* context, ProviderContainer& container, QString address,
                                   std::optional<QString> name);

}  // namespace brelvo
