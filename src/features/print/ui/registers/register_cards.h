#pragma once

// The register card of the registers and printers screen (what a sale there prints, on which
// printer, its card terminal and what prints once paid) and the flows that set a register's
// receipt printer or a job's printer.

#include "base/async/task_scope.h"
#include "common_widgets/keyed_widgets.h"
#include "features/print/model/print_setup.h"
#include "features/print/services/setup/setup_cards_view.h"
#include "features/print/services/setup/setup_watch.h"
#include "features/print/ui/setup/setup_status_marks.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace brelvo {

class ProviderContainer;

// One choice of a simple choice dialog.
struct ChoiceOption {
    QString title;
    QString subtitle;
    std::optional<bool> radio;  // a radio mark, selected or not; none for an action
    int icon = -1;              // a PosIcon, or none
};
// The index chosen, or none when dismissed.
QCoro::Task<std::optional<int>> showSimpleChoice(QWidget* context, QString title, QList<ChoiceOption> options,
                                                 QString key = QStringLiteral("simple-choice"));

// Makes the register's receipts print on that one printer, or nowhere; each changed job saved in
// turn. A failed save stops there and reaches the caller.
QCoro::Task<void> setReceiptPrinter(ProviderContainer& container, Register till, std::optional<QString> printerId);
QCoro::Task<void> pickReceiptPrinter(QWidget* context, ProviderContainer& container, Register till);
// Which printer a job prints on; a receipt job of a register is chosen per register.
QCoro::Task<void> choosePrinter(QWidget* context, ProviderContainer& container, PrintJob job,
                                std::optional<Register> till);
// The printer sheet of the job's first failing printer (else its first), or the printer choice
// when it has none.
QCoro::Task<void> openPrintSlot(QWidget* context, ProviderContainer& container, PrintJob job,
                                std::optional<Register> till = std::nullopt);

// A line of a register's or a printer's card; `till` is the register whose card it is on.
PrintLineInputs setupLine(ProviderContainer& container, const SetupLineLook& look, const std::optional<Register>& till,
                          TaskScope& tasks, QPointer<QWidget> context);

// One register's card; its taps start their flows in `tasks`.
QWidget* buildRegisterCard(ProviderContainer& container, const RegisterCardLook& look, TaskScope& tasks,
                           QWidget* context);

// A card per register, each kept while its look reads the same.
class RegisterCards : public QWidget {
    Q_OBJECT
public:
    RegisterCards(ProviderContainer& container, TaskScope& tasks, QWidget* context);
    ~RegisterCards() override;

    void setLooks(const QList<RegisterCardLook>& looks);
    QList<QWidget*> cards() const;

private:
    ProviderContainer& m_container;
    TaskScope& m_tasks;
    QPointer<QWidget> m_context;
    std::unique_ptr<KeyedLooks<QWidget, RegisterCardLook>> m_cards;
};

// The register's card in a window of its own, following the setup; empty once it is removed.
QCoro::Task<void> showRegisterWindow(QWidget* context, ProviderContainer& container, QString registerId);

}  // namespace brelvo
