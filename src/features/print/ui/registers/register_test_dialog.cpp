#include "features/print/ui/registers/register_test_dialog.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/clear_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_banner.h"
#include "core/app_tasks.h"
#include "core/audit/audit_service.h"
#include "core/theme/text_role.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/services/setup/register_test.h"
#include "features/print/ui/printers/find_printers_page.h"
#include "common_widgets/setup_dialog_frame.h"
#include "features/print/ui/setup/setup_status_marks.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace brelvo {

void logRegisterTest(ProviderContainer& container, const RegisterTestReport& report)
{
    const Register* till = report.wholeShop ? nullptr : report.till();
    QJsonObject details{{QStringLiteral("testNumber"), report.number},
                        {QStringLiteral("registerName"), till ? till->name : QStringLiteral("Whole shop")},
                        {QStringLiteral("runFrom"), report.runFromText()},
                        {QStringLiteral("problems"), report.problems()},
                        {QStringLiteral("complete"), !report.running},
                        {QStringLiteral("report"), report.toText()}};
    // The trail never fails and the dialog need not wait for it; the record outlives the dialog.
    container.read(appTasksProvider)
        .start(container.read(auditServiceProvider)
                   .logEvent(AuditAction::registerTested, std::move(details),
                             till ? QStringLiteral("REGISTER") : QStringLiteral("SITE"),
                             till ? std::optional<QString>(till->id) : std::nullopt));
}

