/*
 * Lists the site's registers and runs the dialogs that add, rename, delete and set them up.
 * Changes of the site, the current register or a terminal's settings ask for a redraw. redraw()
 * turns them into a RegistersView and hands its row looks to m_rows, which has buildRow() make the
 * widgets. Taps and menu entries start coroutines on m_tasks, whose handler reports what they
 * throw. The dialogs write through the site service and leave the rows alone: these follow when
 * the watched values change.
 */
#include "features/settings/ui/registers/registers_page.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/status_banner.h"
#include "common_widgets/status_pill.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/pos_theme.h"
#include "core/theme/text_role.h"
#include "features/payments/services/payment_api.h"
#include "features/payments/services/payment_api_factory.h"
#include "features/payments/services/register_payment_config.h"
#include "features/print/model/print_setup.h"
#include "common_widgets/setup_dialog_frame.h"
#include "features/settings/model/register_exceptions.h"
#include "features/settings/services/site_service.h"
#include "features/settings/ui/registers/register_choice.h"
#include "features/settings/ui/registers/terminal_setup_dialogs.h"
#include "routing/app_router_provider.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

namespace brelvo {

namespace {

constexpr int kRegistersColumnWidth = 600;

// A row that opens its register's terminal setup when tapped where no control is.
class RegisterRowFrame : public QFrame {
public:
    RegisterRowFrame(std::function<void()> tapped) : m_tapped(std::move(tapped)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged out of the row and released there does not count as a tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_tapped();
    }

private:
    std::function<void()> m_tapped;
};

// One text field in a dialog; the trimmed text once "accept" was pressed, else none.
QCoro::Task<std::optional<QString>> askRegisterName(QWidget* context, const QString& title, const QString& accept,
                                                    const QString& start, const QString& hint)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    // The dialog deletes itself on closing, and its fields go with it. What is needed after the
    // wait therefore has to live outside it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("register-name-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, title, 360);
    frame.content->addWidget(setupFieldLabel(QStringLiteral("Register name")));
    auto* name = new QLineEdit(start);
    name->setObjectName(QStringLiteral("register-name"));
    name->setPlaceholderText(hint);
    frame.content->addWidget(name);
    auto* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("register-name-cancel"), SetupButtonLook::text);
    auto* ok = setupDialogButton(accept, QStringLiteral("register-name-accept"), SetupButtonLook::filled);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(name, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    frame.actions->addWidget(cancel);
    frame.actions->addWidget(ok);
    // Focus is asked for once control is back in the event loop, when the dialog has had its
    // chance to open. With the field as context, the call is dropped if the field is gone by then.
    QTimer::singleShot(0, name, [name] { name->setFocus(); });
    // Shared between the handler and this coroutine, because the text field may be deleted before
    // the wait below returns. The handler copies the text while the field still exists.
    auto typed = std::make_shared<QString>();
    QObject::connect(dialog, &QDialog::accepted, name, [typed, name] { *typed = name->text().trimmed(); });
    // Its callers touch nothing without a name, so it may end with its window.
    const std::optional<int> answer = co_await awaitDialogOrItsEnd(dialog);
    // An empty answer, from a dialog that ended with its window, also differs from Accepted. A
    // name of spaces only is trimmed to nothing and counts as a cancel.
    if (answer != QDialog::Accepted || typed->isEmpty())
        co_return std::nullopt;
    co_return *typed;
}

QCoro::Task<void> chooseReceiptPrinter(QWidget* context, ProviderContainer& container, Register till,
                                       QList<Printer> printers)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("receipt-printer-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, till.name + QStringLiteral(": receipt printer"), 400);
    auto* group = new QButtonGroup(dialog);
    // A stored printer that is no longer offered must not leave the dialog without a selection.
    // With "p3" stored and only "p1" and "p2" offered, known is false, the choice starts empty and
    // "Every receipt printer" is checked.
    const bool known = std::any_of(printers.begin(), printers.end(),
                                   [&](const Printer& printer) { return till.receiptPrinterId == printer.id; });
    // An empty id stands for every receipt printer. The value is shared with the radio buttons'
    // handlers, so it can still be read after the dialog has deleted them.
    auto chosen = std::make_shared<QString>(known ? *till.receiptPrinterId : QString());
    // Adds one option with an optional note under it. The references it captures are used only
    // while the dialog is being built. The toggled handler outlives that and so copies the id and
    // the shared pointer.
    const auto choice = [&](const QString& id, const QString& label, const QString& line) {
        auto* radio = new QRadioButton(label);
        radio->setObjectName(QStringLiteral("receipt-printer-") + (id.isEmpty() ? QStringLiteral("all") : id));
        radio->setChecked(*chosen == id);
        group->addButton(radio);
        QObject::connect(radio, &QRadioButton::toggled, dialog, [chosen, id](bool on) {
            // Changing the selection toggles two buttons, the old one off and the new one on. Only
            // the one going on may write, or the result would depend on the order of the two
            // signals.
            if (on)
                *chosen = id;
        });
        frame.content->addWidget(radio);
        if (!line.isEmpty()) {
            auto* note = new QLabel(line);
            note->setWordWrap(true);
            setTextRole(note, TextRole::bodySmall, TextTone::muted);
            frame.content->addWidget(note);
        }
    };
    for (const Printer& printer : printers)
        choice(printer.id, printer.name, {});
    choice(QString(), QStringLiteral("Every receipt printer"), QStringLiteral("Each sale prints a receipt on all of them."));
    auto* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("receipt-printer-cancel"), SetupButtonLook::text);
    auto* save = setupDialogButton(QStringLiteral("Save"), QStringLiteral("receipt-printer-save"), SetupButtonLook::filled);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    frame.actions->addWidget(cancel);
    frame.actions->addWidget(save);
    const std::optional<int> answer = co_await awaitDialogOrItsEnd(dialog);
    // Cancelling and losing the window both end here, before anything is written.
    if (answer != QDialog::Accepted)
        co_return;
    // Turns the dialog's empty id back into "no printer set", which is how the register's own
    // field expresses it.
    const std::optional<QString> printerId = chosen->isEmpty() ? std::nullopt : std::optional<QString>(*chosen);
    QCoro::Task<void> saving = container.read(siteServiceProvider).setRegisterReceiptPrinter(till.id, printerId);
    co_await std::move(saving);
}

