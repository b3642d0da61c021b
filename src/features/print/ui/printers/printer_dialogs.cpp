/*
 * Asks for a printer's details, saves or removes it through the print setup repository, and sends
 * test prints. Each flow is a coroutine that waits on a dialog or on the repository and then
 * carries on, so after a wait it checks that its dialog or screen still exists before touching it.
 * Whether a label job lists the printer decides both whether the dialog shows label size fields
 * and whether a test print is a label or a slip. Nothing is saved, removed or printed until the
 * user confirms, and a question closed without an answer counts as no.
 */
#include "features/print/ui/printers/printer_dialogs.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "features/print/services/setup/print_setup_hooks.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/services/setup/register_test.h"
#include "common_widgets/setup_dialog_frame.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace brelvo {

// One label job naming the printer is enough, even if jobs of other kinds use it too. An id that
// no job lists gives false.
bool isLabelPrinter(const PrintSetup& setup, const QString& printerId)
{
    for (const PrintJob& job : setup.jobs())
        if (job.kind == PrintJobKind::label && job.printerIds.contains(printerId))
            return true;
    return false;
}

// The inverse of labelSizeOf for the edit fields: no size gives an empty field. Fifteen
// significant digits drop trailing zeros and binary rounding noise, so 62.0 shows as "62" and
// 0.30000000000000004 as "0.3".
QString labelSizeText(const std::optional<double>& mm)
{
    if (!mm)
        return {};
    return QString::number(*mm, 'g', 15);
}

// A comma is read as the decimal point, so "62,5" gives 62.5, but "1,000" gives 1 and "1,000.5"
// does not parse. Empty, unreadable, zero and negative text all give none.
std::optional<double> labelSizeOf(const QString& text)
{
    QString typed = text.trimmed();
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = typed.toDouble(&ok);
    // Written as a negated comparison so that "nan", which parses without error, is turned down as
    // well; value <= 0 would let it through.
    if (!ok || !(value > 0))
        return std::nullopt;
    return value;
}

// The printer dialog -----------------------------------------------------------------------------

PrinterDialog::PrinterDialog(ProviderContainer& container, std::optional<PrinterDevice> printer, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_printer(std::move(printer)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "PrinterDialog"); })
{
    setObjectName(QStringLiteral("printer-dialog"));
    // A new printer has no jobs yet, so never shows the label size.
    m_labels = m_printer && isLabelPrinter(container.read(printSetupNowProvider), m_printer->id);
    // m_labels has to be settled before the sections are built. When it is true m_printer is set,
    // which setupLabelSize relies on when it reads the stored sizes.
    const SetupDialogFrame frame =
        buildSetupDialogFrame(this, m_printer ? QStringLiteral("Printer") : QStringLiteral("Add a printer"), kWidth);
    setupFields(frame.content);
    setupPaper(frame.content);
    if (m_labels)
        setupLabelSize(frame.content);
    frame.content->addStretch(1);
    setupActions(frame.actions);
}

void PrinterDialog::setupFields(QVBoxLayout* content)
{
    content->addWidget(setupFieldLabel(QStringLiteral("Name")));
    m_name = new QLineEdit(m_printer ? m_printer->name : QString());
    m_name->setObjectName(QStringLiteral("printer-name"));
    m_name->setPlaceholderText(QStringLiteral("Where it is: Coffee bar, Kitchen"));
    content->addWidget(m_name);

    content->addWidget(setupFieldLabel(QStringLiteral("Address")));
    m_address = new QLineEdit(m_printer ? m_printer->address : QString());
    m_address->setObjectName(QStringLiteral("printer-address"));
    m_address->setPlaceholderText(QStringLiteral("192.168.1.50"));
    content->addWidget(m_address);
    content->addWidget(noteLabel(QStringLiteral(
        "On the page the printer prints when you hold its feed button while switching it on. Leave it empty "
        "to set the printer up now and connect it later.")));
    // Built hidden, and shown by save() when both the name and the address are blank.
    m_error = noteLabel(QString(), TextTone::danger);
    m_error->setObjectName(QStringLiteral("printer-address-error"));
    m_error->hide();
    content->addWidget(m_error);
}