namespace {

enum class LineIcon { tone, question };

// A status line: the tone's icon (a spinner while checking), the text, a muted detail and, at
// the right, whatever the caller adds.
QWidget* statusLine(std::optional<StatusTone> tone, const QString& text, const QString& detail = {},
                    LineIcon icon = LineIcon::tone, QWidget* trailing = nullptr)
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("test-line"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    if (tone) {
        const PosIcon glyph = icon == LineIcon::question ? PosIcon::help : statusToneIcon(*tone);
        row->addWidget(new IconView(posIcon(glyph, textToneOf(*tone)), 20), 0, Qt::AlignTop);
    } else {
        auto* spinner = new ProgressSpinner(16);
        row->addWidget(spinner, 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("test-line-text"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextRole(label, TextRole::bodyMedium, TextTone::ink);
    texts->addWidget(label);
    if (!detail.isEmpty()) {
        auto* more = noteLabel(detail);
        more->setTextFormat(Qt::PlainText);
        texts->addWidget(more);
    }
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignTop);
    return line;
}

QLabel* heading(const QString& text, TextRole role)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextRole(label, role, TextTone::ink);
    return label;
}

QString printerName(const PrinterDevice& printer)
{
    return printer.address.trimmed().isEmpty()
               ? printer.name
               : printer.name + QStringLiteral(" (") + printer.address + QStringLiteral(")");
}

struct PrinterLine {
    std::optional<StatusTone> tone;
    QString text;
    LineIcon icon = LineIcon::tone;
};

PrinterLine printerLine(const PrinterTest& test)
{
    const QString p = printerName(test.printer);
    const bool used = !test.uses.isEmpty();
    if (!test.outcome)
        return {std::nullopt, p + QStringLiteral(": sending a test slip...")};
    switch (*test.outcome) {
    case PrinterTestOutcome::sent:
        if (test.printed == true)
            return {StatusTone::pass, p + QStringLiteral(": printed.")};
        if (test.printed == false)
            return {StatusTone::fail, p + QStringLiteral(": sent, but did not print.")};
        return {StatusTone::actionRequired, p + QStringLiteral(": test slip sent. Did it print?")};
    case PrinterTestOutcome::answered:
        return {StatusTone::pass,
                p + QStringLiteral(": answered. No slip sent: ")
                    + (used ? QStringLiteral("it prints labels") : QStringLiteral("nothing prints on it yet"))
                    + QStringLiteral(".")};
    case PrinterTestOutcome::notReached:
        if (!used)
            return {StatusTone::actionRequired,
                    p + QStringLiteral(": this device could not reach it. Nothing prints on it yet.")};
        return {StatusTone::fail,
                p
                    + QStringLiteral(": this device could not reach it. Check it is on, and on the same "
                                     "network as this device.")};
    case PrinterTestOutcome::otherNetwork:
        return {StatusTone::neutral, p + QStringLiteral(": not on this device's network, so not tested."),
                LineIcon::question};
    case PrinterTestOutcome::noAddress:
        if (!used)
            return {StatusTone::neutral, p + QStringLiteral(": has no address yet. Nothing prints on it.")};
        return {StatusTone::fail, p + QStringLiteral(": has no address, so nothing prints on it.")};
    }
    return {std::nullopt, p};
}

QString slipCount(qsizetype count)
{
    if (count == 0)
        return QStringLiteral("Test");
    if (count == 1)
        return QStringLiteral("Test and print 1 slip");
    return QStringLiteral("Test and print ") + QString::number(count) + QStringLiteral(" slips");
}

}  // namespace

TestConfirmation testConfirmation(const QList<PrinterDevice>& slipPrinters, const std::optional<Register>& till)
{
    TestConfirmation asked;
    asked.title =
        till ? QStringLiteral("Test ") + till->name + QStringLiteral("?") : QStringLiteral("Test everything?");
    QStringList paragraphs;
    paragraphs << (till ? QStringLiteral("Checks ") + till->name
                              + QStringLiteral(
                                  "'s setup, and asks the card company about its card terminal. No money moves.")
                        : QStringLiteral("Checks every register's setup, and asks the card company about each card "
                                         "terminal. No money moves."));
    if (!slipPrinters.isEmpty()) {
        QStringList names;
        for (const PrinterDevice& printer : slipPrinters)
            names << printer.name;
        QString slips = slipPrinters.size() == 1
                            ? QStringLiteral("Prints one test slip, on ") + names.first() + QStringLiteral(".")
                            : QStringLiteral("Prints one test slip on each of ")
                                  + (till ? QStringLiteral("its") : QStringLiteral("the shop's")) + QStringLiteral(" ")
                                  + QString::number(slipPrinters.size()) + QStringLiteral(" printers: ")
                                  + names.join(QStringLiteral(", ")) + QStringLiteral(".");
        slips +=
            QStringLiteral(" Each slip shows a test code in large letters, the printer's name, and what it prints");
        if (till)
            slips += QStringLiteral(" for ") + till->name;
        slips += QStringLiteral(". Check each one came out and lists what you expect, then answer Yes or No for it.");
        paragraphs << slips;
    }
    if (!till)
        paragraphs << QStringLiteral(
            "Then it searches the network for printers, which can take a minute. You do not need to wait for it.");
    asked.text = paragraphs.join(QStringLiteral("\n\n"));
    asked.start = slipCount(slipPrinters.size());
    return asked;
}

RegisterTestDialog::RegisterTestDialog(ProviderContainer& container, std::optional<Register> till, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_till(std::move(till)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "RegisterTestDialog"); })
{
    setObjectName(QStringLiteral("register-test-dialog"));
    const CancellationToken alive = m_tasks.token();
    ProviderContainer* app = &container;
    // The report comes back from the start, after the actions are given: they find it here.
    auto started = std::make_shared<std::weak_ptr<RegisterTestReport>>();
    m_report = startRegisterTest(
        container, m_till,
        [this, alive] {
            if (!alive.isCancelled())
                redraw();
        },
        [app, started] {
            // Closed before the search ended: recorded again, now complete.
            const std::shared_ptr<RegisterTestReport> report = started->lock();
            if (report && report->closed)
                logRegisterTest(*app, *report);
        });
    *started = m_report;
    const SetupDialogFrame frame =
        buildSetupDialogFrame(this,
                              QStringLiteral("Test ") + m_report->number + QStringLiteral(": ")
                                  + (m_till ? m_till->name : QStringLiteral("the whole shop")),
                              kWidth);
    m_body = frame.content;
    m_copy = setupDialogButton(QStringLiteral("Copy"), QStringLiteral("register-test-copy"), SetupButtonLook::text);
    m_copy->setIcon(posIcon(PosIcon::copy, TextTone::accent));
    connect(m_copy, &QPushButton::clicked, this, [this] { copy(); });
    frame.actions->addWidget(m_copy);
    m_done = setupDialogButton(QStringLiteral("Done"), QStringLiteral("register-test-done"), SetupButtonLook::filled);
    connect(m_done, &QPushButton::clicked, this, [this] { done(Accepted); });
    frame.actions->addWidget(m_done);
    redraw();
}

