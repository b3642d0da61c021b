/*
 * Searches this device's networks for printers and lets the user add one, give a found address to
 * a printer already set up, or type an address. search() writes its progress into members;
 * redrawNow() hands these with the current print setup to findPrintersView() and copies the answer
 * onto widgets built once, plus two lists of rows. m_run numbers the searches: raising it silences
 * an older one, both on a new search and on leaving. Whichever way the user finishes, the page
 * calls m_done, and showFindPrinters() turns that into its result.
 */
#include "features/print/ui/printers/find_printers_page.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/dialog_page.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/setup_section_header.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "features/print/model/register_test_report.h"
#include "features/print/services/printers/print_network_providers.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/services/setup/print_setup_repository.h"
#include "features/print/ui/printers/printer_dialogs.h"
#include "utils/error_handlers.h"
#include "utils/network_tools_provider.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace brelvo {

namespace {

// One row of the two lists: icon, bold title, subtitle, and its buttons at the right, or under
// the text when the row is narrower than 520.
class SearchRow : public QWidget {
public:
    // Icon and buttons come in without a parent and belong to the row once they are in its
    // layouts. A row is not updated afterwards; a changed one is built anew by buildRow().
    SearchRow(QWidget* icon, const QString& title, const QString& subtitle, TextTone subtitleTone,
              QList<QPushButton*> buttons)
    {
        auto* outer = new QHBoxLayout(this);
        outer->setContentsMargins(0, 6, 0, 6);
        outer->setSpacing(12);
        outer->addWidget(icon, 0, Qt::AlignTop);
        // A plain QBoxLayout, because resizeEvent() turns its direction while the row is in use.
        m_flow = new QBoxLayout(QBoxLayout::LeftToRight);
        m_flow->setSpacing(8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* titleLabel = new QLabel(title);
        titleLabel->setObjectName(QStringLiteral("search-row-title"));
        // A device names itself: its page title is text, never markup.
        titleLabel->setTextFormat(Qt::PlainText);
        titleLabel->setWordWrap(true);
        setTextRole(titleLabel, TextRole::bodyLarge, TextTone::ink, QFont::Bold);
        texts->addWidget(titleLabel);
        auto* subtitleLabel = new QLabel(subtitle);
        subtitleLabel->setObjectName(QStringLiteral("search-row-subtitle"));
        subtitleLabel->setTextFormat(Qt::PlainText);
        subtitleLabel->setWordWrap(true);
        setTextRole(subtitleLabel, TextRole::bodySmall, subtitleTone);
        texts->addWidget(subtitleLabel);
        m_flow->addLayout(texts, 1);
        m_buttons = new QHBoxLayout;
        m_buttons->setSpacing(8);
        for (QPushButton* button : buttons)
            m_buttons->addWidget(button);
        m_flow->addLayout(m_buttons);
        outer->addLayout(m_flow, 1);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // A row 519 wide puts its buttons under the text, one 520 wide keeps them beside it. The
        // direction is set only when it differs, which spares a new layout on every other resize.
        const auto direction = width() < 520 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        if (m_flow->direction() != direction)
            m_flow->setDirection(direction);
        // Outside the condition on purpose: a row that starts out wide already has the direction
        // it was built with, and would otherwise not get its buttons aligned right.
        m_buttons->setAlignment(direction == QBoxLayout::TopToBottom ? Qt::AlignLeft : Qt::AlignRight);
    }

private:
    QBoxLayout* m_flow = nullptr;
    QHBoxLayout* m_buttons = nullptr;
};

QWidget* rowIcon(PosIcon icon, TextTone tone)
{
    return new IconView(posIcon(icon, tone), 24);
}

}  // namespace

// Builds the page and starts the first search at once. `fixing` is the printer whose address is
// being looked for, empty when a new one is wanted; `done` is called with the chosen printer, or
// with nothing when the user goes back.
FindPrintersPage::FindPrintersPage(ProviderContainer& container, std::optional<PrinterDevice> fixing, Done done,
                                   QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_fixing(std::move(fixing)),
      m_done(std::move(done)),
      m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "FindPrintersPage"); })
{
    setObjectName(QStringLiteral("find-printers-page"));
    setProperty("fillsWindow", true);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("find-printers-back"));
    back->setIcon(posIcon(PosIcon::arrowBack, TextTone::barInk));
    back->setToolTip(QStringLiteral("Back"));
    back->setMinimumSize(48, 48);
    connect(back, &QToolButton::clicked, this, [this] {
        ++m_run;  // a search still running is no longer heard
        m_done(std::nullopt);
    });
    m_bar = new AppBarFrame(back, QStringLiteral("Find printers"), this);
    auto* again = new QPushButton(QStringLiteral("Search again"));
    again->setObjectName(QStringLiteral("find-printers-again"));
    again->setProperty("variant", "barText");
    again->setMinimumHeight(48);
    // May be pressed while a search is running. The new one takes a higher run number, and the old
    // one's later reports are ignored.
    connect(again, &QPushButton::clicked, this, [this] { m_tasks.start(search()); });
    m_bar->addTrailing(again);
    column->addWidget(m_bar);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget;
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(16, 16, 16, 16);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("find-printers-body"));
    body->setMaximumWidth(720);
    auto* sections = new QVBoxLayout(body);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(8);
    // Built before the watch and the search are started below, since both lead to redrawNow(),
    // which uses these widgets without asking whether they exist.
    setupSections(sections);
    centring->addWidget(body, 1, Qt::AlignTop | Qt::AlignHCenter);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
    m_consumer.watch(printSetupNowProvider, [this](const PrintSetup&) { scheduleRedraw(); });
    m_tasks.start(search());
}