void PrinterDialog::setupPaper(QVBoxLayout* content)
{
    content->addWidget(setupFieldLabel(QStringLiteral("Paper")));
    auto* paper = new QHBoxLayout;
    m_paper80 = new PosChip(QStringLiteral("80 mm"));
    m_paper58 = new PosChip(QStringLiteral("58 mm"));
    // Exclusive chips can't be clicked off, so once one is checked exactly one stays checked. That
    // lets save() look at the 58 mm chip alone and take 80 for anything else. A new printer, or
    // one whose stored width is not 58, starts on 80.
    for (PosChip* chip : {m_paper80, m_paper58}) {
        chip->setCheckable(true);
        chip->setAutoExclusive(true);
        paper->addWidget(chip);
    }
    paper->addStretch(1);
    (m_printer && m_printer->paperWidth == 58 ? m_paper58 : m_paper80)->setChecked(true);
    content->addLayout(paper);
}

void PrinterDialog::setupLabelSize(QVBoxLayout* content)
{
    content->addWidget(setupFieldLabel(QStringLiteral("Labels loaded, in mm")));
    auto* sizes = new QHBoxLayout;
    // Builds one captioned column and returns its field, so width and height get the same layout
    // and an equal share of the row.
    const auto sizeField = [sizes](const QString& label, const QString& key, const std::optional<double>& mm) {
        auto* column = new QVBoxLayout;
        column->addWidget(noteLabel(label));
        auto* field = new QLineEdit(labelSizeText(mm));
        field->setObjectName(key);
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        column->addWidget(field);
        sizes->addLayout(column, 1);
        return field;
    };
    m_labelW = sizeField(QStringLiteral("Width"), QStringLiteral("printer-label-width"), m_printer->labelWidthMm);
    m_labelH = sizeField(QStringLiteral("Height"), QStringLiteral("printer-label-height"), m_printer->labelHeightMm);
    content->addLayout(sizes);
}

void PrinterDialog::setupActions(QHBoxLayout* actions)
{
    // Only a printer that already exists can be removed, and removeIt() dereferences m_printer on
    // that ground. Inserting at index 0 puts Remove ahead of whatever the row already holds.
    if (m_printer) {
        m_remove = setupDialogButton(QStringLiteral("Remove"), QStringLiteral("printer-remove"), SetupButtonLook::text);
        actions->insertWidget(0, m_remove);
        connect(m_remove, &QPushButton::clicked, this, [this] { m_tasks.start(removeIt()); });
    }
    auto* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("printer-cancel"), SetupButtonLook::text);
    connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    actions->addWidget(cancel);
    m_save = setupDialogButton(QStringLiteral("Save"), QStringLiteral("printer-save"), SetupButtonLook::filled);
    connect(m_save, &QPushButton::clicked, this, [this] { m_tasks.start(save()); });
    actions->addWidget(m_save);
}

// Checks the input, builds the changed printer, waits for the repository and closes the dialog
// only once the save has succeeded. If it fails, the typed values stay on screen for another try.
QCoro::Task<void> PrinterDialog::save()
{
    // Taken before the wait, because afterwards the dialog may be gone and even m_tasks could not
    // be read. Once the token is cancelled, no member may be touched.
    const CancellationToken alive = m_tasks.token();
    const QString address = m_address->text().trimmed();
    const QString name = m_name->text().trimmed();
    if (address.isEmpty() && name.isEmpty()) {
        m_error->setText(QStringLiteral("Give it a name, or an address"));
        m_error->show();
        co_return;
    }
    const int paperWidth = m_paper58->isChecked() ? 58 : 80;
    // Starts from a copy of the existing printer, so its id and the fields this dialog does not
    // show survive the save.
    PrinterDevice printer = m_printer ? *m_printer : PrinterDevice::create(QString(), QString());
    printer.name = name.isEmpty() ? address : name;
    printer.address = address;
    printer.paperWidth = paperWidth;
    // The size fields exist only for a label printer; for others the stored sizes are left as they
    // were. Text that labelSizeOf can't read clears the size instead of stopping the save.
    if (m_labels) {
        printer.labelWidthMm = labelSizeOf(m_labelW->text());
        printer.labelHeightMm = labelSizeOf(m_labelH->text());
    }
    // Stops a second click from starting another save while this one runs, which for a new printer
    // could add it twice. Only a failure turns the button back on, since success closes the
    // dialog.
    m_save->setEnabled(false);
    ProviderContainer& container = m_container;
    QCoro::Task<void> saving = container.read(printSetupRepositoryProvider).savePrinter(printer, !m_printer);
    try {
        co_await std::move(saving);
    } catch (...) {
        if (alive.isCancelled())
            co_return;
        m_save->setEnabled(true);
        throw;  // the dialog stays open; the error handler hears of it
    }
    if (alive.isCancelled())
        co_return;
    // Set before done(), because closing the dialog lets showPrinterDialog carry on and read the
    // result.
    m_saved = printer;
    done(Accepted);
}

