#include "features/print/ui/printers/find_printers_page.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/clear_layout.h"
#include "common_widgets/dialog_page.h"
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
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace brelvo {

namespace {

quint32 addressNumber(const QString& address)
{
    bool ok = false;
    const quint32 number = QHostAddress(address).toIPv4Address(&ok);
    return ok ? number : 0;
}

QString hostOf(const QString& address)
{
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    return (colon < 0 ? address : address.left(colon)).trimmed();
}

QString printerCount(int count)
{
    return count == 1 ? QStringLiteral("1 printer") : QString::number(count) + QStringLiteral(" printers");
}

QString thousands(int count)
{
    QLocale english(QLocale::English);
    return english.toString(count);
}

// One row of the two lists: icon, bold title, subtitle, and its buttons at the right, or under
// the text when the row is narrower than 520.
class SearchRow : public QWidget {
public:
    SearchRow(QWidget* icon, const QString& title, const QString& subtitle, TextTone subtitleTone,
              QList<QPushButton*> buttons)
    {
        auto* outer = new QHBoxLayout(this);
        outer->setContentsMargins(0, 6, 0, 6);
        outer->setSpacing(12);
        outer->addWidget(icon, 0, Qt::AlignTop);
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
        const auto direction = width() < 520 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        if (m_flow->direction() != direction)
            m_flow->setDirection(direction);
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

QList<FoundDevice> foundNotSetUp(const QMap<QString, FoundDevice>& found, const QStringList& setUpHosts,
                                 const QStringList& ownAddresses)
{
    QList<FoundDevice> listed;
    for (const FoundDevice& device : found)
        if (device.printer() && !setUpHosts.contains(device.address) && !ownAddresses.contains(device.address))
            listed.append(device);
    std::stable_sort(listed.begin(), listed.end(), [](const FoundDevice& a, const FoundDevice& b) {
        return addressNumber(a.address) < addressNumber(b.address);
    });
    return listed;
}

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
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(8);
    centring->addWidget(body, 1, Qt::AlignTop | Qt::AlignHCenter);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
    m_consumer.watch(printSetupNowProvider, [this](const PrintSetup&) { scheduleRedraw(); });
    m_tasks.start(search());
}

QStringList FindPrintersPage::setUpHosts() const
{
    QStringList hosts;
    for (const PrinterDevice& printer : m_container.read(printSetupNowProvider).printers())
        if (!printer.address.trimmed().isEmpty())
            hosts.append(hostOf(printer.address));
    return hosts;
}

QCoro::Task<void> FindPrintersPage::search()
{
    const CancellationToken alive = m_tasks.token();
    const int run = ++m_run;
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
        own.clear();
    }
    if (alive.isCancelled() || run != m_run)
        co_return;
    m_ownAddresses = own;
    // This device's networks with their prefixes: the search stays on them.
    QStringList networks;
    try {
        networks = m_container.read(networkToolsProvider).searchNetworks();
    } catch (...) {
        networks = own;
    }
    m_ranges = NetworkTools::rangesToSearch(networks, setUpHosts());
    m_toCheck = static_cast<int>(NetworkTools::hostsIn(m_ranges).size());
    scheduleRedraw();
    // The page's own run number, read through its scope's token, filters the old search's reports.
    const auto heard = [this, alive, run] { return !alive.isCancelled() && run == m_run; };
    try {
        QCoro::Task<QList<FoundDevice>> scanning = m_container.read(printerSearchProvider)(
            m_ranges,
            [this, heard](const FoundDevice& device) {
                if (!heard())
                    return;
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
    if (!heard())
        co_return;
    m_searching = false;
    scheduleRedraw();
}

void FindPrintersPage::findIt(const PrinterDevice& printer)
{
    m_fixing = printer;
    redrawNow();
}

QCoro::Task<void> FindPrintersPage::add(FoundDevice device)
{
    const CancellationToken alive = m_tasks.token();
    QCoro::Task<std::optional<QString>> asking = askPrinterName(this);
    const std::optional<QString> name = co_await std::move(asking);
    if (alive.isCancelled() || !name)
        co_return;
    // The raw port, whatever answered: the other printer ports speak other protocols.
    const PrinterDevice printer = PrinterDevice::create(*name, device.address + QStringLiteral(":9100"));
    QCoro::Task<void> saving = m_container.read(printSetupRepositoryProvider).savePrinter(printer, true);
    co_await std::move(saving);
    if (alive.isCancelled())
        co_return;
    ++m_run;
    m_done(printer);
}

QCoro::Task<void> FindPrintersPage::use(FoundDevice device)
{
    const CancellationToken alive = m_tasks.token();
    if (!m_fixing)
        co_return;
    PrinterDevice printer = *m_fixing;
    printer.address = device.address + QLatin1Char(':') + QString::number(m_fixing->port());
    QCoro::Task<void> saving = m_container.read(printSetupRepositoryProvider).savePrinter(printer, false);
    co_await std::move(saving);
    if (alive.isCancelled())
        co_return;
    ++m_run;
    m_done(printer);
}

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
    QTimer::singleShot(0, this, [this] {
        if (m_redrawDue)
            redrawNow();
    });
}

QWidget* FindPrintersPage::searchPanel(int notSetUp) const
{
    const QString wording = m_ranges.isEmpty() ? QString() : [this] {
        QStringList hosts;
        for (const QString& range : m_ranges)
            hosts.append(range + QStringLiteral(".1"));
        return networksText(hosts);
    }();
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("find-printers-panel"));
    if (!m_searching) {
        auto* line = new QHBoxLayout(panel);
        line->setContentsMargins(0, 4, 0, 4);
        QString text;
        if (wording.isEmpty()) {
            line->addWidget(rowIcon(PosIcon::cloudOff, TextTone::danger));
            text = QStringLiteral("This device is not on a network. Check its Wi-Fi or cable.");
        } else {
            line->addWidget(rowIcon(PosIcon::check, TextTone::muted));
            text = QStringLiteral("Searched network ") + wording + QStringLiteral(": ") + thousands(m_toCheck)
                   + QStringLiteral(" addresses. ") + printerCount(notSetUp) + QStringLiteral(" not set up.");
        }
        auto* label = new QLabel(text);
        label->setObjectName(QStringLiteral("find-printers-summary"));
        label->setWordWrap(true);
        setTextRole(label, TextRole::bodyMedium, TextTone::ink);
        line->addWidget(label, 1);
        return panel;
    }
    panel->setProperty("card", true);
    auto* box = new QHBoxLayout(panel);
    box->setContentsMargins(16, 16, 16, 16);
    box->setSpacing(16);
    box->addWidget(new ProgressSpinner(28, m_container.read(clockProvider)), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* heading = new QLabel(QStringLiteral("Searching this network for printers"));
    setTextRole(heading, TextRole::bodyLarge, TextTone::ink, QFont::Bold);
    texts->addWidget(heading);
    texts->addWidget(noteLabel(wording.isEmpty() ? QStringLiteral("Finding which network this device is on...")
                                                 : QStringLiteral("Network ") + wording,
                               TextTone::ink));
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("find-printers-progress"));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    bar->setRange(0, m_toCheck > 0 ? m_toCheck : 0);
    if (m_toCheck > 0)
        bar->setValue(std::min(m_checked, m_toCheck));
    texts->addWidget(bar);
    QStringList parts;
    if (m_toCheck > 0)
        parts << thousands(m_checked) + QStringLiteral(" of ") + thousands(m_toCheck)
                     + QStringLiteral(" addresses checked");
    if (notSetUp > 0)
        parts << printerCount(notSetUp) + QStringLiteral(" found");
    parts << QStringLiteral("Takes up to a minute");
    auto* progress = noteLabel(parts.join(QStringLiteral(" · ")));
    progress->setObjectName(QStringLiteral("find-printers-counts"));
    texts->addWidget(progress);
    box->addLayout(texts, 1);
    return panel;
}

void FindPrintersPage::redrawNow()
{
    m_redrawDue = false;
    clearLayout(m_body);
    m_bar->setTitle(m_fixing ? QStringLiteral("Find ") + m_fixing->name : QStringLiteral("Find printers"));
    const PrintSetup& setup = m_container.read(printSetupNowProvider);
    const QStringList hosts = setUpHosts();
    const QList<FoundDevice> notSetUp = foundNotSetUp(m_found, hosts, m_ownAddresses);

    if (m_fixing) {
        const QString lead = m_fixing->address.trimmed().isEmpty() ? QStringLiteral("It has no address yet.")
                                                                   : QStringLiteral("It was at ") + m_fixing->address
                                                                         + QStringLiteral(" and is not answering.");
        auto* explanation =
            new QLabel(lead + QStringLiteral(" Switch it on, then pick it below. Test one first to be sure."));
        explanation->setObjectName(QStringLiteral("find-printers-explanation"));
        explanation->setTextFormat(Qt::PlainText);
        explanation->setWordWrap(true);
        setTextRole(explanation, TextRole::bodyMedium, TextTone::ink);
        m_body->addWidget(explanation);
    }
    m_body->addWidget(searchPanel(static_cast<int>(notSetUp.size())));
    if (m_fixing && !m_fixing->address.trimmed().isEmpty()) {
        const auto at = m_found.constFind(hostOf(m_fixing->address));
        if (at != m_found.constEnd() && at->printer()) {
            auto* answers = new QLabel(m_fixing->name + QStringLiteral(" answers at ") + m_fixing->address
                                       + QStringLiteral(" now. Nothing to change."));
            answers->setTextFormat(Qt::PlainText);
            answers->setWordWrap(true);
            setTextRole(answers, TextRole::bodyMedium, TextTone::statusPass);
            m_body->addWidget(answers);
        }
    }

    if (!m_fixing) {
        m_body->addWidget(new SetupSectionHeader(QStringLiteral("SET UP IN BRELVO")));
        const QList<PrinterDevice> printers = setup.printers();
        if (printers.isEmpty())
            m_body->addWidget(noteLabel(QStringLiteral("None yet.")));
        for (const PrinterDevice& printer : printers) {
            const bool blank = printer.address.trimmed().isEmpty();
            const bool found = !blank && m_found.contains(hostOf(printer.address));
            QWidget* icon = nullptr;
            QString state;
            TextTone tone = TextTone::muted;
            if (blank) {
                icon = rowIcon(PosIcon::block, TextTone::muted);
                state = QStringLiteral("No address yet");
            } else if (found) {
                icon = rowIcon(PosIcon::checkCircle, TextTone::statusPass);
                state = QStringLiteral("found");
            } else if (m_searching) {
                icon = new ProgressSpinner(24, m_container.read(clockProvider));
                state = QStringLiteral("looking");
            } else {
                icon = rowIcon(PosIcon::cancel, TextTone::danger);
                state = QStringLiteral("not found here");
                tone = TextTone::danger;
            }
            QList<QPushButton*> buttons;
            if (found) {
                auto* test = setupDialogButton(QStringLiteral("Test"), QStringLiteral("set-up-test-") + printer.id,
                                          SetupButtonLook::outlined);
                connect(test, &QPushButton::clicked, this,
                        [this, printer] { m_tasks.start(testPrint(this, m_container, printer)); });
                buttons << test;
            } else if (!m_searching) {
                auto* find = setupDialogButton(QStringLiteral("Find it"), QStringLiteral("set-up-find-") + printer.id,
                                          SetupButtonLook::outlined);
                connect(find, &QPushButton::clicked, this, [this, printer] { findIt(printer); });
                buttons << find;
            }
            const QString subtitle = blank ? state : printer.address + QStringLiteral("   ") + state;
            auto* row = new SearchRow(icon, printer.name, subtitle, tone, buttons);
            row->setObjectName(QStringLiteral("set-up-row-") + printer.id);
            m_body->addWidget(row);
        }
    }

    m_body->addWidget(new SetupSectionHeader(QStringLiteral("FOUND ON THE NETWORK, NOT SET UP")));
    if (notSetUp.isEmpty()) {
        auto* none = new QHBoxLayout;
        if (m_searching) {
            none->addWidget(new ProgressSpinner(16, m_container.read(clockProvider)));
            none->addWidget(noteLabel(QStringLiteral("Still looking. Printers show here as they answer.")), 1);
        } else {
            none->addWidget(
                noteLabel(QStringLiteral(
                    "None. Check the printer is switched on and plugged into the same network as this device.")),
                1);
        }
        m_body->addLayout(none);
    }
    for (const FoundDevice& device : notSetUp) {
        const std::optional<QString> name = device.name();
        const bool raw = device.openPorts.contains(9100);
        QList<QPushButton*> buttons;
        if (raw) {
            auto* test = setupDialogButton(QStringLiteral("Test"), QStringLiteral("found-test-") + device.address,
                                      SetupButtonLook::outlined);
            connect(test, &QPushButton::clicked, this,
                    [this, device, name] { m_tasks.start(testFoundPrinter(this, m_container, device.address, name)); });
            buttons << test;
        }
        auto* pick = setupDialogButton(m_fixing ? QStringLiteral("Use for ") + m_fixing->name : QStringLiteral("Add"),
                                  QStringLiteral("found-add-") + device.address, SetupButtonLook::filled);
        connect(pick, &QPushButton::clicked, this, [this, device] {
            if (m_fixing)
                m_tasks.start(use(device));
            else
                m_tasks.start(add(device));
        });
        buttons << pick;
        QString subtitle = device.address;
        if (!raw)
            subtitle += QStringLiteral("   Brelvo may not be able to print on it");
        auto* row = new SearchRow(rowIcon(PosIcon::print, TextTone::muted), name.value_or(QStringLiteral("Printer")),
                                  subtitle, TextTone::muted, buttons);
        row->setObjectName(QStringLiteral("found-row-") + device.address);
        m_body->addWidget(row);
    }

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 16, 0, 0);
    auto* notHere = new QLabel(QStringLiteral("Not here?"));
    setTextRole(notHere, TextRole::bodyMedium, TextTone::ink);
    footer->addWidget(notHere);
    auto* typeButton =
        setupDialogButton(QStringLiteral("Type its address"), QStringLiteral("find-printers-type"), SetupButtonLook::outlined);
    typeButton->setIcon(posIcon(PosIcon::textFields, TextTone::accent));
    connect(typeButton, &QPushButton::clicked, this, [this] { m_tasks.start(typeIt()); });
    footer->addWidget(typeButton);
    footer->addStretch(1);
    m_body->addLayout(footer);
    m_body->addStretch(1);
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
    connect(m_field, &QLineEdit::returnPressed, this, [this] { tryAdd(); });
    frame.content->addWidget(m_field);
    auto* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("printer-name-cancel"), SetupButtonLook::text);
    connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    frame.actions->addWidget(cancel);
    m_add = setupDialogButton(QStringLiteral("Add"), QStringLiteral("printer-name-add"), SetupButtonLook::filled);
    connect(m_add, &QPushButton::clicked, this, [this] { tryAdd(); });
    frame.actions->addWidget(m_add);
    QTimer::singleShot(0, m_field, [field = QPointer<QLineEdit>(m_field)] {
        if (field)
            field->setFocus();
    });
}

void PrinterNameDialog::tryAdd()
{
    const QString name = m_field->text().trimmed();
    if (name.isEmpty())
        return;
    m_name = name;
    done(Accepted);
}

QCoro::Task<std::optional<QString>> askPrinterName(QWidget* context)
{
    QPointer<PrinterNameDialog> dialog = new PrinterNameDialog(context);
    co_await awaitDialog(dialog);
    std::optional<QString> name = dialog ? dialog->name() : std::nullopt;
    if (dialog)
        dialog->deleteLater();
    co_return name;
}

QCoro::Task<std::optional<PrinterDevice>> showFindPrinters(QWidget* context, ProviderContainer& container,
                                                           std::optional<PrinterDevice> fixing)
{
    QPointer<QWidget> over = context ? context->window() : nullptr;
    if (!over)
        co_return std::nullopt;
    auto closing = std::make_shared<QPointer<QDialog>>();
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
