/*
 * Opens the details dialogs of a printer or of a register's terminal and keeps them in step with
 * the setup while they are open. The dialog's watch hands a snapshot to the panel, which combines
 * it with the controller's current check into a SetupSheetView and redraws from that, reusing
 * widgets by key. Taps run the other way: they start tasks in the panel's scope, and the
 * controller calls back through SetupSheetPort to open further dialogs or to have the sheet drawn
 * again. The coroutines at the end open these dialogs and repeat terminal checks, also for
 * registers that share a terminal.
 */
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
#include "features/print/services/setup/setup_sheet_controller.h"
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

QString sectionLabel(StatusTone tone)
{
    switch (tone) {
    case StatusTone::pass: return QStringLiteral("Working");
    case StatusTone::fail: return QStringLiteral("Not working");
    case StatusTone::actionRequired: return QStringLiteral("Worth a look");
    case StatusTone::neutral:
    case StatusTone::info: return QStringLiteral("Not checked");
    }
    // Reached by a value outside the enumerators alone. The switch has no default label, so a
    // compiler can warn when a new tone is left without a wording.
    return QStringLiteral("Not checked");
}

QLabel* sheetText(const QString& text, TextRole role, TextTone tone = TextTone::inherit,
                  std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* label = new QLabel(text);
    // Names of printers and jobs end up here. Under QLabel's automatic detection a printer named
    // "<b>Bar</b>" would be read as markup; as plain text it shows as typed. The label has no
    // parent until a layout takes it in.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextRole(label, role, tone, weight);
    return label;
}

// Shown only while it has something to say.
void setShownText(QLabel* label, const QString& text)
{
    label->setText(text);
    // A hidden label gives up its place in the column and the spacing with it, which an empty one
    // would keep. The label must already have a parent, as showing a parentless widget opens it as
    // a window.
    label->setVisible(!text.isEmpty());
}