// The holder needs a layout already and stays hidden until its first banner. Banners are added and
// not replaced, so a second call would show two.
void showTerminalBanner(QWidget* holder, const QString& title, const QString& message)
{
    auto* banner = new StatusBanner(StatusTone::fail, message, StatusBannerOptions{.title = title});
    banner->setObjectName(QStringLiteral("terminal-banner"));
    holder->layout()->addWidget(banner);
    holder->show();
}

// The chip and banner of a configured terminal once its self-test has answered.
QCoro::Task<void> selfTestRow(ProviderContainer& container, PaymentApiConfig config, QPointer<StatusPill> chip,
                              QPointer<QWidget> bannerHolder)
{
    TerminalSelfTest result;
    // The row may be rebuilt or removed while the terminal answers. The configuration is therefore
    // a copy, and the widgets are held by pointers that turn null when the widgets are deleted.
    try {
        const std::unique_ptr<PaymentApi> api = container.read(paymentApiFactoryProvider).create(config);
        if (!api)
            co_return;
        result = co_await runSelfTest(*api);
    } catch (...) {
        // A terminal that throws is shown as not ready, with the error as its banner text. The
        // exception stops here and doesn't reach the page's error handler.
        result = TerminalSelfTest{false, terminalSettingsErrorText(std::current_exception())};
    }
    // The row was replaced during the test, so this result has no place to be shown.
    if (!chip || !bannerHolder)
        co_return;
    if (result.ok) {
        chip->setStatus(StatusTone::pass, QStringLiteral("Online"), PosIcon::checkCircle);
    } else {
        chip->setStatus(StatusTone::fail, QStringLiteral("Offline"), PosIcon::cancel);
        showTerminalBanner(bannerHolder, QStringLiteral("Terminal not ready"), result.message);
    }
}

}  // namespace

