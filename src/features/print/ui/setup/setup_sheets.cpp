#include "features/print/ui/setup/setup_sheets.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/status_pill.h"
#include "common_widgets/tap_area.h"
#include "common_widgets/widget_slot.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/print/model/register_test_report.h"
#include "features/print/services/printers/print_network_providers.h"
#include "features/print/services/setup/setup_status_terminals.h"
#include "features/print/ui/printers/find_printers_page.h"
#include "features/print/ui/printers/printer_dialogs.h"
#include "features/print/ui/registers/register_actions_hooks.h"
#include "features/print/ui/registers/register_cards.h"
#include "features/print/ui/registers/register_test_dialog.h"
#include "features/print/ui/setup/print_job_dialog.h"
#include "features/print/ui/setup/setup_status_marks.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace brelvo {

namespace {

constexpr int kDetailsWidth = 600;
constexpr std::chrono::milliseconds kLeastChecking{800};

// What one open sheet keeps between redraws.
struct SheetState {
    bool checking = false;
    std::optional<QString> message;
    TaskScope tasks{[](std::exception_ptr failure) { reportInterfaceError(failure, "SetupSheet"); }};
};

struct SectionParts {
    QString heading;
    QString title;
    QString subtitle;
    std::optional<PosIcon> icon;
    std::optional<SetupStatus> status;
    QString sentence;
    QStringList notes;
    QWidget* extra = nullptr;
    QList<QPushButton*> actions;
};

QString sectionLabel(StatusTone tone)
{
    switch (tone) {
    case StatusTone::pass: return QStringLiteral("Working");
    case StatusTone::fail: return QStringLiteral("Not working");
    case StatusTone::actionRequired: return QStringLiteral("Worth a look");
    case StatusTone::neutral:
    case StatusTone::info: return QStringLiteral("Not checked");
    }
    return QStringLiteral("Not checked");
}

QLabel* sheetText(const QString& text, TextRole role, TextTone tone = TextTone::inherit,
                  std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextRole(label, role, tone, weight);
    return label;
}

QWidget* buildSection(SectionParts parts)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("sheet-section"));
    box->setProperty("card", true);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    if (!parts.heading.isEmpty())
        column->addWidget(sheetText(parts.heading.toUpper(), TextRole::labelSmall, TextTone::muted, QFont::Bold));
    if (!parts.title.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        if (parts.icon)
            row->addWidget(new IconView(posIcon(*parts.icon, TextTone::muted), 22), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(sheetText(parts.title, TextRole::titleMedium, TextTone::ink, QFont::Bold));
        if (!parts.subtitle.isEmpty())
            texts->addWidget(sheetText(parts.subtitle, TextRole::bodySmall, TextTone::muted));
        row->addLayout(texts, 1);
        if (parts.status) {
            if (parts.status->tone)
                row->addWidget(new StatusPill(*parts.status->tone, sectionLabel(*parts.status->tone)), 0,
                               Qt::AlignTop);
            else
                row->addWidget(new ProgressSpinner(18), 0, Qt::AlignTop);
        }
        column->addLayout(row);
    }
    if (!parts.sentence.isEmpty()) {
        QLabel* sentence = sheetText(parts.sentence, TextRole::bodyMedium);
        sentence->setObjectName(QStringLiteral("sheet-sentence"));
        column->addWidget(sentence);
    }
    for (const QString& note : parts.notes)
        column->addWidget(sheetText(note, TextRole::bodySmall, TextTone::muted));
    if (parts.extra)
        column->addWidget(parts.extra);
    if (!parts.actions.isEmpty()) {
        auto* holder = new QWidget;
        auto* flow = new FlowLayout(8, 8, holder);
        flow->setContentsMargins(0, 0, 0, 0);
        for (QPushButton* action : parts.actions)
            flow->addWidget(action);
        column->addWidget(holder);
    }
    return box;
}

