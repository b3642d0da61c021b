#pragma once

// "Discover Printers": the site record's older printer list, kept to look back on once printing
// follows the print setup. Adds, edits, tests and removes its printers through the site service,
// and holds the site's switch for pre-printing dockets on card payments.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/print/services/printers/older_printers_view.h"
#include "features/settings/model/site.h"

#include <QDialog>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace brelvo {

class IconView;
class ReceiptWordingPreview;

// The label size as typed: a comma read as a point; none unless a number above 0.
std::optional<double> typedMm(const QString& text);

// Adds or edits one entry of the older list. Save writes through the site service before the
// dialog closes; a refused write keeps it open with the reason and what was typed.
class OlderPrinterDialog : public QDialog {
    Q_OBJECT
public:
    OlderPrinterDialog(ProviderContainer& container, Printer printer, bool existing, QWidget* parent);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* addressField() const { return m_address; }
    QComboBox* typeChoice() const { return m_type; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* deleteButton() const { return m_delete; }
    // The entry as the form would save it.
    Printer edited() const;
    QCoro::Task<void> save();

private:
    void setupAddress(QVBoxLayout* form);
    void setupNameAndType(QVBoxLayout* form);
    void setupLabelSize(QVBoxLayout* form);
    void setupSaleParts(QVBoxLayout* form, bool hadNoCategories);
    QWidget* wordingPart();
    void setupActions(QVBoxLayout* form, QHBoxLayout* actions);
    void showFields();
    void updatePreview();
    QCoro::Task<void> removeIt();
    QCoro::Task<void> scan();
    QCoro::Task<void> test();

    ProviderContainer& m_container;
    Printer m_printer;
    bool m_existing;
    QList<Category> m_categories;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QWidget* m_labelPart = nullptr;
    QWidget* m_otherPart = nullptr;
    QLineEdit* m_labelW = nullptr;
    QLineEdit* m_labelH = nullptr;
    QCheckBox* m_auto = nullptr;
    QList<QCheckBox*> m_categoryTicks;
    QPlainTextEdit* m_title = nullptr;
    QPlainTextEdit* m_header = nullptr;
    QPlainTextEdit* m_footer = nullptr;
    QRadioButton* m_ownLink = nullptr;
    QLineEdit* m_link = nullptr;
    ReceiptWordingPreview* m_preview = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
    bool m_docket = false;
    TaskScope m_tasks;  // last: goes first
};

class PrintersPage : public QWidget {
    Q_OBJECT
public:
    explicit PrintersPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                          QWidget* parent = nullptr);

    // Opens the dialog for the entry (a new one when none); completes once it has closed.
    QCoro::Task<void> editPrinter(std::optional<Printer> printer);
    // A printer's row ("older-printer-" and its id), none when not shown.
    QWidget* row(const QString& printerId) const;

private:
    void setupMovedCard();
    void setupEmpty();
    void setupPrinters();
    QPushButton* addButton(const QString& title);
    void redraw();
    QWidget* printerRow(const PrinterRowLook& look);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    QVBoxLayout* m_list;
    IconView* m_movedIcon = nullptr;
    QLabel* m_movedTitle = nullptr;
    QLabel* m_movedNote = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_printers = nullptr;
    QCheckBox* m_prePrint = nullptr;
    QLabel* m_prePrintNote = nullptr;
    std::unique_ptr<KeyedLooks<QWidget, PrinterRowLook>> m_rows;
    std::optional<bool> m_moved;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