// Collects the ids of the devices that print receipts, then walks the site's own printer list. The
// result thus follows the site's order and lists a printer once even if several receipt jobs use
// it. With printers A, B and C, and jobs printing on C and on both A and C, it returns A, C.
QList<Printer> siteReceiptPrinters(const Site& site)
{
    const PrintSetup setup = PrintSetup::fromSite(site);
    QSet<QString> ids;
    for (const PrintJob& job : setup.jobs())
        if (job.kind == PrintJobKind::receipt)
            for (const PrinterDevice& device : setup.printersOf(job))
                ids.insert(device.id);
    QList<Printer> printers;
    for (const Printer& printer : site.printers)
        if (ids.contains(printer.id))
            printers.append(printer);
    return printers;
}

// Waits for the name first and calls the service only if there is one. The new row is not added
// here; it comes with the site's next change.
QCoro::Task<void> showAddRegisterDialog(QWidget* context, ProviderContainer& container)
{
    QCoro::Task<std::optional<QString>> asking = askRegisterName(
        context, QStringLiteral("Add Register"), QStringLiteral("Add"), QString(), QStringLiteral("e.g. Counter 2, Drive-thru"));
    const std::optional<QString> name = co_await std::move(asking);
    if (!name)
        co_return;
    QCoro::Task<void> adding = container.read(siteServiceProvider).addRegister(*name);
    co_await std::move(adding);
}

// The register is passed by value because the dialog may stay open while the site changes. The
// write goes by its id, so a name changed meanwhile doesn't matter.
QCoro::Task<void> showRenameRegisterDialog(QWidget* context, ProviderContainer& container, Register till)
{
    QCoro::Task<std::optional<QString>> asking =
        askRegisterName(context, QStringLiteral("Rename Register"), QStringLiteral("Rename"), till.name, QString());
    const std::optional<QString> name = co_await std::move(asking);
    if (!name)
        co_return;
    QCoro::Task<void> renaming = container.read(siteServiceProvider).renameRegister(till.id, *name);
    co_await std::move(renaming);
}

// Confirms first, then checks the site as it is after the wait, then deletes, and only then
// deselects the register. A refusal at any step leaves the current register selected.
QCoro::Task<void> showDeleteRegisterDialog(QWidget* context, ProviderContainer& container, Register till)
{
    // The page can be destroyed while a dialog is open. This pointer then turns null, and a
    // refusal has no window left to appear on.
    QPointer<QWidget> screen(context);
    QCoro::Task<std::optional<bool>> asking = showAlertDialogOrItsEnd(
        context, QStringLiteral("Delete Register"),
        QStringLiteral("Delete \"") + till.name
            + QStringLiteral("\"? This cannot be undone. If this register is currently active, it will be deselected."),
        QStringLiteral("Cancel"), QStringLiteral("Delete"));
    // Only an explicit yes goes on. Both false and an empty answer differ from true.
    if (co_await std::move(asking) != true)
        co_return;
    // A coroutine lambda finds its captures in the lambda object and not in its own frame. Its
    // tasks must therefore be awaited inside this function, while both the lambda and the pointer
    // exist.
    const auto refuse = [&screen](QString text) -> QCoro::Task<void> {
        if (!screen)
            co_return;
        QCoro::Task<std::optional<bool>> telling =
            showAlertDialogOrItsEnd(screen, QStringLiteral("Cannot Delete"), text, std::nullopt, QStringLiteral("OK"));
        co_await std::move(telling);
    };
    // Read after the confirmation, since another register may have been deleted while the question
    // was open. One register left is refused, two let the deletion go on, and a site that isn't
    // loaded is refused as well.
    const std::optional<Site> site = loadedSite(container.read(currentSiteProvider));
    if (!site || site->registers.size() <= 1) {
        QCoro::Task<void> refusing = refuse(QStringLiteral("You must have at least one register."));
        co_await std::move(refusing);
        co_return;
    }
    // The shown copy may be behind: the service refuses one opened elsewhere meanwhile too.
    const auto shown = std::find_if(site->registers.begin(), site->registers.end(),
                                    [&](const Register& each) { return each.id == till.id; });
    // The text is kept until after the try block because C++ does not allow co_await inside a
    // catch handler, and showing the refusal has to wait for a dialog.
    std::optional<QString> refusal;
    // A register already known to be open is refused without calling the service. One that has
    // vanished from the list is still passed on, and the service decides.
    if (shown != site->registers.end() && shown->isOpen()) {
        refusal = RegisterStillOpenException(shown->name).userMessage();
    } else {
        try {
            QCoro::Task<void> removing = container.read(siteServiceProvider).removeRegister(till.id);
            co_await std::move(removing);
        } catch (const RegisterStillOpenException& open) {
            refusal = open.userMessage();
        }
    }
    if (refusal) {
        QCoro::Task<void> refusing = refuse(*refusal);
        co_await std::move(refusing);
        co_return;
    }
    // Reached only when the deletion went through. The selection is cleared only if it points at
    // the deleted register, so a device selling as another one keeps its choice.
    if (container.read(currentRegisterIdProvider) == till.id)
        container.read(currentRegisterIdProvider.notifier()).set(std::nullopt);
}

