/*
 * Shows a shop's print setup as one of three pages: a spinner, an invitation to switch, or the
 * setup itself as a map, register cards or printers. Changes in the setup, in the moved flag or in
 * the chosen view end in redraw, which takes a fresh snapshot into m_now, asks
 * registersPrintersView what to show and fills only the view in front. The toolbar, the
 * suggestions and the full screen map read that same m_now, so it has to be set before they are
 * refreshed. Buttons and menu items start their dialogs as tasks on m_tasks, and SuggestionsPanel
 * runs its fixes on a scope of its own.
 */
#include "features/print/ui/setup/registers_printers_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/setup_dialog_frame.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/print/model/register_checks.h"
#include "features/print/services/printers/printers_controller.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/services/setup/registers_printers_view.h"
#include "features/print/ui/printers/find_printers_page.h"
#include "features/print/ui/printers/printer_dialogs.h"
#include "features/print/ui/printers/printer_pool.h"
#include "features/print/ui/registers/register_actions_hooks.h"
#include "features/print/ui/registers/register_cards.h"
#include "features/print/ui/registers/register_test_dialog.h"
#include "features/print/ui/setup/print_job_dialog.h"
#include "features/print/ui/setup/print_map.h"
#include "features/print/ui/setup/setup_card_keys.h"
#include "features/print/ui/setup/setup_sheets.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace brelvo {

namespace {

// In pixels. Below this width the toolbar drops the segment icons, tightens its spacing and
// shortens "Test everything" to "Test".
constexpr int kNarrowToolbar = 600;
// The pages of the screen, in the order they are added.
constexpr int kLoadingPage = 0;
constexpr int kInvitationPage = 1;
constexpr int kSetupPage = 2;
constexpr int kColumnWidth = 720;

QLabel* screenText(const QString& text, TextRole role, TextTone tone = TextTone::inherit)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextRole(label, role, tone);
    return label;
}

// Wraps the content in a centred column and a borderless scroll area, which takes ownership of it.
// The content may come with another parent, as the card lists do; it moves under the new one.
QScrollArea* scrolling(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("setup-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ResponsiveCenter(content, kColumnWidth));
    return scroll;
}

// What "Fix" opens for the suggestion, or none.
std::function<QCoro::Task<void>(QWidget*, ProviderContainer&)> fixOf(const SetupSuggestion& suggestion)
{
    // Each action copies the register, job or printer it needs, because it runs on a later click,
    // when the suggestion passed in here may be gone. A jobDialog suggestion must carry a job and
    // a printerDialog one a printer, as both are dereferenced here without a check.
    switch (suggestion.fix) {
    case SetupSuggestion::Fix::none: return {};
    case SetupSuggestion::Fix::receiptPrinter:
        return [till = suggestion.till](QWidget* context, ProviderContainer& container) {
            return pickReceiptPrinter(context, container, till);
        };
    case SetupSuggestion::Fix::jobDialog:
        return [job = *suggestion.job](QWidget* context, ProviderContainer& container) -> QCoro::Task<void> {
            co_await showPrintJobDialog(context, container, {.kind = job.kind, .job = job});
        };
    case SetupSuggestion::Fix::printerDialog:
        return [printer = *suggestion.printer](QWidget* context, ProviderContainer& container) -> QCoro::Task<void> {
            co_await showPrinterDialog(context, container, printer);
        };
    }
    return {};
}

// One suggestion's line, keyed by its words.
struct SuggestionLine {
    QString key;
    SetupSuggestion suggestion;
    bool operator==(const SuggestionLine&) const = default;
};

// The suggestions of the registers in use, each with its Fix, kept while they read the same.
class SuggestionsPanel : public DetailsPanel {
public:
    SuggestionsPanel(ProviderContainer& container, QDialog* dialog)
        : m_container(container),
          m_dialog(dialog),
          m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "Suggestions"); })
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto* head = new QHBoxLayout;
        head->addWidget(screenText(QStringLiteral("Suggestions"), TextRole::titleLarge, TextTone::ink), 1);
        auto* close = new QPushButton;
        close->setFlat(true);
        close->setIcon(posIcon(PosIcon::close, TextTone::muted));
        close->setToolTip(QStringLiteral("Close"));
        connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
        head->addWidget(close);
        column->addLayout(head);
        m_none = screenText(QStringLiteral("Nothing to fix."), TextRole::bodyMedium);
        column->addWidget(m_none);
        auto* lines = new QVBoxLayout;
        lines->setContentsMargins(0, 0, 0, 0);
        column->addLayout(lines);
        // Made here and not in the initialiser list because it needs the layout that has just been
        // added.
        m_lines.emplace(lines);
    }

    // Rebuilds the list from the given snapshot. It passes true where the screen passes m_moved,
    // since only the snapshot reaches the panel.
    void follow(const SetupSnapshot& now) override
    {
        const QList<SetupSuggestion> suggestions = registersPrintersView(now, true).suggestions;
        QStringList texts;
        for (const SetupSuggestion& suggestion : suggestions)
            texts.append(suggestion.text);
        // Keys and suggestions are matched by position, so distinctKeys has to return one key for
        // each text, in the same order.
        const QStringList keys = distinctKeys(texts);
        QList<SuggestionLine> lines;
        for (qsizetype i = 0; i < suggestions.size(); ++i)
            lines.append({keys[i], suggestions[i]});
        m_none->setVisible(lines.isEmpty());
        m_lines->set(lines, &SuggestionLine::key,
                     [this](const SuggestionLine& line) { return lineOf(line.suggestion); });
    }