PosIcon glyphIcon(SetupSheetView::Glyph glyph)
{
    switch (glyph) {
    case SetupSheetView::Glyph::print: return PosIcon::print;
    // The job kinds take their picture from jobKindGlyph, as the job rows and the buttons for
    // using a printer do, so a kind looks the same throughout a sheet.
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
    // Removing wins over filled: a remove action is a plain text button in the failure tone even
    // if its filled flag is set. For the others the flag decides between filled and outlined.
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
    // The action is copied into the connection, so a press sends it as it was when the button was
    // made. With the button as context object too, the connection ends with it.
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
    // The strut has no width but is 40 px high, which sets the least height of the row: with the
    // margins of 6 above and below, a job without a reach line still gets 52 px to tap. The
    // spacing of 10 after it also moves the icon in from the edge.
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
    // The tap carries a copy of the whole device, but showPrinterSheet keeps just its id, so the
    // sheet it opens draws from current snapshots and not from this copy.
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
    // Builds the fixed skeleton once, with empty texts, for setSection to fill. The order of the
    // additions is the order down the card. Each keyed list gets a layout of its own, so rows that
    // come and go cannot upset that order; the lists are optionals because their layouts first
    // exist in this body.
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
        // A layout cannot be hidden but a widget can. The holder lets setSection take the whole
        // job list out of the column, spacing included, when a section has no jobs; the actions
        // have one for the same reason.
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

    // Sets each part again, the empty ones too, because a box reused from the last redraw still
    // shows what it was given then. Leaving out a part that is now empty would keep its old
    // content on screen.
    void setSection(const SheetSection& section)
    {
        setShownText(m_heading, section.heading.toUpper());
        // The icon, subtitle, pill and spinner live inside the title row, so a section with an
        // empty title shows none of them, whatever its other fields say.
        m_titleRow->setVisible(!section.title.isEmpty());
        m_icon->setVisible(section.icon != SheetSection::Icon::none);
        if (section.icon != SheetSection::Icon::none)
            m_icon->setIcon(posIcon(section.icon == SheetSection::Icon::print ? PosIcon::print : PosIcon::creditCard,
                                    TextTone::muted));
        m_title->setText(section.title);
        setShownText(m_subtitle, section.subtitle);
        // A status has three cases. Without one, neither mark shows; a status with no tone yet
        // shows the spinner; one with a tone shows the pill. A tone of fail, for example, gives
        // the pill "Not working" and hides the spinner.
        const bool toned = section.status && section.status->tone;
        if (toned)
            m_pill->setStatus(*section.status->tone, sectionLabel(*section.status->tone));
        m_pill->setVisible(toned);
        m_spinner->setVisible(section.status && !section.status->tone);
        setShownText(m_sentence, section.sentence);
        // Notes are bare texts without an id, so their keys are derived from the list itself. The
        // loop below pairs label i with note i and so counts on one key per note, in the same
        // order.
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
        // The link is there or not; as a list of one or none it goes through the same keyed update
        // as the jobs, which also removes the tile when the link goes.
        const QList<SheetPrinterLink> links = section.link ? QList{*section.link} : QList<SheetPrinterLink>();
        m_link->set(
            links, [](const SheetPrinterLink& link) { return link.printer.id; },
            [this](const SheetPrinterLink& link) { return printerLinkTile(link, m_taps.printer); });
        m_actions->set(section.actions, &SheetAction::key,
                       [this](const SheetAction& action) { return actionButton(action, m_taps.action); });
        m_actionsHolder->setVisible(!section.actions.isEmpty());
    }

private:
    // The pill and the spinner stand side by side here, but setSection shows at most one of them.
    // Aligning the marks to the top keeps them by the first line when a long title wraps.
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

    // Kept for the life of the box, since rows and buttons are built later, whenever setSection
    // meets a new one.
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

// The terminal's settings, then its check again, whether or not the sheet is still open.
QCoro::Task<void> setUpTerminal(QPointer<QDialog> context, ProviderContainer& container, Register till)
{
    // The copy lives in the coroutine frame, so the hook being awaited stays alive even if the
    // provider's value is replaced meanwhile. The context is a guarded pointer because the sheet
    // may be closed while the settings are open; the container is a reference and has to outlive
    // the task.
    const RegisterActions actions = container.read(registerActionsProvider);
    if (actions.showTerminalSetup)
        co_await actions.showTerminalSetup(context, container, till);
    // Runs without a settings hook too, so the flow ends with a new check in either case.
    co_await recheckTerminal(container, till);
}

// A printer, job or terminal sheet: the header, its sections by key and the remove button.
class SetupSheetPanel : public DetailsPanel, private SetupSheetPort {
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
        // Takes up the spare height, so a short sheet stays at the top instead of being spread
        // over the dialog.
        column->addStretch(1);
        // Made last because it gets this panel as its port and the token of the panel's task
        // scope. redraw() reads the controller's check, so nothing may draw before this line; the
        // first drawing comes with the first follow().
        m_controller.emplace(static_cast<SetupSheetPort&>(*this), container.read(clockProvider), m_tasks.token());
    }

    void follow(const SetupSnapshot& now) override
    {
        // The snapshot is kept because checkChanged() redraws as well and brings none of its own.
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
        // The button gets a layout to itself, and the stretch beside it keeps it at the left at
        // its own width. Rule and button come and go together in redraw().
        m_remove.emplace(holder);
    }

    void redraw()
    {
        // The whole view is worked out anew from the last snapshot and the current check, so a
        // redraw does not depend on what was shown before. It is stored because act() hands it to
        // the controller along with the action.
        m_view = m_viewOf(m_now, m_controller->check());
        m_header->setVisible(m_view.shown);
        m_glyph->setIcon(posIcon(glyphIcon(m_view.glyph), TextTone::ink));
        m_kind->setText(m_view.kind.toUpper());
        m_title->setText(m_view.title);
        QStringList keys;
        // as_const keeps the loop from detaching the implicitly shared list, which a range-for
        // over a non-const QList may do.
        for (const SheetSection& section : std::as_const(m_view.sections))
            keys.append(section.key);
        // The factory makes a box for a key that has none; the loop after it fills old and new
        // boxes alike. Keys were appended in section order, so box i belongs to section i. The
        // handlers may capture this, as the boxes are children of the panel and do not outlive it.
        const QList<SheetSectionBox*> boxes = m_sections->set(keys, [this](const QString&) {
            return new SheetSectionBox({[this](const SheetAction& action) { act(action); },
                                        [this](const PrintJob& job) { tapJob(job); },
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

    // Handed out as a guarded pointer, so a flow that holds on to it past a suspension finds null
    // once the dialog is gone, not a dangling address.
    QPointer<QDialog> context() const { return m_dialog; }

    // Job and printer taps open their dialog directly, while the buttons go through the controller
    // in act(). All three run as tasks of m_tasks, so an exception from any of them reaches
    // reportInterfaceError.
    void tapJob(const PrintJob& job) { m_tasks.start(openJob(job)); }

    void openPrinter(const PrinterDevice& printer) { m_tasks.start(showPrinterSheet(context(), m_container, printer)); }

    void act(const SheetAction& action) { m_tasks.start(m_controller->act(action, m_view)); }

    // What the controller asks of the sheet. After a suspension none touches the sheet.
    void checkChanged() override { redraw(); }
    // Accepting also deletes the dialog, as showDetailsDialog sets WA_DeleteOnClose, and this
    // panel goes with it. Code that resumes later must not count on the sheet.
    void close() override { m_dialog->accept(); }
    // The port's arguments come by value. In a coroutine a reference parameter could dangle after
    // the first suspension, while a value lives in the frame until the task ends.
    QCoro::Task<void> findOnNetwork(PrinterDevice printer) override
    {
        co_await showFindPrinters(context(), m_container, printer);
    }
    QCoro::Task<void> testPrint(PrinterDevice printer) override
    {
        // Not a coroutine itself: it passes on the task of the free function, so no member is used
        // after the call. The qualification is needed because this method hides the free function
        // of the same name.
        return brelvo::testPrint(context(), m_container, std::move(printer));
    }
    QCoro::Task<void> editPrinter(PrinterDevice printer) override
    {
        co_await showPrinterDialog(context(), m_container, printer);
    }
    QCoro::Task<void> pickReceiptPrinter(Register till) override
    {
        return brelvo::pickReceiptPrinter(context(), m_container, std::move(till));
    }
    QCoro::Task<void> newJob(PrintJobKind kind) override
    {
        // Gives the kind alone, as there is no job yet; openJob passes the job as well and takes
        // the kind from it.
        co_await showPrintJobDialog(context(), m_container, {.kind = kind});
    }
    QCoro::Task<void> openJob(PrintJob job) override
    {
        co_await showPrintJobDialog(context(), m_container, {.kind = job.kind, .job = job});
    }
    QCoro::Task<void> choosePrinter(PrintJob job, std::optional<Register> till) override
    {
        return brelvo::choosePrinter(context(), m_container, std::move(job), std::move(till));
    }
    QCoro::Task<void> terminalSetup(Register till) override { return setUpTerminal(context(), m_container, till); }
    QCoro::Task<void> testRegister(Register till) override
    {
        return showRegisterTest(context(), m_container, std::move(till));
    }
    QCoro::Task<bool> removePrinter(PrinterDevice printer) override
    {
        return brelvo::removePrinter(context(), m_container, std::move(printer));
    }
    QCoro::Task<bool> confirm(QString title, QString text, QString keep, QString action) override
    {
        const std::optional<bool> yes = co_await showAlertDialog(context(), title, text, keep, action);
        // An empty optional does not equal true, so a dialog that ends without an answer counts as
        // a no, and the controller is told yes for an explicit yes alone.
        co_return yes == true;
    }
    QCoro::Task<void> disconnectTerminal(Register till) override
    {
        // As in setUpTerminal, the copy keeps the hook alive while it is awaited. Where no hook is
        // set, the task ends without doing anything.
        const RegisterActions actions = m_container.read(registerActionsProvider);
        if (actions.disconnectPaymentApi)
            co_await actions.disconnectPaymentApi(m_container, till.id);
    }
    QCoro::Task<bool> printerFound(QString address) override
    {
        // Taken before the suspension, so that what follows uses the container and not this panel,
        // which may be gone by then.
        ProviderContainer& container = m_container;
        try {
            // Invalidating first makes the await ask for a new result, where an earlier one for
            // the same address could otherwise be returned.
            container.invalidate(printerFoundProvider(address));
            co_return co_await settledValue(container, printerFoundProvider(address));
        } catch (...) {
            // A lookup that throws is reported as a printer not found, so the controller has two
            // outcomes to deal with and no exception.
            co_return false;
        }
    }
    QCoro::Task<void> recheckTerminal(Register till) override
    {
        return brelvo::recheckTerminal(m_container, std::move(till));
    }

    ProviderContainer& m_container;
    // A plain pointer is enough here: the panel sits in this dialog's layout and is destroyed with
    // it.
    QDialog* m_dialog;
    ViewOf m_viewOf;
    SetupSnapshot m_now;
    SetupSheetView m_view;
    QWidget* m_header = nullptr;
    IconView* m_glyph = nullptr;
    QLabel* m_kind = nullptr;
    QLabel* m_title = nullptr;
    std::optional<KeyedWidgets<SheetSectionBox>> m_sections;
    QFrame* m_rule = nullptr;
    std::optional<KeyedLooks<QPushButton, SheetAction>> m_remove;
    std::optional<SetupSheetController> m_controller;
    // Members are destroyed in reverse order, so the scope goes before the controller, the view
    // and the snapshot that its tasks work with. A member added below it would be destroyed while
    // tasks could still be using it.
    TaskScope m_tasks;  // last: goes first
};

QVBoxLayout* untitledFrame(QDialog* dialog)
{
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, QString(), kDetailsWidth);
    // The panel draws its own header with title and close button, so the title that comes with the
    // frame would be a second, empty one.
    frame.title->hide();
    return frame.content;
}

// The dialog whose panel follows the setup on every change.
class DetailsDialog : public QDialog {
public:
    // The callback dereferences m_panel, which is set in the body, so it must not run before the
    // constructor is done. That is why the body ends with a follow() of its own: it gives the
    // panel its first snapshot without waiting for a change.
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
    // The parent is the window around the context, not the context itself, so a card or row
    // rebuilt meanwhile does not take the dialog with it. A null context gives a dialog without a
    // parent. The content function is called inside this constructor, before the first suspension.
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
    // The view function keeps the printer's id and looks it up in each snapshot, so a rename made
    // while the sheet is open can show. The job and the register are the copies given at opening.
    co_await showDetailsDialog(
        context, container,
        [&container, id = printer.id, job, till](QDialog* dialog) -> DetailsPanel* {
            return new SetupSheetPanel(container, dialog,
                                       [&container, id, job, till](const SetupSnapshot& now, const SheetCheck& check) {
                                           // Null while there is no value to read; the view is
                                           // then built with an empty list instead of waiting. The
                                           // addresses are read again at each redraw, but the
                                           // empty listener above does not cause one.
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
    // Without a terminal there is nothing to put on a sheet, so its settings open at once and a
    // new check follows. The context is not used after the first await on this path.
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
                    // The register is looked up by id at each redraw. If it has left the setup,
                    // the terminal name is empty and terminalSheetView works from the id and the
                    // snapshot.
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
    // Registers with the same terminal key share a terminal, so a new check of one has to renew
    // the others. With A and B on one key and C on another, a recheck of A gives the list A, B. If
    // no site is loaded or A has no key, the list stays at A. Comparing ids keeps A from being
    // listed twice.
    QStringList ids{till.id};
    if (site && key)
        for (const Register& other : site->registers)
            if (other.id != till.id && terminalKeyNow(container, other.id) == key)
                ids.append(other.id);
    // All checks are invalidated before the first is awaited. In a single loop, B would keep its
    // old result for as long as the check of A takes.
    for (const QString& id : ids)
        container.invalidate(terminalCheckProvider(id));
    // Awaited one after another, so the task ends once each check has settled. The try is inside
    // the loop: a failed check of A must not keep B from being waited for.
    for (const QString& id : ids) {
        try {
            co_await settledValue(container, terminalCheckProvider(id));
        } catch (...) {
            // The status shows what the check reports.
        }
    }
}

}  // namespace brelvo