QWidget* buildSheet(const QString& kind, const QString& title, PosIcon icon, QList<QWidget*> sections,
                    QDialog* dialog, QPushButton* remove = nullptr)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("setup-sheet"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new IconView(posIcon(icon, TextTone::ink), 28), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(sheetText(kind.toUpper(), TextRole::labelSmall, TextTone::muted, QFont::Bold));
    texts->addWidget(sheetText(title, TextRole::titleLarge, TextTone::ink));
    header->addLayout(texts, 1);
    auto* close = new QPushButton;
    close->setObjectName(QStringLiteral("sheet-close"));
    close->setFlat(true);
    close->setIcon(posIcon(PosIcon::close, TextTone::muted));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    for (QWidget* section : sections)
        column->addWidget(section);
    if (remove) {
        auto* rule = new QFrame;
        rule->setFrameShape(QFrame::HLine);
        column->addWidget(rule);
        auto* row = new QHBoxLayout;
        row->addWidget(remove);
        row->addStretch(1);
        column->addLayout(row);
    }
    column->addStretch(1);
    return sheet;
}

QPushButton* sheetButton(const QString& text, const QString& key, SetupButtonLook look, PosIcon icon,
                         std::function<void()> pressed)
{
    QPushButton* button = setupDialogButton(text, key, look);
    button->setIcon(posIcon(icon, look == SetupButtonLook::filled ? TextTone::inherit : TextTone::accent));
    QObject::connect(button, &QPushButton::clicked, button, std::move(pressed));
    return button;
}

QString kindName(PrintJobKind kind)
{
    switch (kind) {
    case PrintJobKind::receipt: return QStringLiteral("Receipt");
    case PrintJobKind::docket: return QStringLiteral("Docket");
    case PrintJobKind::label: return QStringLiteral("Labels");
    }
    return QStringLiteral("Docket");
}

PosIcon kindGlyph(PrintJobKind kind)
{
    switch (kind) {
    case PrintJobKind::receipt: return PosIcon::receipt;
    case PrintJobKind::docket: return PosIcon::restaurantMenu;
    case PrintJobKind::label: return PosIcon::tagOutline;
    }
    return PosIcon::print;
}

QString reachOf(const SetupSnapshot& now, const PrintJob& job)
{
    if (job.registerIds.isEmpty())
        return QStringLiteral("for sales at every register");
    QStringList names;
    for (const QString& id : job.registerIds) {
        const std::optional<Register> till = now.registerById(id);
        names.append(till ? till->name : QStringLiteral("a removed register"));
    }
    return QStringLiteral("for sales at ") + names.join(QStringLiteral(", "));
}

// "Checking..." stays at least 800 ms, however fast the answer came.
QCoro::Task<void> endChecking(Clock& clock, qint64 started, std::shared_ptr<SheetState> state, QString message,
                              std::function<void()> redraw)
{
    const auto spent = std::chrono::microseconds(clock.nowMicros() - started);
    if (spent < kLeastChecking)
        co_await clock.sleep(std::chrono::duration_cast<Clock::Duration>(kLeastChecking - spent), state->tasks.token());
    if (state->tasks.isCancelled())
        co_return;
    state->checking = false;
    state->message = std::move(message);
    redraw();
}

QCoro::Task<void> checkPrinterAgain(ProviderContainer& container, QString address, std::shared_ptr<SheetState> state,
                                    std::function<void()> redraw)
{
    state->checking = true;
    state->message.reset();
    redraw();
    Clock& clock = container.read(clockProvider);
    const qint64 started = clock.nowMicros();
    bool found = false;
    try {
        container.invalidate(printerFoundProvider(address));
        found = co_await settledValue(container, printerFoundProvider(address));
    } catch (...) {
        found = false;
    }
    co_await endChecking(clock, started, state,
                         found ? QStringLiteral("Checked again just now: found.")
                               : QStringLiteral("Checked again just now: still not found."),
                         std::move(redraw));
}