// Closes as Rejected after a removal, leaving m_saved unset, so the caller of showPrinterDialog
// gets none, just as on Cancel. If the user keeps the printer, the dialog stays open.
QCoro::Task<void> PrinterDialog::removeIt()
{
    const CancellationToken alive = m_tasks.token();
    QCoro::Task<bool> removing = removePrinter(this, m_container, *m_printer);
    const bool removed = co_await std::move(removing);
    if (alive.isCancelled() || !removed)
        co_return;
    done(Rejected);
}

QCoro::Task<std::optional<PrinterDevice>> showPrinterDialog(QWidget* context, ProviderContainer& container,
                                                            std::optional<PrinterDevice> printer)
{
    // The dialog belongs to the context's window and can be destroyed with it during the wait. The
    // QPointer then turns null and the result is none.
    QPointer<PrinterDialog> dialog = new PrinterDialog(container, std::move(printer), context);
    co_await awaitDialog(dialog);
    std::optional<PrinterDevice> saved = dialog ? dialog->saved() : std::nullopt;
    if (dialog)
        dialog->deleteLater();
    co_return saved;
}

// Marks the printer as removed and saves it rather than deleting the record. The jobs that list it
// are not changed here, which is why the question names them. The printer is taken by value so
// that it outlives the waits; a failed save throws to the caller.
QCoro::Task<bool> removePrinter(QWidget* context, ProviderContainer& container, PrinterDevice printer)
{
    QStringList labels;
    for (const PrintJob& job : container.read(printSetupNowProvider).jobs())
        if (job.printerIds.contains(printer.id))
            labels.append(job.label());
    const QString text = labels.isEmpty()
                             ? QStringLiteral("Nothing prints on it.")
                             : QStringLiteral("These stop printing on it: ") + labels.join(QStringLiteral(", "))
                                   + QStringLiteral(". Choose another printer for them after.");
    QCoro::Task<std::optional<bool>> asking =
        showAlertDialog(context, QStringLiteral("Remove the printer ") + printer.name + QStringLiteral("?"), text,
                        QStringLiteral("Keep"), QStringLiteral("Remove"));
    const std::optional<bool> answer = co_await std::move(asking);
    // An empty optional also differs from true, so closing the question without choosing keeps the
    // printer.
    if (answer != true)
        co_return false;
    printer.removed = true;
    QCoro::Task<void> saving = container.read(printSetupRepositoryProvider).savePrinter(printer, false);
    co_await std::move(saving);
    co_return true;
}

QCoro::Task<void> offerNewPrintSetup(QWidget* context, ProviderContainer& container)
{
    QCoro::Task<std::optional<bool>> asking = showAlertDialog(
        context, QStringLiteral("Try the new printer setup?"),
        QStringLiteral("Each printer is listed once, and one page shows what prints where at each register. Your "
                       "printers keep printing as they do now.\n\nUpdate the Brelvo app on every till first. A till "
                       "that is not updated keeps printing the old way and does not see changes made on the new page."),
        QStringLiteral("Not now"), QStringLiteral("Switch"));
    const std::optional<bool> answer = co_await std::move(asking);
    if (answer != true)
        co_return;
    QCoro::Task<void> moving = container.read(printSetupRepositoryProvider).moveOver();
    co_await std::move(moving);
}

// Test prints ----------------------------------------------------------------------------------

QStringList testFooter(ProviderContainer& container)
{
    const std::optional<Site> site = loadedSite(container.read(currentSiteProvider));
    const std::optional<QString> registerId = container.read(currentRegisterIdProvider);
    QString from = QStringLiteral("a device with no register");
    if (site && registerId)
        for (const Register& till : site->registers)
            if (till.id == *registerId)
                from = till.name;
    return {QStringLiteral("Test print"), QStringLiteral("Sent from ") + from,
            formatDate(container.read(clockProvider).now(), QStringLiteral("d MMM y, h:mm a")),
            site ? site->name : QString()};
}

