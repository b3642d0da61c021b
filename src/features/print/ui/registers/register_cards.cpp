/*
 * Builds the register cards of the printer setup and carries out what is tapped on them. A card is
 * drawn from a RegisterCardLook, and its taps start coroutines in a TaskScope the caller hands in,
 * so the card itself holds no running work. The flows ask through showSimpleChoice or a sheet,
 * then write print jobs through the setup repository. None of them redraws a card: cards change
 * when setLooks or the window's follow is called with new looks. The same card builder serves the
 * list of registers and the window for a single one, and both match cards to registers by id.
 */
#include "features/print/ui/registers/register_cards.h"

#include "base/di/provider_container.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/status_pill.h"
#include "common_widgets/tap_area.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/print/model/register_checks.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/services/setup/print_when_paid.h"
#include "features/print/ui/printers/find_printers_page.h"
#include "features/print/ui/setup/print_job_dialog.h"
#include "features/print/ui/registers/register_test_dialog.h"
#include "features/print/ui/setup/setup_card_keys.h"
#include "features/print/ui/setup/setup_sheets.h"
#include "features/print/ui/setup/setup_status_marks.h"
#include "features/print/ui/registers/when_paid_dialog.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>

namespace brelvo {

namespace {

// Trimming is only for the test: an address of nothing but spaces counts as none, while any other
// is shown exactly as stored.
QString addressOrNone(const PrinterDevice& printer)
{
    return printer.address.trimmed().isEmpty() ? QStringLiteral("No address yet") : printer.address;
}

QPushButton* cardTextButton(const QString& text, const QString& key)
{
    auto* button = setupDialogButton(text, key, SetupButtonLook::text);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A found printer's id, or none when the search was left.
QCoro::Task<std::optional<QString>> newPrinterId(QWidget* context, ProviderContainer& container)
{
    const std::optional<PrinterDevice> found = co_await showFindPrinters(context, container);
    co_return found ? std::optional<QString>(found->id) : std::nullopt;
}

// The tap lambda keeps its own copy of the register but only references to the container and the
// task scope, so both must outlive the row. The context is a QPointer, which reads as null once
// that widget is gone.
QWidget* terminalRow(ProviderContainer& container, const RegisterCardLook& look, TaskScope& tasks,
                     QPointer<QWidget> context)
{
    auto* row = new TapArea(
        [&container, &tasks, till = look.till, context] { tasks.start(openTerminal(context, container, till)); });
    row->setObjectName(QStringLiteral("terminal-row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    // An invisible strut with no width: it holds the row at 40 plus the 4 above and below, so at
    // least 48 high even when there is no note under the title.
    auto* strut = new QWidget;
    strut->setFixedSize(0, 40);
    line->addWidget(strut);
    line->setSpacing(12);
    line->addWidget(new IconView(posIcon(PosIcon::creditCard, TextTone::muted), 20), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new QLabel(look.terminalTitle);
    title->setTextFormat(Qt::PlainText);
    setTextRole(title, TextRole::bodyMedium);
    texts->addWidget(title);
    if (!look.terminalNote.isEmpty()) {
        auto* note = new QLabel(look.terminalNote);
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        setTextRole(note, TextRole::bodySmall, look.terminalNoteWarns ? TextTone::danger : TextTone::muted);
        texts->addWidget(note);
    }
    line->addLayout(texts, 1);
    line->addWidget(new StatusMark(look.terminalStatus, QStringLiteral("Card terminal"), 18), 0, Qt::AlignVCenter);
    return row;
}

}  // namespace

// Turns one line's look into what the prints panel draws, with a tap that picks its flow from
// look.tap. The look and the register are copied into the lambda, so the tap still works after the
// caller's objects are gone; the container and the scope are held by reference.
PrintLineInputs setupLine(ProviderContainer& container, const SetupLineLook& look, const std::optional<Register>& till,
                          TaskScope& tasks, QPointer<QWidget> context)
{
    PrintLineInputs line{
        .kind = look.kind, .title = look.title, .details = look.details, .mark = look.mark, .muted = look.muted};
    line.onTap = [&container, &tasks, look, till, context] {
        switch (look.tap) {
        // A receipt line without a register has nothing to set a printer for, so its tap does
        // nothing.
        case SetupLineLook::Tap::receiptPrinter:
            if (till)
                tasks.start(pickReceiptPrinter(context, container, *till));
            return;
        // The job is dereferenced unchecked: a look whose tap is printSlot must carry one.
        case SetupLineLook::Tap::printSlot: tasks.start(openPrintSlot(context, container, *look.job, till)); return;
        case SetupLineLook::Tap::jobDialog:
            tasks.start([&container, context,
                         args = PrintJobDialogArgs{.kind = look.kind, .job = look.job, .siblings = look.siblings}]()
                            -> QCoro::Task<void> { co_await showPrintJobDialog(context, container, args); });
            return;
        }
    };
    return line;
}

// Shows the options as tappable rows and completes with the index of the tapped one, or none when
// the dialog is closed without a choice. The index counts in the order of the list given, so
// callers must read it against that same order.
QCoro::Task<std::optional<int>> showSimpleChoice(QWidget* context, QString title, QList<ChoiceOption> options,
                                                 QString key)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(key);
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, title, 400);
    // Shared between the rows and this coroutine because the dialog deletes itself on close: the
    // answer has to outlive the rows that wrote it.
    auto chosen = std::make_shared<std::optional<int>>();
    for (int i = 0; i < options.size(); ++i) {
        const ChoiceOption& option = options[i];
        // The index is stored before accept, since accepting is what lets the waiting coroutine go
        // on and read it.
        auto* row = new TapArea([dialog, chosen, i] {
            *chosen = i;
            dialog->accept();
        });
        row->setObjectName(QStringLiteral("choice-%1").arg(i));
        row->setAccessibleName(option.title);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 8, 4, 8);
        line->setSpacing(12);
        // A radio value wins over an icon. An option that has neither, its icon being below 0,
        // starts straight with its text.
        if (option.radio)
            line->addWidget(new IconView(posIcon(*option.radio ? PosIcon::circle : PosIcon::emptyCircle,
                                                 *option.radio ? TextTone::accent : TextTone::muted),
                                         20));
        else if (option.icon >= 0)
            line->addWidget(new IconView(posIcon(PosIcon(option.icon), TextTone::muted), 20));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* name = new QLabel(option.title);
        name->setTextFormat(Qt::PlainText);
        setTextRole(name, TextRole::bodyLarge);
        texts->addWidget(name);
        if (!option.subtitle.isEmpty()) {
            auto* note = new QLabel(option.subtitle);
            note->setTextFormat(Qt::PlainText);
            setTextRole(note, TextRole::bodySmall, TextTone::muted);
            texts->addWidget(note);
        }
        line->addLayout(texts, 1);
        row->setProperty("selected", option.radio.value_or(false));
        frame.content->addWidget(row);
    }
    const int answer = co_await awaitDialog(dialog);
    co_return answer == QDialog::Accepted ? *chosen : std::nullopt;
}

// Makes the given printer the register's only receipt printer; none means no receipts there. The
// change is worked out by RegisterChecks as a list of rewritten jobs, which are then saved one
// after another.
QCoro::Task<void> setReceiptPrinter(ProviderContainer& container, Register till, std::optional<QString> printerId)
{
    const std::optional<Site> site = loadedSite(container.read(currentSiteProvider));
    const PrintSetup setup = container.read(printSetupNowProvider);
    // The ids that exist before the rewrite. A job coming back with an id not in here is a new one
    // and has to be created rather than updated.
    QSet<QString> known;
    for (const PrintJob& job : setup.allJobs())
        known.insert(job.id);
    // Registers that are switched off are left out, and the list stays empty while no site is
    // loaded.
    QStringList inUse;
    if (site)
        for (const Register& other : site->registers)
            if (!other.switchedOff)
                inUse.append(other.id);
    const QList<PrintJob> rewritten = RegisterChecks(setup).receiptsOnlyOn(till.id, printerId, inUse);
    const WhenPaidByRegister whenPaid = whenPaidNow(container);
    PrintSetupRepository& repository = container.read(printSetupRepositoryProvider);
    for (PrintJob job : rewritten) {
        // Only a new job gets its automatic printing from the when-paid settings; an existing job
        // keeps the value it came back with. This must be settled before the save, which moves the
        // job away.
        const bool creating = !known.contains(job.id);
        if (creating)
            job.autoPrint = autoFor(job, whenPaid);
        co_await repository.saveJob(std::move(job), creating);
    }
}

// Asks where the register's receipts print, then hands the answer to setReceiptPrinter. Leaving
// the choice or the printer search changes nothing.
QCoro::Task<void> pickReceiptPrinter(QWidget* context, ProviderContainer& container, Register till)
{
    // The screen can be closed while a dialog is awaited, so this is checked after each wait
    // before going on.
    QPointer<QWidget> screen(context);
    const PrintSetup setup = container.read(printSetupNowProvider);
    const QList<PrinterDevice> current = setup.receiptPrinters(till.id, true);
    const QList<PrinterDevice> printers = setup.printers();
    QList<ChoiceOption> options;
    // A printer is marked as the current one only when it is the sole receipt printer. With two in
    // use, neither is marked, as picking one replaces both.
    for (const PrinterDevice& printer : printers)
        options.append({printer.name, addressOrNone(printer), current.size() == 1 && current.first().id == printer.id});
    // The two extra rows must follow the printers in this order, because the picked index is told
    // apart by position. With 3 printers, 0 to 2 are printers, 3 is a new printer and 4 is no
    // receipts.
    options.append({QStringLiteral("A new printer"), {}, std::nullopt, int(PosIcon::add)});
    options.append({QStringLiteral("No receipts here"), {}, std::nullopt, int(PosIcon::block)});
    const std::optional<int> picked = co_await showSimpleChoice(context, QStringLiteral("Receipts at ") + till.name,
                                                                options, QStringLiteral("receipt-printer-choice"));
    if (!picked || !screen)
        co_return;
    // Stays none for "No receipts here", and that is a real answer. A search that was left also
    // gives none, so that branch has to return early or it would switch receipts off.
    std::optional<QString> answer;
    if (*picked < printers.size()) {
        answer = printers[*picked].id;
    } else if (*picked == printers.size()) {
        answer = co_await newPrinterId(context, container);
        if (!answer || !screen)
            co_return;
    }
    co_await setReceiptPrinter(container, till, answer);
}

// Puts a job on one printer. Receipts at a known register go through pickReceiptPrinter instead,
// since changing them can rewrite several jobs and not just this one.
QCoro::Task<void> choosePrinter(QWidget* context, ProviderContainer& container, PrintJob job,
                                std::optional<Register> till)
{
    if (job.kind == PrintJobKind::receipt && till) {
        co_await pickReceiptPrinter(context, container, *till);
        co_return;
    }
    QPointer<QWidget> screen(context);
    const QList<PrinterDevice> printers = container.read(printSetupNowProvider).printers();
    QList<ChoiceOption> options;
    // Unlike the receipt choice, each printer the job uses is marked, so several rows can be at
    // once.
    for (const PrinterDevice& printer : printers)
        options.append({printer.name, addressOrNone(printer), job.printerIds.contains(printer.id)});
    options.append({QStringLiteral("A new printer"), {}, std::nullopt, int(PosIcon::add)});
    const std::optional<int> picked =
        co_await showSimpleChoice(context, QStringLiteral("Print ") + job.label() + QStringLiteral(" on"), options,
                                  QStringLiteral("job-printer-choice"));
    if (!picked || !screen)
        co_return;
    std::optional<QString> answer;
    // There is a single extra row here, so an index past the printers can only mean a new one.
    if (*picked < printers.size())
        answer = printers[*picked].id;
    else
        answer = co_await newPrinterId(context, container);
    if (!answer || !screen)
        co_return;
    // The whole list is replaced: a job on printers A and B for which C is picked ends up on C
    // alone.
    job.printerIds = {*answer};
    co_await container.read(printSetupRepositoryProvider).saveJob(std::move(job));
}

// Opens the sheet of the printer behind a print line, or the printer choice when the job has no
// printer yet.
QCoro::Task<void> openPrintSlot(QWidget* context, ProviderContainer& container, PrintJob job,
                                std::optional<Register> till)
{
    const PrintSetup setup = container.read(printSetupNowProvider);
    const QList<PrinterDevice> printers = setup.printersOf(job);
    if (printers.isEmpty()) {
        co_await choosePrinter(context, container, std::move(job), std::move(till));
        co_return;
    }
    // Made for a single snapshot of the printers' states, hence the empty callback.
    SetupWatch watch(container, nullptr, [] {});
    const SetupSnapshot now = watch.snapshot();
    // The first failing printer is shown, or the first one when none fails. With A passing and B
    // and C failing, the sheet opens for B.
    PrinterDevice target = printers.first();
    for (const PrinterDevice& printer : printers)
        if (now.statusOf(printer).tone == StatusTone::fail) {
            target = printer;
            break;
        }
    co_await showPrinterSheet(context, container, target, job, till);
}

// Builds a fresh card with its header, terminal row, when-paid row, print lines and docket button.
// Nothing on it is updated later; a changed look needs a new card.
QWidget* buildRegisterCard(ProviderContainer& container, const RegisterCardLook& look, TaskScope& tasks,
                           QWidget* contextWidget)
{
    QPointer<QWidget> context(contextWidget);
    // A reference into the look, good only while building. The click lambdas below capture it by
    // value, which copies the register itself.
    const Register& till = look.till;
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("register-card-") + till.id);
    card->setProperty("card", true);
    setSetupCardKey(card, registerCardKey(till.id));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new StatusMark(look.status, till.name, 18));
    auto* name = new QLabel(till.name);
    name->setTextFormat(Qt::PlainText);
    setTextRole(name, TextRole::titleMedium, till.switchedOff ? TextTone::muted : TextTone::ink, QFont::Bold);
    header->addWidget(name);
    if (look.thisDevice)
        header->addWidget(new StatusPill(StatusTone::pass, QStringLiteral("This device"), PosIcon::store));
    if (till.switchedOff)
        header->addWidget(new StatusPill(StatusTone::neutral, QStringLiteral("Off")));
    header->addStretch(1);
    auto* test = cardTextButton(QStringLiteral("Test"), QStringLiteral("register-test"));
    QObject::connect(test, &QPushButton::clicked, card, [&container, &tasks, till, context] {
        tasks.start(showRegisterTest(context, container, till));
    });
    header->addWidget(test);
    auto* edit = cardTextButton(QStringLiteral("Edit"), QStringLiteral("register-edit"));
    QObject::connect(edit, &QPushButton::clicked, card, [&container, &tasks, till, context] {
        tasks.start(showRegisterEditDialog(context, container, till));
    });
    header->addWidget(edit);
    column->addLayout(header);