QWidget* printerSection(ProviderContainer& container, const SetupSnapshot& now, const PrinterDevice& printer,
                        QList<QPushButton*> offers, std::shared_ptr<SheetState> state, QDialog* dialog,
                        std::function<void()> redraw, const QStringList& deviceAddresses)
{
    const bool blank = printer.address.trimmed().isEmpty();
    const SetupStatus status =
        state->checking ? SetupStatus{std::nullopt, QStringLiteral("Checking")} : now.statusOf(printer);
    QString sentence = printerDiagnosis(printer, status, deviceAddresses);
    if (state->message)
        sentence += QLatin1Char(' ') + *state->message;
    QPointer<QDialog> context(dialog);
    QList<QPushButton*> actions;
    if (blank || (status.tone && status.tone != StatusTone::pass))
        actions.append(sheetButton(QStringLiteral("Find it on the network"), QStringLiteral("sheet-find"),
                                   SetupButtonLook::filled, PosIcon::search, [&container, printer, state, context] {
                                       state->tasks.start([&container, printer, context]() -> QCoro::Task<void> {
                                           co_await showFindPrinters(context, container, printer);
                                       });
                                   }));
    if (!blank) {
        if (status.tone != StatusTone::pass) {
            QPushButton* again = sheetButton(
                state->checking ? QStringLiteral("Checking...") : QStringLiteral("Check again"),
                QStringLiteral("sheet-check-again"), SetupButtonLook::outlined, PosIcon::refresh,
                [&container, printer, state, redraw] {
                    state->tasks.start(checkPrinterAgain(container, printer.address, state, redraw));
                });
            again->setEnabled(!state->checking);
            actions.append(again);
        }
        actions.append(sheetButton(QStringLiteral("Test print"), QStringLiteral("sheet-test-print"),
                                   status.tone == StatusTone::pass ? SetupButtonLook::filled : SetupButtonLook::outlined,
                                   PosIcon::print, [&container, printer, state, context] {
                                       state->tasks.start(testPrint(context, container, printer));
                                   }));
    }
    actions.append(sheetButton(blank ? QStringLiteral("Type its address") : QStringLiteral("Change printer name or address"),
                               QStringLiteral("sheet-edit-printer"), SetupButtonLook::outlined, PosIcon::edit,
                               [&container, printer, state, context] {
                                   state->tasks.start([&container, printer, context]() -> QCoro::Task<void> {
                                       co_await showPrinterDialog(context, container, printer);
                                   });
                               }));
    actions.append(offers);
    return buildSection({.title = printer.name,
                         .subtitle = blank ? QStringLiteral("No address yet") : printer.address,
                         .icon = PosIcon::print,
                         .status = status,
                         .sentence = sentence,
                         .actions = actions});
}

QWidget* printerLink(ProviderContainer& container, const SetupSnapshot& now, const PrinterDevice& printer,
                     std::shared_ptr<SheetState> state, QDialog* dialog)
{
    QPointer<QDialog> context(dialog);
    auto* tile = new TapArea([&container, printer, state, context] {
        state->tasks.start(showPrinterSheet(context, container, printer));
    });
    tile->setObjectName(QStringLiteral("printer-link"));
    const SetupStatus status = now.statusOf(printer);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    row->addWidget(new StatusMark(status, QString(), 26));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(sheetText(printer.name, TextRole::bodyLarge, TextTone::ink, QFont::Bold));
    QStringList under;
    if (!printer.address.trimmed().isEmpty())
        under.append(printer.address);
    under.append(status.words);
    texts->addWidget(sheetText(under.join(QStringLiteral(" · ")), TextRole::bodySmall, TextTone::muted));
    row->addLayout(texts, 1);
    row->addWidget(new IconView(posIcon(PosIcon::chevronRight, TextTone::muted), 18));
    return tile;
}

