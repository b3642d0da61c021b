#pragma once

// The detail windows of the printer setup: a printer's sheet (can this device reach it, why
// not, what it prints), a job's sheet on its printer, and a register's card terminal sheet. They
// open in one details dialog that follows the setup live and keeps the widgets of what is still
// there, so a change elsewhere leaves focus and a press in progress alone.

#include "features/print/model/print_setup.h"
#include "features/print/services/setup/setup_sheet_view.h"
#include "features/print/services/setup/setup_watch.h"
#include "features/settings/model/site.h"

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QDialog;

namespace brelvo {

class ProviderContainer;

// What a details dialog shows: built once, then brought up to date on every change of the setup.
class DetailsPanel : public QWidget {
public:
    using QWidget::QWidget;
    virtual void follow(const SetupSnapshot& now) = 0;
};

using DetailsContent = std::function<DetailsPanel*(QDialog* dialog)>;
// A dialog at most 600 wide; completes once it closes.
QCoro::Task<void> showDetailsDialog(QWidget* context, ProviderContainer& container, DetailsContent content,
                                    QString key = QStringLiteral("details-dialog"));

QCoro::Task<void> showPrinterSheet(QWidget* context, ProviderContainer& container, PrinterDevice printer,
                                   std::optional<PrintJob> job = std::nullopt,
                                   std::optional<Register> till = std::nullopt);
// The register's terminal sheet, or its setup when it has no terminal.
QCoro::Task<void> openTerminal(QWidget* context, ProviderContainer& container, Register till);
// Checks the register's terminal again, and every register's on the same terminal.
QCoro::Task<void> recheckTerminal(ProviderContainer& container, Register till);

}  // namespace brelvo