    auto* body = new QVBoxLayout;
    // The left margin is the header's 18 wide status mark plus its spacing of 10, so the body
    // lines up under the register's name.
    body->setContentsMargins(28, 0, 0, 0);
    body->setSpacing(6);
    body->addWidget(terminalRow(container, look, tasks, context));
    body->addWidget(new WhenPaidRow(container, till));
    // The lines get this card's register, which is what lets a receipt line open the printer
    // choice for it.
    QList<PrintLineInputs> lines;
    for (const SetupLineLook& line : look.lines)
        lines.append(setupLine(container, line, till, tasks, context));
    body->addWidget(new PrintsPanel(lines));
    auto* addDocket = cardTextButton(QStringLiteral("Add docket"), QStringLiteral("register-add-docket"));
    addDocket->setIcon(posIcon(PosIcon::add, TextTone::accent));
    // The registers a new docket is for come from the look and are copied, as the look may be gone
    // by the time of the click.
    QObject::connect(addDocket, &QPushButton::clicked, card,
                     [&container, &tasks, forRegisters = look.docketFor, context] {
                         tasks.start([&container, forRegisters, context]() -> QCoro::Task<void> {
                             co_await showPrintJobDialog(context, container,
                                                         {.kind = PrintJobKind::docket, .forRegisters = forRegisters});
                         });
                     });
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(addDocket);
    addRow->addStretch(1);
    body->addLayout(addRow);
    column->addLayout(body);
    return card;
}