QWidget* printerSheet(ProviderContainer& container, const SetupSnapshot& now, const QString& printerId,
                      const std::optional<PrintJob>& given, const std::optional<Register>& till,
                      std::shared_ptr<SheetState> state, QDialog* dialog, std::function<void()> redraw)
{
    const std::optional<PrinterDevice> printer = now.setup.printer(printerId);
    if (!printer || printer->removed)
        return new QWidget;
    std::optional<PrintJob> job = given;
    if (given)
        for (const PrintJob& stored : now.setup.allJobs())
            if (stored.id == given->id)
                job = stored;
    QPointer<QDialog> context(dialog);
    const QStringList* known = container.read(deviceAddressesProvider).valueOrNull();
    const QStringList deviceAddresses = known ? *known : QStringList();
    if (job) {
        QStringList notes;
        const QHash<QString, QString> categories = now.categoryNames();
        if (job->kind == PrintJobKind::docket) {
            if (job->categories.isEmpty()) {
                notes.append(QStringLiteral("Everything on the order"));
            } else {
                QStringList names;
                for (const QString& id : job->categories)
                    names.append(categories.value(id, QStringLiteral("a removed category")));
                notes.append(names.join(QStringLiteral(", ")));
            }
        }
        if (job->kind != PrintJobKind::label) {
            QString reach = reachOf(now, *job);
            reach[0] = reach[0].toUpper();
            notes.append(reach);
        }
        if (!job->on)
            notes.append(QStringLiteral("Switched off: it does not print."));
        const PrintJob current = *job;
        const QString change = current.kind == PrintJobKind::receipt ? QStringLiteral("Change the receipt")
                               : current.kind == PrintJobKind::docket ? QStringLiteral("Change what it prints")
                                                                      : QStringLiteral("Change the labels");
        QList<QPushButton*> actions{
            sheetButton(change, QStringLiteral("sheet-change-job"), SetupButtonLook::outlined, PosIcon::tune,
                        [&container, current, state, context] {
                            state->tasks.start([&container, current, context]() -> QCoro::Task<void> {
                                co_await showPrintJobDialog(context, container, {.kind = current.kind, .job = current});
                            });
                        }),
            sheetButton(QStringLiteral("Print it on another printer"), QStringLiteral("sheet-other-printer"),
                        SetupButtonLook::outlined, PosIcon::swap, [&container, current, till, state, context] {
                            state->tasks.start(choosePrinter(context, container, current, till));
                        })};
        const QString heading = current.kind == PrintJobKind::receipt ? QStringLiteral("The receipt")
                                : current.kind == PrintJobKind::docket ? QStringLiteral("The docket: what it prints")
                                                                       : QStringLiteral("The labels");
        return buildSheet(kindName(current.kind), current.label(), kindGlyph(current.kind),
                          {buildSection({.heading = heading, .notes = notes, .actions = actions}),
                           buildSection({.heading = QStringLiteral("The printer it prints on"),
                                         .extra = printerLink(container, now, *printer, state, dialog)})},
                          dialog);
    }

    QList<PrintJob> onIt;
    for (const PrintJob& each : now.setup.jobs())
        if (each.printerIds.contains(printer->id))
            onIt.append(each);
    QList<QPushButton*> offers;
    if (onIt.isEmpty()) {
        for (const Register& inUse : now.registersInUse())
            offers.append(sheetButton(QStringLiteral("Use it for receipts at ") + inUse.name,
                                      QStringLiteral("sheet-offer-receipts-") + inUse.id, SetupButtonLook::outlined,
                                      PosIcon::receipt, [&container, inUse, state, context] {
                                          state->tasks.start(pickReceiptPrinter(context, container, inUse));
                                      }));
        for (const PrintJobKind kind : {PrintJobKind::docket, PrintJobKind::label})
            offers.append(sheetButton(kind == PrintJobKind::docket ? QStringLiteral("Use it for dockets")
                                                                   : QStringLiteral("Use it for labels"),
                                      kind == PrintJobKind::docket ? QStringLiteral("sheet-offer-dockets")
                                                                   : QStringLiteral("sheet-offer-labels"),
                                      SetupButtonLook::outlined, kindGlyph(kind), [&container, kind, state, context] {
                                          state->tasks.start([&container, kind, context]() -> QCoro::Task<void> {
                                              co_await showPrintJobDialog(context, container, {.kind = kind});
                                          });
                                      }));
    }
    auto* rows = new QWidget;
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (const PrintJob& each : onIt) {
        auto* row = new TapArea([&container, each, state, context] {
            state->tasks.start([&container, each, context]() -> QCoro::Task<void> {
                co_await showPrintJobDialog(context, container, {.kind = each.kind, .job = each});
            });
        });
        row->setObjectName(QStringLiteral("sheet-job-") + each.id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 6, 0, 6);
        auto* strut = new QWidget;
        strut->setFixedSize(0, 40);
        line->addWidget(strut);
        line->setSpacing(10);
        line->addWidget(new IconView(posIcon(kindGlyph(each.kind), TextTone::muted), 20));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        QString title = kindName(each.kind);
        if (const auto heading = each.headingOn(&*printer))
            title += QStringLiteral(": ") + *heading;
        texts->addWidget(sheetText(title, TextRole::bodyMedium, TextTone::ink));
        if (each.kind != PrintJobKind::label)
            texts->addWidget(sheetText(reachOf(now, each), TextRole::bodySmall, TextTone::muted));
        line->addLayout(texts, 1);
        line->addWidget(new IconView(posIcon(PosIcon::chevronRight, TextTone::muted), 18));
        list->addWidget(row);
    }
    const PrinterDevice shown = *printer;
    QPushButton* remove = sheetButton(QStringLiteral("Remove this printer"), QStringLiteral("sheet-remove"),
                                      SetupButtonLook::text, PosIcon::trash, [&container, shown, state, context] {
                                          state->tasks.start([&container, shown, context]() -> QCoro::Task<void> {
                                              const bool removed = co_await removePrinter(context, container, shown);
                                              if (removed && context)
                                                  context->accept();
                                          });
                                      });
    setTextRole(remove, TextRole::labelLarge, TextTone::statusFail);
    remove->setIcon(posIcon(PosIcon::trash, TextTone::statusFail));
    return buildSheet(QStringLiteral("Printer"), printer->name, PosIcon::print,
                      {printerSection(container, now, *printer, offers, state, dialog, redraw, deviceAddresses),
                       buildSection({.heading = QStringLiteral("What it prints"),
                                     .notes = onIt.isEmpty() ? QStringList{QStringLiteral("Nothing yet.")} : QStringList(),
                                     .extra = rows})},
                      dialog, remove);
}