private:
    QWidget* lineOf(const SetupSuggestion& suggestion)
    {
        auto* holder = new QWidget;
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(screenText(suggestion.text, TextRole::bodyMedium), 1);
        auto* fix = setupDialogButton(QStringLiteral("Fix"), QStringLiteral("suggestion-fix"), SetupButtonLook::text);
        // A suggestion without a fix gives an empty function. The button is then disabled, which
        // matters because calling an empty std::function throws.
        const auto action = fixOf(suggestion);
        fix->setEnabled(bool(action));
        // The click holds its own copy of the action, so it does not depend on the suggestion this
        // line was built from. The fix opens over the suggestions dialog, not over the screen
        // behind it.
        connect(fix, &QPushButton::clicked, this,
                [this, action] { m_tasks.start(action(QPointer<QDialog>(m_dialog), m_container)); });
        line->addWidget(fix);
        return holder;
    }

    ProviderContainer& m_container;
    QDialog* m_dialog;
    QLabel* m_none = nullptr;
    std::optional<KeyedLooks<QWidget, SuggestionLine>> m_lines;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace

// Builds every page and the add button before it starts the watch on the moved flag, because that
// watch calls redraw, which uses m_add, m_pages and the toolbar. `leading` may be empty; the bar
// then gets no leading widget.
RegistersPrintersScreen::RegistersPrintersScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                                 QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_watch(container, this, [this] { redraw(); }),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "RegistersPrintersScreen"); })
{
    setObjectName(QStringLiteral("registers-printers-screen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Registers and printers"), this);
    column->addWidget(m_bar);
    m_pages = new QStackedWidget;
    column->addWidget(m_pages, 1);
    // These three calls must stay in this order: the stack numbers its pages as they are added,
    // and redraw picks them by kLoadingPage, kInvitationPage and kSetupPage.
    setupLoading();
    m_pages->addWidget(buildInvitation());
    setupSetupPage();
    setupAddButton();
    // The screen hands itself over as the SetupAddPort, so the adding steps can call back into it
    // for lists, dialogs and reveals. add() dereferences m_adding, so this must be in place before
    // a menu item can be chosen.
    m_adding.emplace(static_cast<SetupAddPort&>(*this), m_tasks.token());

    // Keeps the older printers page's controller alive while this page is open.
    m_consumer.watch(printersControllerProvider, [](const auto&) {});
    m_consumer.watch(printSetupMovedProvider, [this](const auto& moved) {
        const bool* value = moved.valueOrNull();
        // Keeps "not known yet" apart from "not moved": with no value to read, m_moved is empty
        // and not false, and registersPrintersView gets to tell the two apart.
        m_moved = value ? std::optional<bool>(*value) : std::nullopt;
        redraw();
    });
}