// One whole search: clear the old results, read this device's addresses, work out the ranges, then
// scan them while two callbacks record devices and progress. Failures on the way are swallowed, so
// a search always has an end to show unless it was overtaken or the page is gone.
QCoro::Task<void> FindPrintersPage::search()
{
    const CancellationToken alive = m_tasks.token();
    // If run 3 is still scanning when the user searches again, m_run becomes 4. The callbacks of
    // run 3 then compare 3 with 4 and do nothing.
    const int run = ++m_run;
    // Cleared before the first await, so the page shows an empty, running search straight away and
    // no leftovers of the last one.
    m_found.clear();
    m_checked = 0;
    m_toCheck = 0;
    m_searching = true;
    scheduleRedraw();
    QStringList own;
    try {
        QCoro::Task<QStringList> reading = settledValue(m_container, deviceAddressesProvider);
        own = co_await std::move(reading);
    } catch (...) {
        // Without its own addresses the search still goes on; the networks are read separately
        // below.
        own.clear();
    }
    // Beside the page being closed, a newer search may have started during the await. Going on
    // would overwrite the addresses and ranges that one is using.
    if (alive.isCancelled() || run != m_run)
        co_return;
    m_ownAddresses = own;
    // This device's networks with their prefixes: the search stays on them.
    QStringList networks;
    try {
        networks = m_container.read(networkToolsProvider).searchNetworks();
    } catch (...) {
        // When the networks cannot be read, the plain addresses from above stand in for them. If
        // those failed too, the list is empty.
        networks = own;
    }
    m_ranges = NetworkTools::rangesToSearch(networks, setUpHosts(m_container.read(printSetupNowProvider)));
    // A first total, so the progress has a maximum before the scan reports. The scan's own total
    // replaces it with each report.
    m_toCheck = static_cast<int>(NetworkTools::hostsIn(m_ranges).size());
    scheduleRedraw();
    // The page's own run number, read through its scope's token, filters the old search's reports.
    const auto heard = [this, alive, run] { return !alive.isCancelled() && run == m_run; };
    try {
        QCoro::Task<QList<FoundDevice>> scanning = m_container.read(printerSearchProvider)(
            m_ranges,
            [this, heard](const FoundDevice& device) {
                // heard() asks the token before it reads m_run, so a report that comes after the
                // page is gone does not touch its members.
                if (!heard())
                    return;
                // Keyed by address: a device reported twice keeps one row, with the later report
                // in it.
                m_found.insert(device.address, device);
                scheduleRedraw();
            },
            [this, heard](int done, int total) {
                if (!heard())
                    return;
                m_checked = done;
                m_toCheck = total;
                scheduleRedraw();
            });
        co_await std::move(scanning);
    } catch (...) {
        // What was found stays; the search simply ends.
    }
    // An overtaken search must not clear m_searching, which by now belongs to the newer one; the
    // page would say the search had ended while it was still going on.
    if (!heard())
        co_return;
    m_searching = false;
    scheduleRedraw();
}

// Turns the page to fixing this printer without a new search. The devices found so far stay and
// are offered for it, since the view and the pick buttons both read m_fixing.
void FindPrintersPage::findIt(const PrinterDevice& printer)
{
    m_fixing = printer;
    redrawNow();
}