QCoro::Task<void> checkTerminalAgain(ProviderContainer& container, Register till, std::shared_ptr<SheetState> state,
                                     std::function<void()> redraw)
{
    state->checking = true;
    state->message.reset();
    redraw();
    Clock& clock = container.read(clockProvider);
    const qint64 started = clock.nowMicros();
    co_await recheckTerminal(container, till);
    co_await endChecking(clock, started, state, QStringLiteral("Checked again just now."), std::move(redraw));
}

QCoro::Task<void> removeTerminal(QPointer<QDialog> dialog, ProviderContainer& container, Register till,
                                 QStringList sharing)
{
    QStringList text{till.name + QStringLiteral(" will not take cards until a terminal is set up again.")};
    if (!sharing.isEmpty())
        text.append(sharing.join(QStringLiteral(", ")) + QStringLiteral(" keep it."));
    text.append(QStringLiteral("You may also need to unpair it on the terminal itself."));
    const std::optional<bool> yes =
        co_await showAlertDialog(dialog, QStringLiteral("Remove the card terminal from ") + till.name + QStringLiteral("?"),
                                 text.join(QLatin1Char(' ')), QStringLiteral("Keep"), QStringLiteral("Remove"));
    if (yes != true)
        co_return;
    const RegisterActions actions = container.read(registerActionsProvider);
    if (actions.disconnectPaymentApi)
        co_await actions.disconnectPaymentApi(container, till.id);
    if (dialog)
        dialog->accept();
}