RegistersPage::RegistersPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "RegistersPage"); })
{
    setObjectName(QStringLiteral("RegistersPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Registers setup"), this);
    auto* add = new QToolButton;
    add->setObjectName(QStringLiteral("registers-add"));
    add->setIcon(posIcon(PosIcon::add, TextTone::barInk));
    add->setToolTip(QStringLiteral("Add register"));
    add->setAccessibleName(QStringLiteral("Add register"));
    connect(add, &QToolButton::clicked, this, [this] { m_tasks.start(showAddRegisterDialog(this, m_container)); });
    m_add = add;
    m_bar->addTrailing(add);
    layout->addWidget(m_bar);
    layout->addWidget(setupList(), 1);

    // The watches come after setupList(), which makes the widgets that redraw() fills. They ask
    // for a redraw and don't draw on the spot.
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>&) { m_redrawSoon.ask(); });
    m_consumer.watch(currentRegisterIdProvider, [this](const std::optional<QString>&) { m_redrawSoon.ask(); });
}

RegistersPage::~RegistersPage() = default;

// Builds the row list and the empty page side by side, both hidden, so neither shows before
// redraw() knows which one applies.
QWidget* RegistersPage::setupList()
{
    auto* column = new QWidget;
    auto* list = new QVBoxLayout(column);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(0);

    m_filled = new QWidget;
    auto* filled = new QVBoxLayout(m_filled);
    filled->setContentsMargins(0, 0, 0, 0);
    filled->setSpacing(0);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(0);
    // Rows get a layout of their own, with the stretch after it in the outer one. Rows added later
    // therefore stay above the stretch and keep to the top.
    filled->addLayout(rows);
    filled->addStretch(1);
    m_rows = std::make_unique<KeyedLooks<QWidget, RegisterRowLook>>(rows);
    m_filled->hide();
    list->addWidget(m_filled, 1);

    m_empty = setupEmpty();
    m_empty->hide();
    list->addWidget(m_empty, 1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("registers-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ResponsiveCenter(column, kRegistersColumnWidth));
    return scroll;
}

QWidget* RegistersPage::setupEmpty()
{
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("registers-empty"));
    auto* stack = new QVBoxLayout(empty);
    stack->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(posIcon(PosIcon::payments).pixmap(80, 80));
    icon->setAlignment(Qt::AlignCenter);
    auto* heading = new QLabel(QStringLiteral("No Registers Configured"));
    setTextRole(heading, TextRole::titleLarge, TextTone::ink);
    heading->setAlignment(Qt::AlignCenter);
    auto* line = new QLabel(QStringLiteral("Registers connect to payment terminals and track cash drawer sessions"));
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    setTextRole(line, TextRole::bodyMedium, TextTone::muted);
    auto* add = new QPushButton(posIcon(PosIcon::add, TextTone::onAccent), QStringLiteral("Add Register"));
    add->setObjectName(QStringLiteral("registers-empty-add"));
    connect(add, &QPushButton::clicked, this, [this] { m_tasks.start(showAddRegisterDialog(this, m_container)); });
    stack->addStretch();
    stack->addWidget(icon);
    stack->addWidget(heading);
    stack->addWidget(line);
    stack->addWidget(add, 0, Qt::AlignHCenter);
    stack->addStretch();
    return empty;
}

// Finds the tappable frame by its object name, not the block around it that also holds the switch
// button and the banners. Returns null when no such row is built.
QWidget* RegistersPage::row(const QString& registerId) const
{
    return findChild<QWidget*>(QStringLiteral("register-row-") + registerId);
}

void RegistersPage::redraw()
{
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    const QList<Register> registers = site ? site->registers : QList<Register>();

    // Watch the terminal settings of every register that names a provider, and only those.
    const QSet<QString> named = registersWithTerminals(registers);
    // Drops the entries of registers that are gone or no longer name a provider, before new ones
    // are added. Entries still named are left alone.
    std::erase_if(m_configWatches, [&named](const auto& watched) { return !named.contains(watched.first); });
    QHash<QString, ConfigValue> configs;
    for (const QString& id : named) {
        // Tested first because emplace() would have its arguments evaluated, and so call listen(),
        // even for an id that is already held.
        if (!m_configWatches.contains(id))
            m_configWatches.emplace(id, m_container.listen(registerPaymentConfigProvider(id),
                                                           [this](const ConfigValue&) { m_redrawSoon.ask(); }));
        // Read on each redraw, also for watches that were kept, so the view is built from current
        // settings and not from those at the time of listening.
        configs.insert(id, m_container.read(registerPaymentConfigProvider(id)));
    }

    const RegistersView view = RegistersView::of(site, m_container.read(currentRegisterIdProvider),
                                                 site ? siteReceiptPrinters(*site) : QList<Printer>(), configs);
    // Each part is tested on its own, so a body that is neither of the two leaves both hidden.
    m_empty->setVisible(view.body == RegistersView::Body::empty);
    m_filled->setVisible(view.body == RegistersView::Body::rows);
    // A row keeps its widget, and its terminal's last self-test, while its look stands.
    m_rows->set(
        view.rows, [](const RegisterRowLook& look) { return look.till.id; },
        [this](const RegisterRowLook& look) { return buildRow(look); });
}

// Builds one block from top to bottom: the tappable row, the button that moves this device, the
// banner holder and a divider. The chip starts neutral and gets its real state in the switch at
// the end, once the banner holder it may need exists.
QWidget* RegistersPage::buildRow(const RegisterRowLook& look)
{
    const Register& till = look.till;
    auto* block = new QWidget;
    auto* blockLayout = new QVBoxLayout(block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(4);

    // The register is copied into the handler, since the look is only a reference here and the row
    // lives on after this call. A register whose look changes gets a new row, and with it a new
    // copy.
    auto* row = new RegisterRowFrame([this, till] { openTerminalSetup(till); });
    row->setObjectName(QStringLiteral("register-row-") + till.id);
    row->setMinimumHeight(60);
    row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 4, 8, 4);
    line->setSpacing(12);

    auto* icon = new QLabel;
    icon->setPixmap(posIcon(PosIcon::payments, look.mine ? TextTone::statusPass : TextTone::muted).pixmap(24, 24));
    line->addWidget(icon);
    if (look.mine) {
        auto* active = new StatusPill(StatusTone::pass, QStringLiteral("Active"));
        active->setObjectName(QStringLiteral("register-active"));
        line->addWidget(active);
    }
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new QLabel(till.name);
    name->setObjectName(QStringLiteral("register-name"));
    name->setWordWrap(true);
    setTextRole(name, TextRole::bodyLarge, till.switchedOff ? TextTone::muted : TextTone::ink,
                look.mine ? QFont::Bold : QFont::Normal);
    names->addWidget(name);
    if (!look.note.isEmpty()) {
        auto* note = new QLabel(look.note);
        note->setObjectName(QStringLiteral("register-note"));
        note->setWordWrap(true);
        setTextRole(note, TextRole::bodySmall, TextTone::muted);
        names->addWidget(note);
    }
    line->addLayout(names, 1);

    auto* chip = new StatusPill(StatusTone::neutral, QString(), PosIcon::creditCard);
    chip->setObjectName(QStringLiteral("terminal-chip"));
    line->addWidget(chip);

    auto* on = new PosSwitch;
    on->setObjectName(QStringLiteral("register-on"));
    on->setCheckable(true);
    on->setMinimumSize(48, 48);
    on->setChecked(!till.switchedOff);
    on->setToolTip(till.switchedOff ? QStringLiteral("Off") : QStringLiteral("On"));
    // A register that is off can be switched on whatever canSwitchOff says. That flag only matters
    // for one that is on: with it false, the switch shows "On" and can't be moved.
    on->setEnabled(till.switchedOff || look.canSwitchOff);
    // The click has already moved the switch when this runs, with wanted as the new position.
    // Setting it back doesn't run the handler again, because setChecked() emits toggled and not
    // clicked.
    connect(on, &PosSwitch::clicked, this, [this, on, till](bool wanted) {
        // It shows what is stored: it moves once the write is stored and the site read again.
        on->setChecked(!till.switchedOff);
        m_tasks.start(m_container.read(siteServiceProvider).setRegisterOn(till.id, wanted, false));
    });
    line->addWidget(on);
    line->addWidget(buildRowMenu(look));
    blockLayout->addWidget(row);
    // On a line of its own under the row, so a narrow window keeps its words whole.
    if (!look.mine && (!till.switchedOff || till.isOpen())) {
        // A register that is switched off but still open gets the button too, so a device can go
        // to it while it is open. One that is both off and closed does not, nor does the one this
        // device already sells as.
        auto* move = new QPushButton(QStringLiteral("Switch this device to it"));
        move->setObjectName(QStringLiteral("register-switch-device"));
        move->setProperty("variant", "text");
        move->setMinimumHeight(48);
        connect(move, &QPushButton::clicked, this,
                [this, till] { m_tasks.start(switchThisDevice(this, m_container, till)); });
        blockLayout->addWidget(move, 0, Qt::AlignLeft);
    }

    // Hidden while empty, so its bottom margin adds no gap under a row without a banner.
    // showTerminalBanner() shows it.
    auto* bannerHolder = new QWidget;
    bannerHolder->setObjectName(QStringLiteral("register-banners"));
    auto* banners = new QVBoxLayout(bannerHolder);
    banners->setContentsMargins(0, 0, 0, 4);
    bannerHolder->hide();
    blockLayout->addWidget(bannerHolder);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    blockLayout->addWidget(divider);

    // The terminal's chip, and its banner when something is wrong.
    switch (look.terminal) {
    case RegisterRowLook::Terminal::notConfigured:
        chip->setStatus(StatusTone::neutral, QStringLiteral("Not configured"), PosIcon::creditCard);
        break;
    case RegisterRowLook::Terminal::checking:
        chip->setStatus(StatusTone::neutral, QStringLiteral("Checking..."), PosIcon::hourglass);
        // The test starts with the building of the row, so it runs again only when the row is
        // rebuilt and not on each redraw. This state must come with a configuration, which is
        // dereferenced unchecked.
        m_tasks.start(selfTestRow(m_container, *look.config, chip, bannerHolder));
        break;
    case RegisterRowLook::Terminal::unavailable:
        chip->setStatus(StatusTone::neutral, QStringLiteral("Unavailable"), PosIcon::creditCard);
        // The settings themselves could not be had, so there is no terminal to test and the reason
        // is shown at once.
        showTerminalBanner(bannerHolder, QStringLiteral("Terminal settings unavailable"),
                           terminalSettingsErrorText(look.configError));
        break;
    case RegisterRowLook::Terminal::loading:
        chip->setStatus(StatusTone::neutral, QStringLiteral("Loading..."), PosIcon::hourglass);
        break;
    }
    return block;
}

QWidget* RegistersPage::buildRowMenu(const RegisterRowLook& look)
{
    auto* more = new QToolButton;
    more->setObjectName(QStringLiteral("register-menu"));
    more->setIcon(posIcon(PosIcon::moreVert));
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    // Adds one entry. The value is what runRowMenu() compares, so a new entry needs the same
    // string there, or choosing it does nothing. The lambda captures by reference and is used only
    // within this function.
    const auto entry = [&](const QString& label, const QString& value, TextTone tone = TextTone::inherit) {
        QAction* action = nullptr;
        if (tone == TextTone::inherit) {
            action = menu->addAction(label);
        } else {
            // A plain menu entry takes no colour of its own: a label stands in for its text.
            auto* toned = new QWidgetAction(menu);
            auto* text = new QLabel(label, menu);
            text->setObjectName(QStringLiteral("register-menu-") + value);
            text->setMinimumHeight(kTouchRowHeight);
            text->setContentsMargins(16, 0, 24, 0);
            setTextRole(text, TextRole::bodyLarge, tone);
            toned->setDefaultWidget(text);
            // The label does the showing; the action still carries the text for code that looks
            // entries up by it.
            toned->setText(label);
            menu->addAction(toned);
            action = toned;
        }
        action->setData(value);
        // The whole look is copied, because the menu can be opened long after the reference passed
        // in has gone.
        connect(action, &QAction::triggered, this,
                [this, look, value] { runRowMenu(look.till, value, look.receiptPrinters); });
    };
    entry(QStringLiteral("Details"), QStringLiteral("details"));
    entry(QStringLiteral("Rename"), QStringLiteral("rename"));
    // With fewer than two receipt printers there is nothing to choose between.
    if (look.receiptPrinters.size() >= 2)
        entry(QStringLiteral("Receipt printer"), QStringLiteral("receipts"));
    if (look.mine)
        entry(QStringLiteral("Deselect"), QStringLiteral("deselect"));
    entry(QStringLiteral("Delete"), QStringLiteral("delete"), TextTone::danger);
    more->setMenu(menu);
    return more;
}

// Opens the setup with the settings as they stand at the tap. Without a loaded site the tap does
// nothing.
void RegistersPage::openTerminalSetup(const Register& till)
{
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    if (!site)
        return;
    // A register can hold a payment entry with an empty provider name, and that counts as not
    // configured. Its settings are then given as loaded but empty, so the dialog is not left
    // waiting for a value.
    const bool named = till.paymentApi && !till.paymentApi->providerName().isEmpty();
    const ConfigValue config =
        named ? m_container.read(registerPaymentConfigProvider(till.id)) : ConfigValue::data(std::nullopt);
    m_tasks.start(paymentConfigDialog(this, m_container, *site, till, config));
}

// Carries out the menu entry with the given value; an unknown value does nothing. Entries that
// open a dialog run as tasks, while opening the details and deselecting happen at once. The
// printers are those the row was built with, so the dialog offers the same list that made the
// entry appear.
void RegistersPage::runRowMenu(const Register& till, const QString& choice,
                               const QList<Printer>& receiptPrinters)
{
    if (choice == QLatin1String("details"))
        m_container.read(appRouterProvider).pushNamed(QStringLiteral("register"), {{QStringLiteral("id"), till.id}});
    else if (choice == QLatin1String("rename"))
        m_tasks.start(showRenameRegisterDialog(this, m_container, till));
    else if (choice == QLatin1String("receipts"))
        m_tasks.start(chooseReceiptPrinter(this, m_container, till, receiptPrinters));
    else if (choice == QLatin1String("deselect"))
        m_container.read(currentRegisterIdProvider.notifier()).set(std::nullopt);
    else if (choice == QLatin1String("delete"))
        m_tasks.start(showDeleteRegisterDialog(this, m_container, till));
}

}  // namespace brelvo