// The task scope belongs to the caller and must outlive this widget, because the cards keep a
// reference to it for their taps.
RegisterCards::RegisterCards(ProviderContainer& container, TaskScope& tasks, QWidget* context)
    : m_container(container), m_tasks(tasks), m_context(context)
{
    setObjectName(QStringLiteral("register-cards"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 96);
    column->setSpacing(12);
    // The cards get a layout of their own, so that the stretch after it stays last and keeps them
    // at the top however many are added.
    auto* cards = new QVBoxLayout;
    cards->setSpacing(12);
    column->addLayout(cards);
    column->addStretch(1);
    m_cards = std::make_unique<KeyedLooks<QWidget, RegisterCardLook>>(cards);
}

RegisterCards::~RegisterCards() = default;

// Cards are keyed by register id, so a renamed register is still matched to its earlier entry.
void RegisterCards::setLooks(const QList<RegisterCardLook>& looks)
{
    m_cards->set(
        looks, [](const RegisterCardLook& look) { return look.till.id; },
        [this](const RegisterCardLook& look) { return buildRegisterCard(m_container, look, m_tasks, m_context); });
}

QList<QWidget*> RegisterCards::cards() const
{
    return m_cards->widgets();
}

namespace {

// The register's card alone, kept while its look reads the same.
class RegisterWindowPanel : public DetailsPanel {
public:
    // The panel has its own task scope, unlike the list of cards, and failures of what it starts
    // are reported under "RegisterWindow".
    RegisterWindowPanel(ProviderContainer& container, QString registerId, QDialog* dialog)
        : m_container(container),
          m_registerId(std::move(registerId)),
          m_dialog(dialog),
          m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "RegisterWindow"); })
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto* card = new QVBoxLayout;
        column->addLayout(card);
        // Filled here and not in the initialiser list because it needs the layout made just above.
        m_card.emplace(card);
        auto* close =
            setupDialogButton(QStringLiteral("Close"), QStringLiteral("register-window-close"), SetupButtonLook::text);
        connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(close);
        column->addLayout(row);
    }

    // Takes the register afresh from each snapshot by id. When it is no longer there the list of
    // looks is empty, which leaves the window with just its Close button.
    void follow(const SetupSnapshot& now) override
    {
        QList<RegisterCardLook> looks;
        if (const std::optional<Register> till = now.registerById(m_registerId))
            looks.append(
                registerCardLook(now, *till, [this](const Register& one) { return terminalName(m_container, one); }));
        // The same keyed list as on the page, here with one entry at most. Dialogs opened from the
        // card get this window's dialog as their context.
        m_card->set(
            looks, [](const RegisterCardLook& look) { return look.till.id; },
            [this](const RegisterCardLook& look) { return buildRegisterCard(m_container, look, m_tasks, m_dialog); });
    }

private:
    ProviderContainer& m_container;
    QString m_registerId;
    QDialog* m_dialog;
    std::optional<KeyedLooks<QWidget, RegisterCardLook>> m_card;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace

// Opens the window for one register and completes when the details dialog does. The id is copied
// into the builder, and the register itself is looked up later in follow, so an unknown id gives a
// window without a card.
QCoro::Task<void> showRegisterWindow(QWidget* context, ProviderContainer& container, QString registerId)
{
    co_await showDetailsDialog(
        context, container,
        [&container, registerId](QDialog* dialog) -> DetailsPanel* {
            return new RegisterWindowPanel(container, registerId, dialog);
        },
        QStringLiteral("register-window"));
}

}  // namespace brelvo