QWidget* terminalSheet(ProviderContainer& container, const SetupSnapshot& now, const QString& registerId,
                       std::shared_ptr<SheetState> state, QDialog* dialog, std::function<void()> redraw)
{
    const std::optional<Register> till = now.registerById(registerId);
    if (!till)
        return new QWidget;
    QPointer<QDialog> context(dialog);
    const SetupStatus status =
        state->checking ? SetupStatus{std::nullopt, QStringLiteral("Checking")} : now.terminalStatusOf(till->id);
    const QStringList sharing = now.sharingTerminal(*till);
    const QString provider = terminalName(container, *till);
    QString sentence = !status.tone                     ? QStringLiteral("Asking ") + provider + QStringLiteral(".")
                       : status.tone == StatusTone::pass ? provider + QStringLiteral(" says it can take a payment.")
                                                         : status.words;
    if (state->message)
        sentence += QLatin1Char(' ') + *state->message;
    const Register shown = *till;
    QList<QPushButton*> actions;
    if (status.tone != StatusTone::pass) {
        QPushButton* again = sheetButton(state->checking ? QStringLiteral("Checking...") : QStringLiteral("Check again"),
                                         QStringLiteral("sheet-check-again"), SetupButtonLook::filled, PosIcon::refresh,
                                         [&container, shown, state, redraw] {
                                             state->tasks.start(checkTerminalAgain(container, shown, state, redraw));
                                         });
        again->setEnabled(!state->checking);
        actions.append(again);
    }
    actions.append(sheetButton(QStringLiteral("Change its settings"), QStringLiteral("sheet-terminal-settings"),
                               SetupButtonLook::outlined, PosIcon::edit, [&container, shown, state, context] {
                                   state->tasks.start([&container, shown, context]() -> QCoro::Task<void> {
                                       const RegisterActions actions = container.read(registerActionsProvider);
                                       if (actions.showTerminalSetup)
                                           co_await actions.showTerminalSetup(context, container, shown);
                                       co_await recheckTerminal(container, shown);
                                   });
                               }));
    actions.append(sheetButton(QStringLiteral("Test ") + shown.name, QStringLiteral("sheet-test-register"),
                               SetupButtonLook::outlined, PosIcon::doneAll, [&container, shown, state, context] {
                                   state->tasks.start(showRegisterTest(context, container, shown));
                               }));
    const QString title = sharing.isEmpty()
                              ? QStringLiteral("Used by ") + shown.name
                              : QStringLiteral("Shared by ") + shown.name + QStringLiteral(" and ") +
                                    sharing.join(QStringLiteral(", "));
    QPushButton* remove = sheetButton(QStringLiteral("Remove this card terminal from ") + shown.name,
                                      QStringLiteral("sheet-remove"), SetupButtonLook::text, PosIcon::trash,
                                      [&container, shown, sharing, state, context] {
                                          state->tasks.start(removeTerminal(context, container, shown, sharing));
                                      });
    setTextRole(remove, TextRole::labelLarge, TextTone::statusFail);
    remove->setIcon(posIcon(PosIcon::trash, TextTone::statusFail));
    return buildSheet(QStringLiteral("Card terminal"), provider, PosIcon::creditCard,
                      {buildSection({.title = title, .icon = PosIcon::creditCard, .status = status, .sentence = sentence,
                                     .actions = actions})},
                      dialog, remove);
}

QVBoxLayout* untitledFrame(QDialog* dialog)
{
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, QString(), kDetailsWidth);
    frame.title->hide();
    return frame.content;
}

// The dialog that builds its sheet again from the setup whenever it changes.
class DetailsDialog : public QDialog {
public:
    DetailsDialog(ProviderContainer& container, DetailsContent content, QWidget* parent)
        : QDialog(parent),
          m_content(std::move(content)),
          m_watch(container, this, [this] { rebuild(); }),
          m_sheet(untitledFrame(this))
    {
        rebuild();
    }
    void rebuild() { m_sheet.set(m_content(m_watch.snapshot(), this)); }

private:
    DetailsContent m_content;
    SetupWatch m_watch;
    WidgetSlot m_sheet;
};

}  // namespace