// Sets up a found device as a new printer: asks for a name, saves, then finishes the page. The
// device is taken by value because m_found can be cleared by a new search while the name dialog is
// open.
QCoro::Task<void> FindPrintersPage::add(FoundDevice device)
{
    const CancellationToken alive = m_tasks.token();
    QCoro::Task<std::optional<QString>> asking = askPrinterName(this);
    const std::optional<QString> name = co_await std::move(asking);
    // With the name dialog cancelled the page stays as it was, and a running search carries on.
    if (alive.isCancelled() || !name)
        co_return;
    // The raw port, whatever answered: the other printer ports speak other protocols.
    const PrinterDevice printer = PrinterDevice::create(*name, device.address + QStringLiteral(":9100"));
    // Saved before the page finishes. If saving throws, the lines below are skipped, the task
    // scope reports the error and the page stays open for another try.
    QCoro::Task<void> saving = m_container.read(printSetupRepositoryProvider).savePrinter(printer, true);
    co_await std::move(saving);
    if (alive.isCancelled())
        co_return;
    // Silences a search still running before the page is told to close.
    ++m_run;
    m_done(printer);
}

// Gives the printer being fixed the address of a found device. It starts from a copy of the whole
// printer and replaces only the address, so everything else about it stays.
QCoro::Task<void> FindPrintersPage::use(FoundDevice device)
{
    const CancellationToken alive = m_tasks.token();
    if (!m_fixing)
        co_return;
    // Copied before the await, because a press on "Find it" can change m_fixing while the save is
    // running.
    PrinterDevice printer = *m_fixing;
    // The port is the printer's own, not the fixed one add() uses: a printer set up on port 9101
    // stays on 9101 at its new host.
    printer.address = device.address + QLatin1Char(':') + QString::number(m_fixing->port());
    QCoro::Task<void> saving = m_container.read(printSetupRepositoryProvider).savePrinter(printer, false);
    co_await std::move(saving);
    if (alive.isCancelled())
        co_return;
    ++m_run;
    m_done(printer);
}

// The way out when the search does not find the printer. The dialog gets m_fixing, which is empty
// for a new printer. Nothing is saved in this method; what the dialog returns goes straight to
// m_done.
QCoro::Task<void> FindPrintersPage::typeIt()
{
    const CancellationToken alive = m_tasks.token();
    QCoro::Task<std::optional<PrinterDevice>> asking = showPrinterDialog(this, m_container, m_fixing);
    const std::optional<PrinterDevice> printer = co_await std::move(asking);
    if (alive.isCancelled() || !printer)
        co_return;
    ++m_run;
    m_done(printer);
}

void FindPrintersPage::scheduleRedraw()
{
    // Devices and progress arrive in bursts: one redraw for each turn of the event loop.
    if (m_redrawDue)
        return;
    m_redrawDue = true;
    // The page is the timer's context, so a redraw still waiting is dropped when the page is
    // destroyed.
    QTimer::singleShot(0, this, [this] {
        // Asked again because findIt() calls redrawNow() directly. That clears the flag, and the
        // timer then has nothing left to do.
        if (m_redrawDue)
            redrawNow();
    });
}

namespace {

// Gives each list a layout of its own, so its rows can come and go without shifting the headers
// and notes around it. The spacing is copied from the outer layout to keep the gaps alike.
QVBoxLayout* rowsLayout(QVBoxLayout* sections)
{
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(sections->spacing());
    sections->addLayout(rows);
    return rows;
}

QLabel* pageText(const QString& text, const QString& key, TextTone tone)
{
    auto* label = new QLabel(text);
    label->setObjectName(key);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextRole(label, TextRole::bodyMedium, tone);
    return label;
}

}  // namespace