void RegistersPrintersScreen::setupLoading()
{
    auto* loading = new QWidget;
    auto* centre = new QVBoxLayout(loading);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(new ProgressSpinner(36, m_container.read(clockProvider)), 1, Qt::AlignCenter);
    m_pages->addWidget(loading);
}

// The toolbar over the map, the register cards and the printers, each view a page of its own.
void RegistersPrintersScreen::setupSetupPage()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolbar());
    // The views are numbered 0 map, 1 registers and 2 printers, and redraw selects them by those
    // numbers. The map's page starts out as an empty holder; redraw puts the map in when that view
    // is first shown.
    m_views = new QStackedWidget;
    auto* mapPage = new QWidget;
    m_mapHolder = new QVBoxLayout(mapPage);
    m_mapHolder->setContentsMargins(0, 0, 0, 0);
    m_views->addWidget(mapPage);
    // The lists stay and keep their cards in place, so a change keeps the scroll and focus.
    m_registerCards = new RegisterCards(m_container, m_tasks, this);
    m_registersList = scrolling(m_registerCards);
    m_views->addWidget(m_registersList);
    m_printerPool = new PrinterPool(m_container, m_tasks, this);
    m_printersList = scrolling(m_printerPool);
    m_views->addWidget(m_printersList);
    column->addWidget(m_views, 1);
    m_pages->addWidget(page);
}

void RegistersPrintersScreen::setupAddButton()
{
    // A child of the screen itself and in no layout, so that it can float over the pages.
    // placeAddButton has to move it after each change of size.
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("setup-add"));
    m_add->setToolTip(QStringLiteral("Add"));
    m_add->setAccessibleName(QStringLiteral("Add"));
    m_add->setIcon(posIcon(PosIcon::add, TextTone::inherit));
    m_add->setIconSize(QSize(28, 28));
    m_add->setFixedSize(56, 56);
    m_add->setProperty("fab", true);
    auto* menu = new QMenu(m_add);
    menu->setObjectName(QStringLiteral("setup-add-menu"));
    const auto item = [&](const QString& text, PosIcon icon, Add kind) {
        QAction* action = menu->addAction(posIcon(icon, TextTone::ink), text);
        connect(action, &QAction::triggered, this, [this, kind] { m_tasks.start(add(kind)); });
    };
    item(QStringLiteral("Register"), PosIcon::pointOfSale, Add::registerTill);
    item(QStringLiteral("Printer"), PosIcon::print, Add::printer);
    item(QStringLiteral("Docket"), PosIcon::restaurantMenu, Add::docket);
    item(QStringLiteral("Receipts"), PosIcon::receipt, Add::receipts);
    // A second click closes the menu if it is still open. popup returns at once, unlike exec, and
    // takes global coordinates, hence the mapping of the button's lower left corner.
    connect(m_add, &QToolButton::clicked, this, [this, menu] {
        if (menu->isVisible())
            menu->hide();
        else
            menu->popup(m_add->mapToGlobal(QPoint(0, m_add->height())));
    });
    // Stays hidden until redraw finds that the setup allows adding.
    m_add->hide();
}

RegistersPrintersScreen::~RegistersPrintersScreen() = default;

// Worked out from the last snapshot that redraw took, not from a new one.
QStringList RegistersPrintersScreen::suggestions() const
{
    return registersPrintersView(m_now, m_moved).suggestionTexts();
}

// Choosing the view that is already shown does nothing, so its scroll position is kept. m_view has
// to change before list() is asked, because list() answers for the current view; for the map it
// gives none and there is nothing to scroll.
void RegistersPrintersScreen::showView(View view)
{
    if (m_view == view)
        return;
    m_view = view;
    // Another view starts at its top.
    if (QScrollArea* shown = list())
        shown->verticalScrollBar()->setValue(0);
    redraw();
}

void RegistersPrintersScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool narrow = width() < kNarrowToolbar;
    // The toolbar is refreshed only when the width crosses the limit: going from 620 to 590 does
    // it, going on from 590 to 500 does not. The add button moves on every resize.
    if (narrow != m_narrow) {
        m_narrow = narrow;
        updateToolbar();
    }
    placeAddButton();
}

void RegistersPrintersScreen::placeAddButton()
{
    // Keeps a 24 pixel margin to the right and bottom edges. On a screen of 1000 by 700 the 56
    // pixel button lands at 920, 620.
    m_add->move(width() - m_add->width() - 24, height() - m_add->height() - 24);
    // The pages lie under the same corner as siblings of the button, so it is brought to the front
    // to stay visible and clickable.
    m_add->raise();
}

// The scroll area in front, or null while the map is shown or the setup page is not up, so callers
// must check it.
QScrollArea* RegistersPrintersScreen::list() const
{
    if (m_pages->currentIndex() != kSetupPage || m_view == View::map)
        return nullptr;
    return m_view == View::registers ? m_registersList : m_printersList;
}

// Safe to call at any time after construction and as often as needed, since it derives all it
// shows from the current snapshot, m_moved and m_view.
void RegistersPrintersScreen::redraw()
{
    m_now = m_watch.snapshot();
    const RegistersPrintersView view = registersPrintersView(m_now, m_moved);
    // Set before the switch, because the loading and invitation pages return early and the button
    // would otherwise keep its state from the page before.
    m_add->setVisible(view.addShown);
    switch (view.page) {
    case RegistersPrintersView::Page::loading: m_pages->setCurrentIndex(kLoadingPage); return;
    case RegistersPrintersView::Page::invitation: m_pages->setCurrentIndex(kInvitationPage); return;
    case RegistersPrintersView::Page::setup: m_pages->setCurrentIndex(kSetupPage); break;
    }
    updateToolbar();
    switch (m_view) {
    case View::map:
        // The map follows the setup by itself.
        if (!m_map) {
            // Made once and then kept, so the zoom, position and lit register live on while
            // another view is in front. The holder's layout gives it its parent.
            m_map = new PrintMap(m_container, [this] { m_tasks.start(showFullScreenMap()); });
            m_mapHolder->addWidget(m_map);
        }
        m_views->setCurrentIndex(0);
        break;
    case View::registers:
        // Only the list in front is given new looks. A hidden one may lag behind, and catches up
        // when showView switches to it and redraws.
        m_registerCards->setLooks(
            registerCardLooks(m_now, [this](const Register& till) { return terminalName(m_container, till); }));
        m_views->setCurrentIndex(1);
        break;
    case View::printers:
        m_printerPool->setLooks(printerPoolLooks(m_now));
        m_views->setCurrentIndex(2);
        break;
    }
    placeAddButton();
}