QString printerDiagnosis(const PrinterDevice& printer, const SetupStatus& status, const QStringList& deviceAddresses)
{
    const QString address = printer.address;
    if (address.trimmed().isEmpty())
        return QStringLiteral("It has no address yet, so nothing prints on it. Find it on the network, or type its address.");
    if (!status.tone)
        return QStringLiteral("Checking whether this device reaches it.");
    if (status.tone == StatusTone::pass)
        return QStringLiteral("This device reaches it at ") + address + QStringLiteral(".");
    if (deviceAddresses.isEmpty())
        return QStringLiteral("This device is not on a network, so it cannot reach any printer. Check its Wi-Fi or cable.");
    if (onNetworkOf(printer.ip(), deviceAddresses))
        return QStringLiteral("This device is on the same network (") + networksText(deviceAddresses) +
               QStringLiteral("), but the printer did not answer at ") + address +
               QStringLiteral(". Check it is on and plugged in. If it has a new address, find it on the network.");
    return QStringLiteral("It is set up on network ") + networksText({printer.ip()}) +
           QStringLiteral(", but this device is on network ") + networksText(deviceAddresses) +
           QStringLiteral(", so it cannot reach it. Check from a till in the shop. If the printer has moved, find it on the network.");
}

QCoro::Task<void> showDetailsDialog(QWidget* context, ProviderContainer& container, DetailsContent content, QString key)
{
    auto* dialog = new DetailsDialog(container, std::move(content), context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(key);
    // Its callers only let go of what they hold after it, so it may end with its window.
    co_await awaitDialogOrItsEnd(dialog);
}

QCoro::Task<void> showPrinterSheet(QWidget* context, ProviderContainer& container, PrinterDevice printer,
                                   std::optional<PrintJob> job, std::optional<Register> till)
{
    auto state = std::make_shared<SheetState>();
    // Keeps this device's addresses read while the sheet is open.
    ProviderSubscription addresses = container.listen(deviceAddressesProvider, [](const auto&) {});
    co_await showDetailsDialog(
        context, container,
        [&container, id = printer.id, job, till, state](const SetupSnapshot& now, QDialog* dialog) {
            QPointer<QDialog> shown(dialog);
            auto redraw = [shown] {
                if (shown)
                    static_cast<DetailsDialog*>(shown.data())->rebuild();
            };
            return printerSheet(container, now, id, job, till, state, dialog, redraw);
        },
        QStringLiteral("printer-sheet"));
}

QCoro::Task<void> openTerminal(QWidget* context, ProviderContainer& container, Register till)
{
    if (!hasTerminal(till)) {
        const RegisterActions actions = container.read(registerActionsProvider);
        if (actions.showTerminalSetup)
            co_await actions.showTerminalSetup(context, container, till);
        co_await recheckTerminal(container, till);
        co_return;
    }
    auto state = std::make_shared<SheetState>();
    co_await showDetailsDialog(
        context, container,
        [&container, id = till.id, state](const SetupSnapshot& now, QDialog* dialog) {
            QPointer<QDialog> shown(dialog);
            auto redraw = [shown] {
                if (shown)
                    static_cast<DetailsDialog*>(shown.data())->rebuild();
            };
            return terminalSheet(container, now, id, state, dialog, redraw);
        },
        QStringLiteral("terminal-sheet"));
}

QCoro::Task<void> recheckTerminal(ProviderContainer& container, Register till)
{
    const std::optional<QString> key = terminalKeyNow(container, till.id);
    const std::optional<Site> site = loadedSite(container.read(currentSiteProvider));
    QStringList ids{till.id};
    if (site && key)
        for (const Register& other : site->registers)
            if (other.id != till.id && terminalKeyNow(container, other.id) == key)
                ids.append(other.id);
    for (const QString& id : ids)
        container.invalidate(terminalCheckProvider(id));
    for (const QString& id : ids) {
        try {
            co_await settledValue(container, terminalCheckProvider(id));
        } catch (...) {
            // The status shows what the check reports.
        }
    }
}

}  // namespace brelvo