// Makes every section once, in the order it appears on the page. Texts that change start empty;
// redrawNow() fills them and decides what is visible, and only the rows are made later.
void FindPrintersPage::setupSections(QVBoxLayout* sections)
{
    m_explanation = pageText(QString(), QStringLiteral("find-printers-explanation"), TextTone::ink);
    sections->addWidget(m_explanation);
    setupSearchPanel(sections);
    m_answers = pageText(QString(), QString(), TextTone::statusPass);
    sections->addWidget(m_answers);

    m_setUpHeader = new SetupSectionHeader(QStringLiteral("SET UP IN BRELVO"));
    sections->addWidget(m_setUpHeader);
    m_noneSetUp = noteLabel(QStringLiteral("None yet."));
    sections->addWidget(m_noneSetUp);
    m_setUpRows = std::make_unique<KeyedLooks<QWidget, SearchRowLook>>(rowsLayout(sections));

    sections->addWidget(new SetupSectionHeader(QStringLiteral("FOUND ON THE NETWORK, NOT SET UP")));
    m_stillLooking = new QWidget;
    auto* looking = new QHBoxLayout(m_stillLooking);
    looking->setContentsMargins(0, 0, 0, 0);
    looking->addWidget(new ProgressSpinner(16, m_container.read(clockProvider)));
    looking->addWidget(noteLabel(QStringLiteral("Still looking. Printers show here as they answer.")), 1);
    sections->addWidget(m_stillLooking);
    m_noneFound = noteLabel(
        QStringLiteral("None. Check the printer is switched on and plugged into the same network as this device."));
    sections->addWidget(m_noneFound);
    m_foundRows = std::make_unique<KeyedLooks<QWidget, SearchRowLook>>(rowsLayout(sections));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 16, 0, 0);
    auto* notHere = new QLabel(QStringLiteral("Not here?"));
    setTextRole(notHere, TextRole::bodyMedium, TextTone::ink);
    footer->addWidget(notHere);
    auto* typeButton = setupDialogButton(QStringLiteral("Type its address"), QStringLiteral("find-printers-type"),
                                         SetupButtonLook::outlined);
    typeButton->setIcon(posIcon(PosIcon::textFields, TextTone::accent));
    connect(typeButton, &QPushButton::clicked, this, [this] { m_tasks.start(typeIt()); });
    footer->addWidget(typeButton);
    footer->addStretch(1);
    sections->addLayout(footer);
    sections->addStretch(1);
}