QWidget* RegistersPrintersScreen::buildToolbar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("setup-toolbar"));
    m_toolbarRow = new QHBoxLayout(bar);
    m_toolbarRow->setContentsMargins(12, 8, 12, 8);
    // A button group is exclusive by default, so one segment at most is checked.
    auto* group = new QButtonGroup(bar);
    const auto segment = [&](const QString& text, PosIcon icon, View view) {
        auto* button = new QPushButton(text);
        button->setObjectName(QStringLiteral("segment-") + text.toLower());
        button->setCheckable(true);
        button->setProperty("segment", true);
        group->addButton(button);
        // Listens to clicked and not toggled: setChecked in updateToolbar emits no clicked, so
        // refreshing the toolbar cannot call showView again.
        connect(button, &QPushButton::clicked, this, [this, view] { showView(view); });
        m_toolbarRow->addWidget(button);
        m_segments.append({button, icon, view});
    };
    segment(QStringLiteral("Map"), PosIcon::architecture, View::map);
    segment(QStringLiteral("Registers"), PosIcon::pointOfSale, View::registers);
    segment(QStringLiteral("Printers"), PosIcon::print, View::printers);
    m_toolbarRow->addStretch(1);
    // Starts with no tooltip and no badge; updateToolbar fills in both from the current
    // suggestions.
    m_suggestions = new MapButton([this] { m_tasks.start(showSuggestions()); }, int(PosIcon::lightbulb), QString());
    m_suggestions->setObjectName(QStringLiteral("suggestions-action"));
    m_toolbarRow->addWidget(m_suggestions);
    m_testEverything =
        setupDialogButton(QStringLiteral("Test everything"), QStringLiteral("test-everything"), SetupButtonLook::text);
    m_testEverything->setIcon(posIcon(PosIcon::doneAll, TextTone::accent));
    connect(m_testEverything, &QPushButton::clicked, this, [this] { m_tasks.start(showShopTest(this, m_container)); });
    m_toolbarRow->addWidget(m_testEverything);
    return bar;
}

void RegistersPrintersScreen::updateToolbar()
{
    m_toolbarRow->setSpacing(m_narrow ? 2 : 4);
    for (const Segment& segment : std::as_const(m_segments)) {
        const bool current = m_view == segment.view;
        // The group ignores unchecking its checked button. When code moves the view from Map to
        // Printers, the false for Map has no effect, and checking Printers is what clears it.
        segment.button->setChecked(current);
        // On a wide toolbar the current segment shows a tick in place of its own icon; on a narrow
        // one no segment has an icon.
        segment.button->setIcon(m_narrow ? QIcon()
                                         : posIcon(current ? PosIcon::check : segment.icon, TextTone::inherit));
    }
    const RegistersPrintersView view = registersPrintersView(m_now, m_moved);
    const qsizetype count = view.suggestions.size();
    // With nothing to suggest the badge is cleared and the whole button hidden, so a badge of 0
    // never shows.
    m_suggestions->setBadge(count > 0 ? std::optional<int>(int(count)) : std::nullopt, view.suggestionsTip);
    m_suggestions->setVisible(count > 0);
    m_testEverything->setText(m_narrow ? QStringLiteral("Test") : QStringLiteral("Test everything"));
}

QWidget* RegistersPrintersScreen::buildInvitation()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("not-moved-yet"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(16);
    column->addWidget(screenText(QStringLiteral("See each register's receipts and dockets in one place"),
                                 TextRole::titleLarge, TextTone::ink));
    column->addWidget(screenText(QStringLiteral("Each register says what a sale there prints, on which printer, and what "
                                                "needs fixing. Each printer is listed once."),
                                 TextRole::bodyMedium));
    column->addWidget(screenText(QStringLiteral("Your printers keep printing as they do now. The Printers and Registers "
                                                "screens stay where they are, for you to look back on."),
                                 TextRole::bodyMedium));
    auto* go = setupDialogButton(QStringLiteral("Switch to it"), QStringLiteral("switch-to-it"), SetupButtonLook::filled);
    // The click only starts the offer. The page itself changes in redraw, once a watched value
    // reports the new state.
    connect(go, &QPushButton::clicked, this, [this] { m_tasks.start(offerNewPrintSetup(this, m_container)); });
    auto* row = new QHBoxLayout;
    row->addWidget(go);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    return scrolling(panel);
}

QCoro::Task<void> RegistersPrintersScreen::add(Add kind)
{
    return m_adding->add(kind);
}

// Gives an empty list while no site is loaded, which looks the same to a caller as a site that has
// no registers.
QList<Register> RegistersPrintersScreen::registers() const
{
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    return site ? site->registers : QList<Register>();
}

QCoro::Task<void> RegistersPrintersScreen::addRegister()
{
    // Held by value so that the actions stay put in the coroutine while the dialog is open. If no
    // add dialog has been supplied, the task ends without doing anything.
    const RegisterActions actions = m_container.read(registerActionsProvider);
    if (actions.showAddRegisterDialog)
        co_await actions.showAddRegisterDialog(this, m_container);
}

