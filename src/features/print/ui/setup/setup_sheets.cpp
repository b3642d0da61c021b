#include "features/print/ui/setup/setup_sheets.h"

#include "base/async/task_scope.h"
#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/status_pill.h"
#include "common_widgets/tap_area.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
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
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace brelvo {

namespace {

constexpr int kDetailsWidth = 600;
constexpr std::chrono::milliseconds kLeastChecking{800};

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

// Shown only while it has something to say.
void setShownText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

PosIcon glyphIcon(SetupSheetView::Glyph glyph)
{
    switch (glyph) {
    case SetupSheetView::Glyph::print: return PosIcon::print;
    case SetupSheetView::Glyph::receipt: return jobKindGlyph(PrintJobKind::receipt);
    case SetupSheetView::Glyph::docket: return jobKindGlyph(PrintJobKind::docket);
    case SetupSheetView::Glyph::label: return jobKindGlyph(PrintJobKind::label);
    case SetupSheetView::Glyph::creditCard: return PosIcon::creditCard;
    }
    return PosIcon::print;
}

PosIcon actionIcon(SheetAction::Does does)
{
    using Does = SheetAction::Does;
    switch (does) {
    case Does::findOnNetwork: return PosIcon::search;
    case Does::checkAgain: return PosIcon::refresh;
    case Does::testPrint: return PosIcon::print;
    case Does::editPrinter:
    case Does::terminalSettings: return PosIcon::edit;
    case Does::useForReceipts: return jobKindGlyph(PrintJobKind::receipt);
    case Does::useForDockets: return jobKindGlyph(PrintJobKind::docket);
    case Does::useForLabels: return jobKindGlyph(PrintJobKind::label);
    case Does::changeJob: return PosIcon::tune;
    case Does::otherPrinter: return PosIcon::swap;
    case Does::testRegister: return PosIcon::doneAll;
    case Does::removePrinter:
    case Does::removeTerminal: return PosIcon::trash;
    }
    return PosIcon::edit;
}

QPushButton* actionButton(const SheetAction& action, std::function<void(const SheetAction&)> pressed)
{
    const bool removes =
        action.does == SheetAction::Does::removePrinter || action.does == SheetAction::Does::removeTerminal;
    const SetupButtonLook look = removes         ? SetupButtonLook::text
                                 : action.filled ? SetupButtonLook::filled
                                                 : SetupButtonLook::outlined;
    QPushButton* button = setupDialogButton(action.text, action.key, look);
    button->setIcon(posIcon(actionIcon(action.does), removes         ? TextTone::statusFail
                                                     : action.filled ? TextTone::inherit
                                                                     : TextTone::accent));
    if (removes)
        setTextRole(button, TextRole::labelLarge, TextTone::statusFail);
    button->setEnabled(action.enabled);
    QObject::connect(button, &QPushButton::clicked, button,
                     [action, pressed = std::move(pressed)] { pressed(action); });
    return button;
}

QWidget* jobRow(const SheetJobRow& row, std::function<void(const PrintJob&)> tapped)
{
    auto* tile = new TapArea([job = row.job, tapped = std::move(tapped)] { tapped(job); });
    tile->setObjectName(QStringLiteral("sheet-job-") + row.job.id);
    auto* line = new QHBoxLayout(tile);
    line->setContentsMargins(0, 6, 0, 6);
    auto* strut = new QWidget;
    strut->setFixedSize(0, 40);
    line->addWidget(strut);
    line->setSpacing(10);
    line->addWidget(new IconView(posIcon(jobKindGlyph(row.job.kind), TextTone::muted), 20));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(sheetText(row.title, TextRole::bodyMedium, TextTone::ink));
    if (!row.reach.isEmpty())
        texts->addWidget(sheetText(row.reach, TextRole::bodySmall, TextTone::muted));
    line->addLayout(texts, 1);
    line->addWidget(new IconView(posIcon(PosIcon::chevronRight, TextTone::muted), 18));
    return tile;
}

QWidget* printerLinkTile(const SheetPrinterLink& link, std::function<void(const PrinterDevice&)> tapped)
{
    auto* tile = new TapArea([printer = link.printer, tapped = std::move(tapped)] { tapped(printer); });
    tile->setObjectName(QStringLiteral("printer-link"));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    row->addWidget(new StatusMark(link.status, QString(), 26));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(sheetText(link.printer.name, TextRole::bodyLarge, TextTone::ink, QFont::Bold));
    texts->addWidget(sheetText(link.under, TextRole::bodySmall, TextTone::muted));
    row->addLayout(texts, 1);
    row->addWidget(new IconView(posIcon(PosIcon::chevronRight, TextTone::muted), 18));
    return tile;
}

// What a sheet's taps reach.
struct SheetTaps {
    std::function<void(const SheetAction&)> action;
    std::function<void(const PrintJob&)> job;
    std::function<void(const PrinterDevice&)> printer;
};

// One section of a sheet, kept while its key stays: its texts are set again, its lines and
// buttons keep their widgets while they read the same.
class SheetSectionBox : public QFrame {
public:
    explicit SheetSectionBox(SheetTaps taps) : m_taps(std::move(taps))
    {
        setObjectName(QStringLiteral("sheet-section"));
        setProperty("card", true);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(8);
        m_heading = sheetText(QString(), TextRole::labelSmall, TextTone::muted, QFont::Bold);
        column->addWidget(m_heading);
        setupTitleRow(column);
        m_sentence = sheetText(QString(), TextRole::bodyMedium);
        m_sentence->setObjectName(QStringLiteral("sheet-sentence"));
        column->addWidget(m_sentence);
        auto* notes = new QVBoxLayout;
        notes->setSpacing(8);
        column->addLayout(notes);
        m_notes.emplace(notes);
        m_jobsHolder = new QWidget;
        auto* list = new QVBoxLayout(m_jobsHolder);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        m_jobs.emplace(list);
        column->addWidget(m_jobsHolder);
        auto* link = new QVBoxLayout;
        column->addLayout(link);
        m_link.emplace(link);
        m_actionsHolder = new QWidget;
        auto* flow = new FlowLayout(8, 8, m_actionsHolder);
        flow->setContentsMargins(0, 0, 0, 0);
        m_actions.emplace(flow);
        column->addWidget(m_actionsHolder);
    }

    void setSection(const SheetSection& section)
    {
        setShownText(m_heading, section.heading.toUpper());
        m_titleRow->setVisible(!section.title.isEmpty());
        m_icon->setVisible(section.icon != SheetSection::Icon::none);
        if (section.icon != SheetSection::Icon::none)
            m_icon->setIcon(posIcon(section.icon == SheetSection::Icon::print ? PosIcon::print : PosIcon::creditCard,
                                    TextTone::muted));
        m_title->setText(section.title);
        setShownText(m_subtitle, section.subtitle);
        const bool toned = section.status && section.status->tone;
        if (toned)
            m_pill->setStatus(*section.status->tone, sectionLabel(*section.status->tone));
        m_pill->setVisible(toned);
        m_spinner->setVisible(section.status && !section.status->tone);
        setShownText(m_sentence, section.sentence);
        const QStringList noteKeys = distinctKeys(section.notes);
        const QList<QLabel*> notes = m_notes->set(noteKeys, [](const QString&) {
            return sheetText(QString(), TextRole::bodySmall, TextTone::muted);
        });
        for (qsizetype i = 0; i < notes.size(); ++i)
            notes[i]->setText(section.notes[i]);
        m_jobs->set(
            section.jobs, [](const SheetJobRow& row) { return row.job.id; },
            [this](const SheetJobRow& row) { return jobRow(row, m_taps.job); });
        m_jobsHolder->setVisible(!section.jobs.isEmpty());
        const QList<SheetPrinterLink> links = section.link ? QList{*section.link} : QList<SheetPrinterLink>();
        m_link->set(
            links, [](const SheetPrinterLink& link) { return link.printer.id; },
            [this](const SheetPrinterLink& link) { return printerLinkTile(link, m_taps.printer); });
        m_actions->set(section.actions, &SheetAction::key,
                       [this](const SheetAction& action) { return actionButton(action, m_taps.action); });
        m_actionsHolder->setVisible(!section.actions.isEmpty());
    }

private:
    void setupTitleRow(QVBoxLayout* column)
    {
        m_titleRow = new QWidget;
        auto* row = new QHBoxLayout(m_titleRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        m_icon = new IconView(posIcon(PosIcon::print, TextTone::muted), 22);
        row->addWidget(m_icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        m_title = sheetText(QString(), TextRole::titleMedium, TextTone::ink, QFont::Bold);
        texts->addWidget(m_title);
        m_subtitle = sheetText(QString(), TextRole::bodySmall, TextTone::muted);
        texts->addWidget(m_subtitle);
        row->addLayout(texts, 1);
        m_pill = new StatusPill(StatusTone::neutral, QString());
        row->addWidget(m_pill, 0, Qt::AlignTop);
        m_spinner = new ProgressSpinner(18);
        row->addWidget(m_spinner, 0, Qt::AlignTop);
        column->addWidget(m_titleRow);
    }

    SheetTaps m_taps;
    QLabel* m_heading = nullptr;
    QWidget* m_titleRow = nullptr;
    IconView* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    StatusPill* m_pill = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    QLabel* m_sentence = nullptr;
    std::optional<KeyedWidgets<QLabel>> m_notes;
    QWidget* m_jobsHolder = nullptr;
    std::optional<KeyedLooks<QWidget, SheetJobRow>> m_jobs;
    std::optional<KeyedLooks<QWidget, SheetPrinterLink>> m_link;
    QWidget* m_actionsHolder = nullptr;
    std::optional<KeyedLooks<QPushButton, SheetAction>> m_actions;
};

// A printer, job or terminal sheet: the header, its sections by key and the remove button.
class SetupSheetPanel : public DetailsPanel {
public:
    using ViewOf = std::function<SetupSheetView(const SetupSnapshot& now, const SheetCheck& check)>;

    SetupSheetPanel(ProviderContainer& container, QDialog* dialog, ViewOf viewOf)
        : m_container(container),
          m_dialog(dialog),
          m_viewOf(std::move(viewOf)),
          m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "SetupSheet"); })
    {
        setObjectName(QStringLiteral("setup-sheet"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        setupHeader(column);
        auto* sections = new QVBoxLayout;
        sections->setSpacing(12);
        column->addLayout(sections);
        m_sections.emplace(sections);
        setupRemove(column);
        column->addStretch(1);
    }

    void follow(const SetupSnapshot& now) override
    {
        m_now = now;
        redraw();
    }

private:
    void setupHeader(QVBoxLayout* column)
    {
        m_header = new QWidget;
        auto* header = new QHBoxLayout(m_header);
        header->setContentsMargins(0, 0, 0, 0);
        header->setSpacing(12);
        m_glyph = new IconView(posIcon(PosIcon::print, TextTone::ink), 28);
        header->addWidget(m_glyph, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        m_kind = sheetText(QString(), TextRole::labelSmall, TextTone::muted, QFont::Bold);
        texts->addWidget(m_kind);
        m_title = sheetText(QString(), TextRole::titleLarge, TextTone::ink);
        texts->addWidget(m_title);
        header->addLayout(texts, 1);
        auto* close = new QPushButton;
        close->setObjectName(QStringLiteral("sheet-close"));
        close->setFlat(true);
        close->setIcon(posIcon(PosIcon::close, TextTone::muted));
        close->setToolTip(QStringLiteral("Close"));
        close->setAccessibleName(QStringLiteral("Close"));
        connect(close, &QPushButton::clicked, m_dialog, &QDialog::accept);
        header->addWidget(close, 0, Qt::AlignTop);
        column->addWidget(m_header);
    }

    void setupRemove(QVBoxLayout* column)
    {
        m_rule = new QFrame;
        m_rule->setFrameShape(QFrame::HLine);
        column->addWidget(m_rule);
        auto* row = new QHBoxLayout;
        auto* holder = new QHBoxLayout;
        row->addLayout(holder);
        row->addStretch(1);
        column->addLayout(row);
        m_remove.emplace(holder);
    }

    void redraw()
    {
        m_view = m_viewOf(m_now, m_check);
        m_header->setVisible(m_view.shown);
        m_glyph->setIcon(posIcon(glyphIcon(m_view.glyph), TextTone::ink));
        m_kind->setText(m_view.kind.toUpper());
        m_title->setText(m_view.title);
        QStringList keys;
        for (const SheetSection& section : std::as_const(m_view.sections))
            keys.append(section.key);
        const QList<SheetSectionBox*> boxes = m_sections->set(keys, [this](const QString&) {
            return new SheetSectionBox({[this](const SheetAction& action) { act(action); },
                                        [this](const PrintJob& job) { openJob(job); },
                                        [this](const PrinterDevice& printer) { openPrinter(printer); }});
        });
        for (qsizetype i = 0; i < boxes.size(); ++i)
            boxes[i]->setSection(m_view.sections[i]);
        const QList<SheetAction> remove = m_view.remove ? QList{*m_view.remove} : QList<SheetAction>();
        m_remove->set(remove, &SheetAction::key, [this](const SheetAction& action) {
            return actionButton(action, [this](const SheetAction& a) { act(a); });
        });
        m_rule->setVisible(m_view.remove.has_value());
    }

    QPointer<QDialog> context() const { return m_dialog; }

    void openJob(const PrintJob& job)
    {
        m_tasks.start([&container = m_container, job, context = context()]() -> QCoro::Task<void> {
            co_await showPrintJobDialog(context, container, {.kind = job.kind, .job = job});
        });
    }

    void openPrinter(const PrinterDevice& printer) { m_tasks.start(showPrinterSheet(context(), m_container, printer)); }

    void act(const SheetAction& action);
    QCoro::Task<void> checkAgain(CancellationToken alive);
    QCoro::Task<void> removeTerminal(Register till, QStringList sharing);

    ProviderContainer& m_container;
    QDialog* m_dialog;
    ViewOf m_viewOf;
    SetupSnapshot m_now;
    SheetCheck m_check;
    SetupSheetView m_view;
    QWidget* m_header = nullptr;
    IconView* m_glyph = nullptr;
    QLabel* m_kind = nullptr;
    QLabel* m_title = nullptr;
    std::optional<KeyedWidgets<SheetSectionBox>> m_sections;
    QFrame* m_rule = nullptr;
    std::optional<KeyedLooks<QPushButton, SheetAction>> m_remove;
    TaskScope m_tasks;  // last: goes first
};

void SetupSheetPanel::act(const SheetAction& action)
{
    using Does = SheetAction::Does;
    ProviderContainer& container = m_container;
    const QPointer<QDialog> shown = context();
    const std::optional<PrinterDevice> printer = m_view.printer;
    const std::optional<PrintJob> job = m_view.job;
    const std::optional<Register> till = m_view.till;
    switch (action.does) {
    case Does::findOnNetwork:
        m_tasks.start([&container, printer, shown]() -> QCoro::Task<void> {
            co_await showFindPrinters(shown, container, printer);
        });
        return;
    case Does::checkAgain: m_tasks.start([this](CancellationToken alive) { return checkAgain(alive); }); return;
    case Does::testPrint: m_tasks.start(testPrint(shown, container, *printer)); return;
    case Does::editPrinter:
        m_tasks.start([&container, printer = *printer, shown]() -> QCoro::Task<void> {
            co_await showPrinterDialog(shown, container, printer);
        });
        return;
    case Does::useForReceipts: m_tasks.start(pickReceiptPrinter(shown, container, *action.till)); return;
    case Does::useForDockets:
    case Does::useForLabels: {
        const PrintJobKind kind = action.does == Does::useForDockets ? PrintJobKind::docket : PrintJobKind::label;
        m_tasks.start([&container, kind, shown]() -> QCoro::Task<void> {
            co_await showPrintJobDialog(shown, container, {.kind = kind});
        });
        return;
    }
    case Does::changeJob: openJob(*job); return;
    case Does::otherPrinter: m_tasks.start(choosePrinter(shown, container, *job, till)); return;
    case Does::terminalSettings:
        m_tasks.start([&container, till = *till, shown]() -> QCoro::Task<void> {
            const RegisterActions actions = container.read(registerActionsProvider);
            if (actions.showTerminalSetup)
                co_await actions.showTerminalSetup(shown, container, till);
            co_await recheckTerminal(container, till);
        });
        return;
    case Does::testRegister: m_tasks.start(showRegisterTest(shown, container, *till)); return;
    case Does::removePrinter:
        m_tasks.start([&container, printer = *printer, shown]() -> QCoro::Task<void> {
            const bool removed = co_await removePrinter(shown, container, printer);
            if (removed && shown)
                shown->accept();
        });
        return;
    case Does::removeTerminal: m_tasks.start(removeTerminal(*till, m_view.sharing)); return;
    }
}

// Asks the printer or the terminal again; "Checking..." stays at least 800 ms, however fast the
// answer came.
QCoro::Task<void> SetupSheetPanel::checkAgain(CancellationToken alive)
{
    m_check = {.checking = true};
    redraw();
    Clock& clock = m_container.read(clockProvider);
    const qint64 started = clock.nowMicros();
    QString message;
    if (!m_view.printer) {
        co_await recheckTerminal(m_container, *m_view.till);
        message = QStringLiteral("Checked again just now.");
    } else {
        const QString address = m_view.printer->address;
        bool found = false;
        try {
            m_container.invalidate(printerFoundProvider(address));
            found = co_await settledValue(m_container, printerFoundProvider(address));
        } catch (...) {
            found = false;
        }
        message = found ? QStringLiteral("Checked again just now: found.")
                        : QStringLiteral("Checked again just now: still not found.");
    }
    if (!alive)
        co_return;
    const auto spent = std::chrono::microseconds(clock.nowMicros() - started);
    if (spent < kLeastChecking)
        co_await clock.sleep(std::chrono::duration_cast<Clock::Duration>(kLeastChecking - spent), alive);
    if (!alive)
        co_return;
    m_check = {.checking = false, .message = message};
    redraw();
}

QCoro::Task<void> SetupSheetPanel::removeTerminal(Register till, QStringList sharing)
{
    const QPointer<QDialog> dialog = context();
    ProviderContainer& container = m_container;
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

QVBoxLayout* untitledFrame(QDialog* dialog)
{
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, QString(), kDetailsWidth);
    frame.title->hide();
    return frame.content;
}

// The dialog whose panel follows the setup on every change.
class DetailsDialog : public QDialog {
public:
    DetailsDialog(ProviderContainer& container, const DetailsContent& content, QWidget* parent)
        : QDialog(parent), m_watch(container, this, [this] { m_panel->follow(m_watch.snapshot()); })
    {
        QVBoxLayout* frame = untitledFrame(this);
        m_panel = content(this);
        frame->addWidget(m_panel);
        m_panel->follow(m_watch.snapshot());
    }

private:
    SetupWatch m_watch;
    DetailsPanel* m_panel = nullptr;
};

}  // namespace

QCoro::Task<void> showDetailsDialog(QWidget* context, ProviderContainer& container, DetailsContent content, QString key)
{
    auto* dialog = new DetailsDialog(container, content, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(key);
    // Its callers only let go of what they hold after it, so it may end with its window.
    co_await awaitDialogOrItsEnd(dialog);
}

QCoro::Task<void> showPrinterSheet(QWidget* context, ProviderContainer& container, PrinterDevice printer,
                                   std::optional<PrintJob> job, std::optional<Register> till)
{
    // Keeps this device's addresses read while the sheet is open.
    ProviderSubscription addresses = container.listen(deviceAddressesProvider, [](const auto&) {});
    co_await showDetailsDialog(
        context, container,
        [&container, id = printer.id, job, till](QDialog* dialog) -> DetailsPanel* {
            return new SetupSheetPanel(container, dialog,
                                       [&container, id, job, till](const SetupSnapshot& now, const SheetCheck& check) {
                                           const QStringList* known =
                                               container.read(deviceAddressesProvider).valueOrNull();
                                           return printerSheetView(now, id, job, till, check,
                                                                   known ? *known : QStringList());
                                       });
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
    co_await showDetailsDialog(
        context, container,
        [&container, id = till.id](QDialog* dialog) -> DetailsPanel* {
            return new SetupSheetPanel(
                container, dialog, [&container, id](const SetupSnapshot& now, const SheetCheck& check) {
                    const std::optional<Register> shown = now.registerById(id);
                    return terminalSheetView(now, id, check, shown ? terminalName(container, *shown) : QString());
                });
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