namespace {

QCoro::Task<bool> confirmPrint(QWidget* context, const QString& title, const QString& text, const QString& action)
{
    QCoro::Task<std::optional<bool>> asking = showAlertDialog(context, title, text, QStringLiteral("Cancel"), action);
    const std::optional<bool> answer = co_await std::move(asking);
    co_return answer == true;
}

// The widget may have closed while a print was under way; the message is then dropped.
void tell(const QPointer<QWidget>& context, const QString& text)
{
    if (context)
        SnackBar::showOn(context, text);
}

}  // namespace

QCoro::Task<void> testPrint(QWidget* context, ProviderContainer& container, PrinterDevice printer)
{
    const QPointer<QWidget> screen = context;
    // Decided once, before asking, so what is printed matches what the question promised even if
    // the setup changes meanwhile.
    const bool labels = isLabelPrinter(container.read(printSetupNowProvider), printer.id);
    QCoro::Task<bool> asking =
        labels
            ? confirmPrint(context, QStringLiteral("Print a test label on ") + printer.name + QStringLiteral("?"),
                           QStringLiteral("One label, at ") + printer.address
                               + QStringLiteral(". Check it comes out the right size and the right way up."),
                           QStringLiteral("Print test label"))
            : confirmPrint(context, QStringLiteral("Print a test slip on ") + printer.name + QStringLiteral("?"),
                           QStringLiteral("One slip, at ") + printer.address
                               + QStringLiteral(". It shows the printer's name in large letters, then what it prints "
                                                "and which registers send it.\n\nCheck it comes out of the printer you "
                                                "expect, and that what it lists is right."),
                           QStringLiteral("Print test slip"));
    // The wait comes first in the condition, so the screen is checked after the question closes.
    // If it has gone by then, nothing is printed.
    if (!co_await std::move(asking) || !screen)
        co_return;
    const QString name = printer.name;
    try {
        // The two kinds report failure differently: a label print that returns counts as sent and
        // fails by throwing, while a slip also returns false when it did not get through.
        if (labels) {
            QCoro::Task<void> printing = container.read(printTestLabelProvider)(printer);
            co_await std::move(printing);
            tell(screen, QStringLiteral("Sent a test label to ") + name);
            co_return;
        }
        // Read after the answer, so the slip lists the setup as it stands when it is printed.
        const QStringList uses = printerUses(container.read(printSetupNowProvider), printer,
                                             loadedSite(container.read(currentSiteProvider)));
        QCoro::Task<bool> printing =
            printSetupSlip(container.read(clockProvider), printer, testFooter(container), uses);
        const bool printed = co_await std::move(printing);
        tell(screen, (printed ? QStringLiteral("Sent a test slip to ") : QStringLiteral("Could not reach ")) + name);
    } catch (const PrinterNotReadyException& refused) {
        // Nothing went out: the setup is what to fix, not the network.
        tell(screen, refused.userMessage());
    } catch (...) {
        tell(screen, QStringLiteral("Could not reach ") + name);
    }
}

QCoro::Task<void> testFoundPrinter(QWidget* context, ProviderContainer& container, QString address,
                                   std::optional<QString> name)
{
    const QPointer<QWidget> screen = context;
    QCoro::Task<bool> asking =
        confirmPrint(context, QStringLiteral("Print a test slip at ") + address + QStringLiteral("?"),
                     QStringLiteral(
                         "It says \"Not set up in Brelvo yet\" and the address. Walk round your printers: the one it "
                         "comes out of is this one."),
                     QStringLiteral("Print test slip"));
    if (!co_await std::move(asking) || !screen)
        co_return;
    // Only the raw port speaks the commands the slip is made of, whatever port answered.
    PrinterDevice printer = PrinterDevice::create(name && !name->isEmpty() ? *name : QStringLiteral("Printer"),
                                                  address + QStringLiteral(":9100"));
    printer.paperWidth = 80;
    // A false result and an exception both end in the same "Could not reach" message, which gives
    // the address because that is what the user was asked about.
    bool printed = false;
    try {
        QCoro::Task<bool> printing =
            printSetupSlip(container.read(clockProvider), printer, testFooter(container), {}, false);
        printed = co_await std::move(printing);
    } catch (...) {
        printed = false;
    }
    tell(screen, (printed ? QStringLiteral("Sent a test slip to ") : QStringLiteral("Could not reach ")) + address);
}

}  // namespace brelvo
