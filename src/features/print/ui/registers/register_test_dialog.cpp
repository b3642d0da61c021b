/*
 * Asks staff to confirm a test of one register or of the whole shop, then runs it in a dialog that
 * fills in as results arrive. runTest builds the confirmation and, on a yes, creates the dialog,
 * whose constructor starts the test. The test and the dialog share one report: the Yes and No taps
 * write into it, and redraw turns its present state into lines. Closing the dialog marks the
 * report closed and writes an audit record, and a search that ends after that writes a second one.
 */
#include "features/print/ui/registers/register_test_dialog.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_banner.h"
#include "core/app_tasks.h"
#include "core/audit/audit_service.h"
#include "core/theme/text_role.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/services/setup/register_test.h"
#include "features/print/services/setup/register_test_view.h"
#include "features/print/ui/printers/find_printers_page.h"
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

// Reads the report as it stands at the moment of the call, so the same test logged twice gives two
// records with the same number but perhaps different problems and a different "complete".
void logRegisterTest(ProviderContainer& container, const RegisterTestReport& report)
{
    // Null for a whole-shop run, and also when till() itself gives null. Both then log as "Whole
    // shop" with the type "SITE" and no id, while a register logs its name, "REGISTER" and its id.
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

// Which glyph a line with a tone shows: the tone's own, or the help mark. The colour comes from
// the tone either way.
enum class LineIcon { tone, question };

// A status line: the tone's icon (a spinner while checking), the text, a muted detail and, at
// the right, whatever the caller adds.
QWidget* statusLine(std::optional<StatusTone> tone, const QString& text, const QString& detail = {},
                    LineIcon icon = LineIcon::tone, QWidget* trailing = nullptr)
{
    // Built without a parent: the caller has to put the line into a layout or it is never freed.
    // Everything added below, `trailing` included, becomes a child of the line and goes with it.
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("test-line"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    // No tone means the check is still going on, so a spinner takes the icon's place and `icon`
    // has no effect.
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
    // Register and printer names can appear in these texts. Plain text shows them letter for
    // letter, where a label left to itself would read something like "<b>Bar</b>" as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextRole(label, TextRole::bodyMedium, TextTone::ink);
    texts->addWidget(label);
    if (!detail.isEmpty()) {
        auto* more = noteLabel(detail);
        more->setTextFormat(Qt::PlainText);
        texts->addWidget(more);
    }
    // The stretch of 1 gives the texts the spare width, which keeps the trailing buttons at the
    // right edge and lets long text wrap.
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

// The start button's words: 0 gives "Test", 1 gives "Test and print 1 slip" and 3 gives "Test and
// print 3 slips".
QString slipCount(qsizetype count)
{
    if (count == 0)
        return QStringLiteral("Test");
    if (count == 1)
        return QStringLiteral("Test and print 1 slip");
    return QStringLiteral("Test and print ") + QString::number(count) + QStringLiteral(" slips");
}

}  // namespace

// Builds the text from one to three paragraphs: what is checked, then the slips if there are
// printers for them, then the network search if no register is given. A register without slip
// printers therefore gets the first paragraph alone.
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
        // For a register "Bar" with the printers "Kitchen" and "Counter" this reads "Prints one
        // test slip on each of its 2 printers: Kitchen, Counter. Each slip shows a test code in
        // large letters, the printer's name, and what it prints for Bar." A single printer is
        // named without a count.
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
    // The progress callback holds `this`, so it needs a token of its own to ask whether the dialog
    // is still there. The token is copied into the callback and can be asked without touching the
    // dialog.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer* app = &container;
    // The report comes back from the start, after the actions are given: they find it here.
    auto started = std::make_shared<std::weak_ptr<RegisterTestReport>>();
    // The two callbacks live by different rules. The first draws and does nothing once the
    // dialog's tasks are cancelled. The second may run after the dialog is gone, so it holds the
    // container and the report's weak pointer and never `this`.
    m_report = startRegisterTest(
        container, m_till,
        [this, alive] {
            if (!alive.isCancelled())
                redraw();
        },
        [app, started] {
            // Closed before the search ended: recorded again, now complete.
            const std::shared_ptr<RegisterTestReport> report = started->lock();
            // No record here while the dialog is open, because done() will write it with the
            // answers given by then. The lock gives null if the report is gone, or if this runs
            // before the constructor has stored it in `started`.
            if (report && report->closed)
                logRegisterTest(*app, *report);
        });
    *started = m_report;
    // The title carries the test's number, which is read from the report, so the frame can only be
    // built after the test has started.
    const SetupDialogFrame frame =
        buildSetupDialogFrame(this,
                              QStringLiteral("Test ") + m_report->number + QStringLiteral(": ")
                                  + (m_till ? m_till->name : QStringLiteral("the whole shop")),
                              kWidth);
    // The lines alone fill the column, kept at its top.
    frame.content->setAlignment(Qt::AlignTop);
    // From here on redraw has somewhere to draw. Calls before this point return without effect,
    // and the redraw at the end of the constructor shows whatever they would have shown.
    m_lines = std::make_unique<KeyedLooks<QWidget, RegisterTestLine>>(frame.content);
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

// Finds the button by the object name that answerButtons gives it, so the two prefixes must stay
// the same in both places. Gives null while no line asks about that printer.
QPushButton* RegisterTestDialog::answerButton(const QString& printerId, bool printed) const
{
    return findChild<QPushButton*>((printed ? QStringLiteral("test-printed-yes-") : QStringLiteral("test-printed-no-"))
                                   + printerId);
}

void RegisterTestDialog::done(int result)
{
    // The flag keeps a second call from logging again. It is set on the shared report, not on the
    // dialog, because the end of the search has to see it after the dialog has been deleted.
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
    if (!m_lines || !m_report)
        return;
    QList<RegisterTestLine> lines = registerTestLines(*m_report, m_till ? m_till->name : QString());
    QStringList keys;
    for (const RegisterTestLine& line : lines)
        keys.append(line.key);
    // m_lines tells lines apart by key, so two lines with one key could not both be followed. The
    // new keys are written back by position, which relies on getting one key per line in the same
    // order.
    keys = distinctKeys(keys);
    for (qsizetype index = 0; index < lines.size(); ++index)
        lines[index].key = keys[index];
    m_lines->set(lines, &RegisterTestLine::key, [this](const RegisterTestLine& line) { return buildLine(line); });
}

// Makes a new widget for one line and leaves its placing to m_lines. Some kinds also get a fixed
// object name, by which they can be found in the dialog.
QWidget* RegisterTestDialog::buildLine(const RegisterTestLine& line)
{
    using Kind = RegisterTestLine::Kind;
    switch (line.kind) {
    case Kind::note: {
        QLabel* note = noteLabel(line.text);
        // Compared after redraw has made the keys distinct, so the line is recognised only if its
        // key came through unchanged.
        if (line.key == QStringLiteral("run-from")) {
            note->setObjectName(QStringLiteral("register-test-run-from"));
            note->setTextFormat(Qt::PlainText);
        }
        return note;
    }
    case Kind::verdict: {
        // Without a tone there is no verdict yet: the text stands beside a spinner, and the banner
        // replaces it once a tone is set.
        if (!line.tone)
            return statusLine(std::nullopt, line.text);
        StatusBannerOptions options;
        options.title = line.title;
        if (line.question)
            options.glyph = PosIcon::help;
        auto* banner = new StatusBanner(*line.tone, line.text, options);
        banner->setObjectName(QStringLiteral("register-test-verdict"));
        return banner;
    }
    case Kind::title: return heading(line.text, TextRole::titleMedium);
    case Kind::label: return heading(line.text, TextRole::labelLarge);
    case Kind::status:
        return statusLine(line.tone, line.text, line.detail, line.question ? LineIcon::question : LineIcon::tone,
                          answerButtons(line));
    case Kind::rule: {
        auto* rule = new QFrame;
        rule->setFrameShape(QFrame::HLine);
        return rule;
    }
    case Kind::searched: {
        auto* summary = new QLabel(line.text);
        summary->setObjectName(QStringLiteral("register-test-searched"));
        summary->setTextFormat(Qt::PlainText);
        summary->setWordWrap(true);
        setTextRole(summary, TextRole::bodyMedium, TextTone::ink);
        return summary;
    }
    case Kind::find: {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        auto* find = setupDialogButton(line.text, QStringLiteral("register-test-find"), SetupButtonLook::outlined);
        find->setIcon(posIcon(PosIcon::search, TextTone::accent));
        // Runs in the dialog's own task scope, which also receives a failure. The printer that the
        // search page returns is not used here.
        connect(find, &QPushButton::clicked, this, [this] {
            m_tasks.start([this]() -> QCoro::Task<void> {
                QCoro::Task<std::optional<PrinterDevice>> finding = showFindPrinters(this, m_container);
                co_await std::move(finding);
            });
        });
        row->addWidget(find);
        // The stretch takes the rest of the row, so the button keeps its natural width instead of
        // filling the column.
        row->addStretch(1);
        return holder;
    }
    }
    // Reached only by a kind the switch does not name. An empty widget is given so that the caller
    // always has something to place.
    return new QWidget;
}

QWidget* RegisterTestDialog::answerButtons(const RegisterTestLine& line)
{
    if (!line.asksPrinted)
        return nullptr;
    auto* answer = new QWidget;
    auto* pair = new QHBoxLayout(answer);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(4);
    // The position of the printer in the report's list, not its id. The click handler keeps a copy
    // of it, as `line` is only borrowed for this call.
    const qsizetype index = *line.asksPrinted;
    // Yes comes first, then No. The button matching the recorded answer is filled and the other is
    // outlined.
    for (const bool printed : {true, false}) {
        auto* button =
            setupDialogButton(printed ? QStringLiteral("Yes") : QStringLiteral("No"),
                              (printed ? QStringLiteral("test-printed-yes-") : QStringLiteral("test-printed-no-"))
                                  + line.printerId,
                              line.printed == printed ? SetupButtonLook::filled : SetupButtonLook::outlined);
        connect(button, &QPushButton::clicked, this, [this, index, printed] {
            // The position was taken when the button was built, so it is checked against the list
            // as it is now. Tapping the answer already recorded changes nothing, while No after
            // Yes replaces it and redraws.
            if (index >= m_report->printers.size() || m_report->printers[index].printed == printed)
                return;
            m_report->printers[index].printed = printed;
            redraw();
        });
        pair->addWidget(button);
    }
    return answer;
}

namespace {

QCoro::Task<void> runTest(QWidget* context, ProviderContainer& container, std::optional<Register> till)
{
    // The wait for the answer can outlast the screen that asked. The guarded pointer turns null if
    // that happens, where `context` would be left dangling.
    const QPointer<QWidget> screen = context;
    const TestConfirmation asked =
        testConfirmation(testSlipPrinters(container.read(printSetupNowProvider), till), till);
    QCoro::Task<std::optional<bool>> asking =
        showAlertDialog(context, asked.title, asked.text, QStringLiteral("Cancel"), asked.start);
    const std::optional<bool> answer = co_await std::move(asking);
    // Compares with true so that both Cancel and a dismissal without an answer stop here, before
    // any test is started.
    if (answer != true || !screen)
        co_return;
    // The dialog is a child of the screen's window and can be deleted with it during the wait. The
    // guarded pointer is then null and the deletion below is skipped.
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

// No register is what makes it a whole-shop test, in the confirmation, the title and the audit
// record alike.
QCoro::Task<void> showShopTest(QWidget* context, ProviderContainer& container)
{
    return runTest(context, container, std::nullopt);
}

}  // namespace brelvo