// The line once the search ended, or the card while it runs; each shown in its turn.
void FindPrintersPage::setupSearchPanel(QVBoxLayout* sections)
{
    m_searched = new QFrame;
    m_searched->setObjectName(QStringLiteral("find-printers-panel"));
    auto* line = new QHBoxLayout(m_searched);
    line->setContentsMargins(0, 4, 0, 4);
    // Two marks share the place before the summary; redrawNow() shows one of them, depending on
    // whether any network was found.
    m_offlineMark = rowIcon(PosIcon::cloudOff, TextTone::danger);
    line->addWidget(m_offlineMark);
    m_searchedMark = rowIcon(PosIcon::check, TextTone::muted);
    line->addWidget(m_searchedMark);
    m_summary = pageText(QString(), QStringLiteral("find-printers-summary"), TextTone::ink);
    line->addWidget(m_summary, 1);
    sections->addWidget(m_searched);

    m_searchCard = new QFrame;
    // The same object name as the line above. Only one of the two panels is visible at a time, so
    // the name stands for whichever is showing.
    m_searchCard->setObjectName(QStringLiteral("find-printers-panel"));
    m_searchCard->setProperty("card", true);
    auto* box = new QHBoxLayout(m_searchCard);
    box->setContentsMargins(16, 16, 16, 16);
    box->setSpacing(16);
    box->addWidget(new ProgressSpinner(28, m_container.read(clockProvider)), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* heading = new QLabel(QStringLiteral("Searching this network for printers"));
    setTextRole(heading, TextRole::bodyLarge, TextTone::ink, QFont::Bold);
    texts->addWidget(heading);
    m_network = noteLabel(QString(), TextTone::ink);
    texts->addWidget(m_network);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("find-printers-progress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    texts->addWidget(m_progress);
    m_counts = noteLabel(QString());
    m_counts->setObjectName(QStringLiteral("find-printers-counts"));
    texts->addWidget(m_counts);
    box->addLayout(texts, 1);
    sections->addWidget(m_searchCard);
}

// Makes the widget for one look, in either list. Its buttons keep only the id and look up the
// device or printer when pressed, because the search and the print setup can both change after the
// row is made.
QWidget* FindPrintersPage::buildRow(const SearchRowLook& look)
{
    using Mark = SearchRowLook::Mark;
    QWidget* icon = nullptr;
    switch (look.mark) {
    case Mark::noAddress: icon = rowIcon(PosIcon::block, TextTone::muted); break;
    case Mark::found: icon = rowIcon(PosIcon::checkCircle, TextTone::statusPass); break;
    case Mark::looking: icon = new ProgressSpinner(24, m_container.read(clockProvider)); break;
    case Mark::missing: icon = rowIcon(PosIcon::cancel, TextTone::danger); break;
    case Mark::printer: icon = rowIcon(PosIcon::print, TextTone::muted); break;
    }
    // An empty `pick` marks a row of the printers already set up, whose id is a printer's.
    // Otherwise it is the wording of the filled button, and the id is the address under which
    // m_found holds the device.
    const bool setUp = look.pick.isEmpty();
    const QString id = look.id;
    QList<QPushButton*> buttons;
    if (look.test) {
        auto* test = setupDialogButton(QStringLiteral("Test"),
                                       (setUp ? QStringLiteral("set-up-test-") : QStringLiteral("found-test-")) + id,
                                       SetupButtonLook::outlined);
        // A found device is tested by its address, since no printer exists for it yet. One that is
        // set up is read from the current setup; if it has been removed since, the press does
        // nothing.
        connect(test, &QPushButton::clicked, this, [this, setUp, id] {
            if (!setUp) {
                const FoundDevice device = m_found.value(id);
                m_tasks.start(testFoundPrinter(this, m_container, id, device.name()));
            } else if (const std::optional<PrinterDevice> printer =
                           m_container.read(printSetupNowProvider).printer(id)) {
                m_tasks.start(testPrint(this, m_container, *printer));
            }
        });
        buttons << test;
    }
    if (look.findIt) {
        auto* find = setupDialogButton(QStringLiteral("Find it"), QStringLiteral("set-up-find-") + id,
                                       SetupButtonLook::outlined);
        connect(find, &QPushButton::clicked, this, [this, id] {
            if (const std::optional<PrinterDevice> printer = m_container.read(printSetupNowProvider).printer(id))
                findIt(*printer);
        });
        buttons << find;
    }
    if (!setUp) {
        auto* pick = setupDialogButton(look.pick, QStringLiteral("found-add-") + id, SetupButtonLook::filled);
        connect(pick, &QPushButton::clicked, this, [this, id] {
            const FoundDevice device = m_found.value(id);
            // Decided when pressed, not when the row is built: "Find it" can turn the page to
            // fixing in between. The same button then gives the address to that printer, where
            // before it would have added a new one.
            if (m_fixing)
                m_tasks.start(use(device));
            else
                m_tasks.start(add(device));
        });
        buttons << pick;
    }
    auto* row = new SearchRow(icon, look.title, look.subtitle, look.warn ? TextTone::danger : TextTone::muted, buttons);
    // The look's key, which the lists also use to tell their rows apart.
    row->setObjectName(look.key);
    return row;
}

// Brings the whole page in line with the members and the print setup. What to show is decided in
// findPrintersView(); this method only carries the answer over, so a new rule about texts or lists
// belongs there.
void FindPrintersPage::redrawNow()
{
    // Cleared first, so that a timer still waiting skips its turn and any later change can ask for
    // a new redraw.
    m_redrawDue = false;
    const FindPrintersView view = findPrintersView({.fixing = m_fixing,
                                                    .found = m_found,
                                                    .ownAddresses = m_ownAddresses,
                                                    .ranges = m_ranges,
                                                    .checked = m_checked,
                                                    .toCheck = m_toCheck,
                                                    .searching = m_searching},
                                                   m_container.read(printSetupNowProvider));
    m_bar->setTitle(view.title);
    // Without a value the label is emptied and hidden as well, so it leaves no gap in the column.
    m_explanation->setText(view.explanation.value_or(QString()));
    m_explanation->setVisible(view.explanation.has_value());

    m_searched->setVisible(!view.searching);
    m_offlineMark->setVisible(view.networks.isEmpty());
    m_searchedMark->setVisible(!view.networks.isEmpty());
    m_summary->setText(view.summary);
    m_searchCard->setVisible(view.searching);
    // While a search runs with no network known yet, the card says it is finding one and does not
    // show an empty name.
    m_network->setText(view.networks.isEmpty() ? QStringLiteral("Finding which network this device is on...")
                                               : QStringLiteral("Network ") + view.networks);
    // A maximum of 0 gives the range 0 to 0, which QProgressBar draws as a busy bar; the value is
    // then left alone. With a maximum of 200 and a value of 50 the bar is a quarter full.
    m_progress->setRange(0, view.progressMaximum);
    if (view.progressMaximum > 0)
        m_progress->setValue(view.progressValue);
    m_counts->setText(view.counts);
    m_answers->setText(view.answers.value_or(QString()));
    m_answers->setVisible(view.answers.has_value());

    m_setUpHeader->setVisible(view.listsSetUp);
    // The note needs both: the list is wanted at all, and it is empty. When the view does not list
    // the set-up printers, header and note are hidden together.
    m_noneSetUp->setVisible(view.listsSetUp && view.setUp.isEmpty());
    const auto build = [this](const SearchRowLook& look) { return buildRow(look); };
    m_setUpRows->set(view.setUp, &SearchRowLook::key, build);
    // With the list empty exactly one of the two notes shows, by whether the search is still
    // running. The first device found hides both.
    m_stillLooking->setVisible(view.notSetUp.isEmpty() && view.searching);
    m_noneFound->setVisible(view.notSetUp.isEmpty() && !view.searching);
    m_foundRows->set(view.notSetUp, &SearchRowLook::key, build);
}

// The name dialog -------------------------------------------------------------------------------

PrinterNameDialog::PrinterNameDialog(QWidget* parent) : QDialog(parent ? parent->window() : nullptr)
{
    setObjectName(QStringLiteral("printer-name-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(this, QStringLiteral("Name this printer"), 360);
    frame.content->addWidget(setupFieldLabel(QStringLiteral("Name")));
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("printer-name-field"));
    m_field->setPlaceholderText(QStringLiteral("Where it is: Coffee bar, Kitchen"));
    // Enter in the field does the same as the Add button, including the check for an empty name.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { tryAdd(); });
    frame.content->addWidget(m_field);
    auto* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("printer-name-cancel"), SetupButtonLook::text);
    connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    frame.actions->addWidget(cancel);
    m_add = setupDialogButton(QStringLiteral("Add"), QStringLiteral("printer-name-add"), SetupButtonLook::filled);
    connect(m_add, &QPushButton::clicked, this, [this] { tryAdd(); });
    frame.actions->addWidget(m_add);
    // Deferred to the next turn of the event loop, when the dialog has had the chance to be shown.
    // The field is both the timer's context and guarded, so closing the dialog before then is
    // harmless.
    QTimer::singleShot(0, m_field, [field = QPointer<QLineEdit>(m_field)] {
        if (field)
            field->setFocus();
    });
}

// Accepts the trimmed name: " Kitchen " becomes "Kitchen". With nothing but spaces the dialog
// stays open and nothing happens. This is the only place that sets m_name, so a cancelled dialog
// has none to give.
void PrinterNameDialog::tryAdd()
{
    const QString name = m_field->text().trimmed();
    if (name.isEmpty())
        return;
    // Set before done(), which ends the wait in askPrinterName() that goes on to read it.
    m_name = name;
    done(Accepted);
}

QCoro::Task<std::optional<QString>> askPrinterName(QWidget* context)
{
    // Guarded because the dialog is a child of the window it covers and may be destroyed with it
    // during the await. The answer is then empty, just as after Cancel.
    QPointer<PrinterNameDialog> dialog = new PrinterNameDialog(context);
    co_await awaitDialog(dialog);
    std::optional<QString> name = dialog ? dialog->name() : std::nullopt;
    if (dialog)
        dialog->deleteLater();
    co_return name;
}

// Runs the page in a dialog and returns the printer it ended with. The result is empty when there
// is no context, when the user goes back, or when the dialog closes in some other way.
QCoro::Task<std::optional<PrinterDevice>> showFindPrinters(QWidget* context, ProviderContainer& container,
                                                           std::optional<PrinterDevice> fixing)
{
    QPointer<QWidget> over = context ? context->window() : nullptr;
    if (!over)
        co_return std::nullopt;
    // Filled only after createRoute() has made the dialog, since the page's finishing action has
    // to be written before the dialog exists. It reads as null once the dialog is destroyed, and
    // accept() is then skipped.
    auto closing = std::make_shared<QPointer<QDialog>>();
    // Shared between the page's callback, which fills it before it accepts the dialog, and this
    // coroutine, which reads it after the wait. It therefore does not matter whether the page
    // still exists by then.
    auto result = std::make_shared<std::optional<PrinterDevice>>();
    const DialogPage page(QStringLiteral("findPrinters"), [&container, fixing, closing, result]() -> QWidget* {
        return new FindPrintersPage(container, fixing, [closing, result](std::optional<PrinterDevice> printer) {
            *result = std::move(printer);
            if (*closing)
                (*closing)->accept();
        });
    });
    QDialog* dialog = page.createRoute(over);
    *closing = dialog;
    co_await awaitDialog(dialog);
    co_return std::optional<PrinterDevice>(*result);
}

}  // namespace brelvo