RegisterTestDialog::~RegisterTestDialog() = default;

QPushButton* RegisterTestDialog::answerButton(const QString& printerId, bool printed) const
{
    return findChild<QPushButton*>((printed ? QStringLiteral("test-printed-yes-") : QStringLiteral("test-printed-no-"))
                                   + printerId);
}

void RegisterTestDialog::done(int result)
{
    if (!m_report->closed) {
        m_report->closed = true;
        logRegisterTest(m_container, *m_report);
    }
    QDialog::done(result);
}

void RegisterTestDialog::copy()
{
    QGuiApplication::clipboard()->setText(m_report->toText());
    SnackBar::showOn(this, QStringLiteral("Copied. Paste it into an email."));
}

void RegisterTestDialog::redraw()
{
    // The test may report before the dialog is built.
    if (!m_body || !m_report)
        return;
    clearLayout(m_body);
    const RegisterTestReport& report = *m_report;
    QString runFrom =
        QStringLiteral("Run from ") + report.runFromText() + QStringLiteral(", ") + report.when() + QStringLiteral(".");
    if (!report.deviceAddresses.isEmpty())
        runFrom +=
            QStringLiteral(" This device is on network ") + networksText(report.deviceAddresses) + QStringLiteral(".");
    auto* from = noteLabel(runFrom);
    from->setObjectName(QStringLiteral("register-test-run-from"));
    from->setTextFormat(Qt::PlainText);
    m_body->addWidget(from);

    // The verdict.
    const TestVerdict verdict = report.verdict();
    if (verdict == TestVerdict::checking) {
        m_body->addWidget(statusLine(std::nullopt, report.verdictText()));
    } else {
        StatusTone tone = StatusTone::pass;
        QString title = QStringLiteral("Working");
        QString text = report.verdictText();
        StatusBannerOptions options;
        switch (verdict) {
        case TestVerdict::problems:
            tone = StatusTone::fail;
            title = QStringLiteral("Problems found");
            break;
        case TestVerdict::askPrinted:
            tone = StatusTone::actionRequired;
            title = QStringLiteral("Did the slips print?");
            break;
        case TestVerdict::cannotTell:
            tone = StatusTone::neutral;
            title = QStringLiteral("Cannot tell from here");
            text = report.printersCannotTellText().value_or(QString());
            options.glyph = PosIcon::help;
            break;
        case TestVerdict::ok:
        case TestVerdict::checking: break;
        }
        options.title = title;
        auto* banner = new StatusBanner(tone, text, options);
        banner->setObjectName(QStringLiteral("register-test-verdict"));
        m_body->addWidget(banner);
    }

    // The registers.
    m_body->addWidget(heading(report.wholeShop ? QStringLiteral("Registers")
                                               : QStringLiteral("What ") + (m_till ? m_till->name : QString())
                                                     + QStringLiteral(" uses"),
                              TextRole::titleMedium));
    m_body->addWidget(noteLabel(report.wholeShop
                                    ? QStringLiteral("Each register's setup and card terminal.")
                                    : QStringLiteral("Its setup, card terminal and printers, each checked from this "
                                                     "device. Each printer is sent a test slip.")));
    for (const RegisterPart& part : report.parts) {
        if (report.wholeShop) {
            m_body->addWidget(
                heading(part.till.name + (part.switchedOff ? QStringLiteral(": switched off, not tested") : QString()),
                        TextRole::labelLarge));
            if (part.switchedOff)
                continue;
        }
        if (part.setupProblems.isEmpty())
            m_body->addWidget(statusLine(StatusTone::pass, QStringLiteral("Setup: nothing to fix.")));
        for (const QString& problem : part.setupProblems)
            m_body->addWidget(statusLine(StatusTone::fail, QStringLiteral("Setup: ") + problem));
        if (!part.terminalName) {
            m_body->addWidget(statusLine(StatusTone::neutral, QStringLiteral("No card terminal.")));
        } else if (!part.terminal) {
            m_body->addWidget(statusLine(std::nullopt, QStringLiteral("Card terminal (") + *part.terminalName
                                                           + QStringLiteral("): asking ") + *part.terminalName
                                                           + QStringLiteral("...")));
        } else {
            m_body->addWidget(
                statusLine(part.terminal->ok ? StatusTone::pass : StatusTone::fail,
                           QStringLiteral("Card terminal (") + *part.terminalName + QStringLiteral("): ")
                               + part.terminal->message,
                           part.terminal->detail ? QStringLiteral("Reply: ") + *part.terminal->detail : QString()));
        }
    }

    // The printers.
    m_body->addWidget(
        heading(QStringLiteral("Printers"), report.wholeShop ? TextRole::titleMedium : TextRole::labelLarge));
    if (report.wholeShop)
        m_body->addWidget(noteLabel(QStringLiteral(
            "Each printer once, from this device. Those that print receipts or dockets are sent a test slip.")));
    if (report.printers.isEmpty())
        m_body->addWidget(statusLine(StatusTone::neutral, report.wholeShop
                                                              ? QStringLiteral("No printers set up.")
                                                              : QStringLiteral("No printers for this register.")));
    if (const std::optional<QString> cannotTell = report.printersCannotTellText())
        m_body->addWidget(statusLine(StatusTone::neutral, QStringLiteral("Cannot tell from here. ") + *cannotTell, {},
                                     LineIcon::question));
    for (qsizetype index = 0; index < report.printers.size(); ++index) {
        const PrinterTest& test = report.printers[index];
        const PrinterLine line = printerLine(test);
        QStringList uses;
        for (const QString& use : test.uses)
            uses << QStringLiteral("Used for ") + use;
        QWidget* answer = nullptr;
        if (test.outcome == PrinterTestOutcome::sent) {
            answer = new QWidget;
            auto* pair = new QHBoxLayout(answer);
            pair->setContentsMargins(0, 0, 0, 0);
            pair->setSpacing(4);
            for (const bool printed : {true, false}) {
                auto* button =
                    setupDialogButton(printed ? QStringLiteral("Yes") : QStringLiteral("No"),
                                 (printed ? QStringLiteral("test-printed-yes-") : QStringLiteral("test-printed-no-"))
                                     + test.printer.id,
                                 test.printed == printed ? SetupButtonLook::filled : SetupButtonLook::outlined);
                connect(button, &QPushButton::clicked, this, [this, index, printed] {
                    if (index >= m_report->printers.size() || m_report->printers[index].printed == printed)
                        return;
                    m_report->printers[index].printed = printed;
                    redraw();
                });
                pair->addWidget(button);
            }
        }
        m_body->addWidget(statusLine(line.tone, line.text, uses.join(QLatin1Char('\n')), line.icon, answer));
    }

    // The network.
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    m_body->addWidget(rule);
    m_body->addWidget(heading(QStringLiteral("Everything on this network"), TextRole::titleMedium));
    m_body->addWidget(noteLabel(QStringLiteral(
        "A full search of this device's network for anything that answers, set up in Brelvo or not. It finds a printer "
        "that has moved, or one that was never added. It can take a minute; the result above does not wait for it.")));
    if (report.running || !report.scan) {
        m_body->addWidget(statusLine(std::nullopt, report.checked()
                                                       ? QStringLiteral("Searching. This can take a minute.")
                                                       : QStringLiteral("Waits for the test slips, then searches.")));
    } else {
        const NetworkScan& scan = *report.scan;
        const qsizetype answered = scan.found.size();
        auto* summary =
            new QLabel(QStringLiteral("Searched ") + scan.rangesText() + QStringLiteral(". ")
                       + QString::number(answered) + QStringLiteral(" ")
                       + (answered == 1 ? QStringLiteral("thing answered") : QStringLiteral("things answered"))
                       + QStringLiteral("."));
        summary->setObjectName(QStringLiteral("register-test-searched"));
        summary->setTextFormat(Qt::PlainText);
        summary->setWordWrap(true);
        setTextRole(summary, TextRole::bodyMedium, TextTone::ink);
        m_body->addWidget(summary);
        const QList<FoundDevice> notSetUp = scan.notSetUp();
        for (const PrinterDevice& missing : scan.missing())
            m_body->addWidget(
                statusLine(StatusTone::actionRequired,
                           QStringLiteral("Nothing answered at ") + missing.name + QStringLiteral("'s address, ")
                               + missing.address + QStringLiteral(".")
                               + (notSetUp.isEmpty() ? QString()
                                                     : QStringLiteral(" It may have moved to a printer below "
                                                                      "that is not set up."))));
        for (const FoundDevice& device : scan.ordered()) {
            const bool unknown = std::any_of(notSetUp.begin(), notSetUp.end(), [&device](const FoundDevice& other) {
                return other.address == device.address;
            });
            const StatusTone tone =
                unknown ? StatusTone::actionRequired : (device.printer() ? StatusTone::pass : StatusTone::neutral);
            m_body->addWidget(statusLine(tone, scan.describe(device)));
        }
        if (!notSetUp.isEmpty()) {
            auto* find = setupDialogButton(QStringLiteral("Find printers, to add them"),
                                      QStringLiteral("register-test-find"), SetupButtonLook::outlined);
            find->setIcon(posIcon(PosIcon::search, TextTone::accent));
            connect(find, &QPushButton::clicked, this, [this] {
                m_tasks.start([this]() -> QCoro::Task<void> {
                    QCoro::Task<std::optional<PrinterDevice>> finding = showFindPrinters(this, m_container);
                    co_await std::move(finding);
                });
            });
            m_body->addWidget(find, 0, Qt::AlignLeft);
        }
    }
    m_body->addStretch(1);
}

namespace {

QCoro::Task<void> runTest(QWidget* context, ProviderContainer& container, std::optional<Register> till)
{
    const QPointer<QWidget> screen = context;
    const TestConfirmation asked =
        testConfirmation(testSlipPrinters(container.read(printSetupNowProvider), till), till);
    QCoro::Task<std::optional<bool>> asking =
        showAlertDialog(context, asked.title, asked.text, QStringLiteral("Cancel"), asked.start);
    const std::optional<bool> answer = co_await std::move(asking);
    if (answer != true || !screen)
        co_return;
    QPointer<RegisterTestDialog> dialog = new RegisterTestDialog(container, std::move(till), screen);
    co_await awaitDialog(dialog);
    if (dialog)
        dialog->deleteLater();
}

}  // namespace

QCoro::Task<void> showRegisterTest(QWidget* context, ProviderContainer& container, Register till)
{
    return runTest(context, container, std::move(till));
}

QCoro::Task<void> showShopTest(QWidget* context, ProviderContainer& container)
{
    return runTest(context, container, std::nullopt);
}

}  // namespace brelvo