QCoro::Task<std::optional<PrinterDevice>> RegistersPrintersScreen::findPrinter()
{
    return showFindPrinters(this, m_container);
}

QCoro::Task<std::optional<PrintJob>> RegistersPrintersScreen::newDocket()
{
    // Gives only the kind and no job, which starts a new docket; the fix for a suggestion passes
    // the job as well, to open an existing one.
    return showPrintJobDialog(this, m_container, {.kind = PrintJobKind::docket});
}

QCoro::Task<std::optional<int>> RegistersPrintersScreen::pickRegister(QList<Register> candidates)
{
    // One option for each candidate in the same order, so a position among the options is also the
    // position of that register in `candidates`.
    QList<ChoiceOption> options;
    for (const Register& till : candidates)
        options.append({till.name, {}, std::nullopt, int(PosIcon::pointOfSale)});
    return showSimpleChoice(this, QStringLiteral("Receipts for which register?"), options,
                            QStringLiteral("pick-register"));
}

QCoro::Task<void> RegistersPrintersScreen::revealRegister(QString registerId)
{
    // Cards are looked up by their card key and not by the bare id, so the id goes through
    // registerCardKey here and through printerCardKey for a printer.
    return revealSetupCard(registerCardKey(registerId), m_container.read(clockProvider), m_tasks.token());
}

QCoro::Task<void> RegistersPrintersScreen::revealPrinter(QString printerId)
{
    return revealSetupCard(printerCardKey(printerId), m_container.read(clockProvider), m_tasks.token());
}

QCoro::Task<void> RegistersPrintersScreen::pickReceiptPrinter(Register till)
{
    // The namespace is needed: inside the class the plain name finds this method, which takes one
    // argument, and hides the free function.
    return brelvo::pickReceiptPrinter(this, m_container, std::move(till));
}

QCoro::Task<void> RegistersPrintersScreen::showSuggestions()
{
    // A local reference lets the lambda capture the container alone, so building the panel does
    // not go through the screen.
    ProviderContainer& container = m_container;
    co_await showDetailsDialog(
        this, container,
        [&container](QDialog* dialog) -> DetailsPanel* { return new SuggestionsPanel(container, dialog); },
        QStringLiteral("suggestions-dialog"));
}

QCoro::Task<void> RegistersPrintersScreen::showFullScreenMap()
{
    auto* page = new QDialog(window());
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->setObjectName(QStringLiteral("full-screen-map"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    const RegistersPrintersView view = registersPrintersView(m_now, m_moved);
    const qsizetype count = view.suggestions.size();
    // The bulb exists only when there is something to suggest, and goes to the map as its `extra`
    // button. Its count and tooltip are those of the last redraw.
    MapButton* bulb = count > 0 ? new MapButton([this] { m_tasks.start(showSuggestions()); }, int(PosIcon::lightbulb),
                                                view.suggestionsTip, int(count))
                                : nullptr;
    // A second map, separate from the one in the toolbar's view, with its own zoom and lit
    // register. It is given an empty full screen action, being full screen already.
    auto* map = new PrintMap(m_container, {}, bulb, page);
    column->addWidget(map);
    auto* close = setupDialogButton(QStringLiteral("Close"), QStringLiteral("full-screen-close"), SetupButtonLook::filled);
    close->setIcon(posIcon(PosIcon::close, TextTone::inherit));
    // Floats over the map's top left corner outside any layout. It is parented before the page is
    // shown, so it appears along with the map; a child given to a visible parent would need a
    // show() of its own.
    close->setParent(map);
    close->move(12, 12);
    connect(close, &QPushButton::clicked, page, &QDialog::accept);
    page->showFullScreen();
    // showFullScreen returns at once, so the task waits here until the page closes. The page
    // deletes itself on closing, so neither it nor its map and buttons may be used after this.
    co_await awaitDialog(page);
}

}  // namespace brelvo
