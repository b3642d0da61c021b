#pragma once

// One cart's receipt or docket as the printing engine lays it out, captured rather than sent,
// with its print, PDF and e-mail actions. The picture, the PDF and the e-mail are separate
// captures of the same cart through the till's cart printer, so nothing has a layout of its own.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/pos/model/cart.h"
#include "features/print/model/capture_printer.h"
#include "features/print/model/print_setup.h"
#include "features/print/ui/previews/captured_document_screen.h"
#include "features/print/ui/previews/print_preview_hooks.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class ProviderContainer;

// What one capture takes: the job's wording, the paper, the lines and a docket's heading.
struct PrintPreviewCapture {
    std::optional<PrintTemplate> printTemplate;
    PrintPaper paper = PrintPaper::mm80;
    QList<CartItem> items;
    std::optional<QString> heading;
};

class PrintPreviewScreen : public QWidget {
    Q_OBJECT
public:
    // `onBack` closes the screen; without it the screen shows no way back.
    PrintPreviewScreen(ProviderContainer& container, Cart cart, PrintType type = PrintType::receipt,
                       std::function<void()> onBack = {}, QWidget* parent = nullptr);
    ~PrintPreviewScreen() override;

    const Cart& cart() const { return m_cart; }
    PrintType printType() const { return m_type; }
    void setPrintType(PrintType type);

    QAbstractButton* typeButton(PrintType type) const;
    QPushButton* printButton() const { return m_print; }
    QPushButton* savePdfButton() const { return m_savePdf; }
    QPushButton* emailButton() const { return m_email; }
    // The docket tabs, while more than one docket printer is shown.
    QTabWidget* docketTabs() const;

    QCoro::Task<void> print();
    QCoro::Task<void> savePdf();
    QCoro::Task<void> email();

    // The first target of the kind for this register gives the wording and paper; a receipt
    // takes every line, a docket its job's categories. None: no wording, 80 mm, every line.
    static PrintPreviewCapture captureFor(const Cart& cart, PrintType type, const std::optional<PrintTarget>& target);

private:
    AppBarFrame* buildBar(std::function<void()> onBack);
    void setupActions(QVBoxLayout* column);
    void redraw();
    std::optional<QString> registerId() const;
    std::optional<PrintTarget> firstTarget(PrintType type) const;
    CaptureDocument receiptCapture();
    void tell(const QString& text, bool failed = false);

    ProviderContainer& m_container;
    Cart m_cart;
    PrintType m_type;
    QAbstractButton* m_receiptType = nullptr;
    QAbstractButton* m_docketType = nullptr;
    QVBoxLayout* m_sheet = nullptr;
    QWidget* m_shown = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_savePdf = nullptr;
    QPushButton* m_email = nullptr;
    bool m_watching = false;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
