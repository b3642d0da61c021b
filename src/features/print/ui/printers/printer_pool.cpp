#include "features/print/ui/printers/printer_pool.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/setup_dialog_frame.h"
#include "core/theme/text_role.h"
#include "features/print/model/register_checks.h"
#include "features/print/ui/printers/find_printers_page.h"
#include "features/print/ui/setup/print_job_dialog.h"
#include "features/print/ui/printers/printer_dialogs.h"
#include "features/print/ui/setup/setup_card_keys.h"
#include "features/print/ui/setup/setup_status_marks.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace brelvo {

namespace {

QLabel* poolText(const QString& text, TextRole role, TextTone tone, std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextRole(label, role, tone, weight);
    return label;
}

QPushButton* poolButton(const QString& text, const QString& key, std::function<void()> pressed, bool plus = false)
{
    QPushButton* button = setupDialogButton(text, key, SetupButtonLook::text);
    if (plus)
        button->setIcon(posIcon(PosIcon::add, TextTone::accent));
    QObject::connect(button, &QPushButton::clicked, button, std::move(pressed));
    return button;
}

QWidget* poolPrinter(ProviderContainer& container, const SetupSnapshot& now, const PrinterDevice& printer,
                     TaskScope& tasks, QPointer<QWidget> context)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("pool-printer-") + printer.id);
    card->setProperty("card", true);
    setSetupCardKey(card, printerCardKey(printer.id));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    const SetupStatus status = now.statusOf(printer);
    const bool blank = printer.address.trimmed().isEmpty();
    const bool failing = status.tone == StatusTone::fail;

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new StatusMark(status, printer.name, 18), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(poolText(printer.name, TextRole::titleMedium, TextTone::ink, QFont::Bold));
    texts->addWidget(poolText(blank ? QStringLiteral("No address") : printer.address + QStringLiteral(" · ") + status.words,
                              TextRole::bodySmall, failing ? TextTone::danger : TextTone::muted));
    header->addLayout(texts, 1);
    if (blank || failing) {
        header->addWidget(poolButton(QStringLiteral("Find it"), QStringLiteral("pool-find"), [&container, &tasks, printer, context] {
            tasks.start([&container, printer, context]() -> QCoro::Task<void> {
                co_await showFindPrinters(context, container, printer);
            });
        }));
    } else {
        QPushButton* test = poolButton(QStringLiteral("Test"), QStringLiteral("pool-test"), [&container, &tasks, printer, context] {
            tasks.start(testPrint(context, container, printer));
        });
        test->setToolTip(QStringLiteral("Print a slip saying what this printer prints and who sends it"));
        header->addWidget(test);
    }
    header->addWidget(poolButton(QStringLiteral("Edit"), QStringLiteral("pool-edit"), [&container, &tasks, printer, context] {
        tasks.start([&container, printer, context]() -> QCoro::Task<void> {
            co_await showPrinterDialog(context, container, printer);
        });
    }));
    column->addLayout(header);

    const QList<JobGroup> groups = JobGroups(now.setup).groupsOn(printer.id);
    const QList<Register> registers = now.registers();
    QList<PrintLineInputs> lines;
    for (const JobGroup& group : groups) {
        QString title = group.what(now.categoryNames());
        if (!group.jobs.first().on)
            title += QStringLiteral(" · off");
        QStringList details;
        if (group.kind() != PrintJobKind::label && registers.size() >= 2)
            details.append((group.kind() == PrintJobKind::receipt ? QStringLiteral("For ") : QStringLiteral("From ")) +
                           group.who(registers));
        PrintJobDialogArgs args{.kind = group.kind(), .job = group.jobs.first(), .siblings = group.jobs.mid(1)};
        lines.append({.kind = group.kind(), .title = title, .details = details, .onTap = [&container, &tasks, args, context] {
                          tasks.start([&container, args, context]() -> QCoro::Task<void> {
                              co_await showPrintJobDialog(context, container, args);
                          });
                      }});
    }
    auto* body = new QVBoxLayout;
    body->setContentsMargins(28, 0, 0, 0);
    auto* panel = new PrintsPanel(lines);
    if (groups.isEmpty())
        panel->layout()->addWidget(poolText(QStringLiteral("Nothing yet."), TextRole::bodyMedium, TextTone::muted));
    body->addWidget(panel);
    auto* adds = new QHBoxLayout;
    const auto addJob = [&](const QString& text, const QString& key, PrintJobKind kind) {
        adds->addWidget(poolButton(text, key, [&container, &tasks, kind, id = printer.id, context] {
            tasks.start([&container, kind, id, context]() -> QCoro::Task<void> {
                co_await showPrintJobDialog(context, container, {.kind = kind, .forPrinters = {id}});
            });
        }, true));
    };
    addJob(QStringLiteral("Add docket"), QStringLiteral("pool-add-docket"), PrintJobKind::docket);
    if (std::none_of(groups.begin(), groups.end(), [](const JobGroup& g) { return g.kind() == PrintJobKind::receipt; }))
        addJob(QStringLiteral("Add receipts"), QStringLiteral("pool-add-receipts"), PrintJobKind::receipt);
    if (groups.isEmpty())
        addJob(QStringLiteral("Use for labels"), QStringLiteral("pool-use-labels"), PrintJobKind::label);
    adds->addStretch(1);
    body->addLayout(adds);
    column->addLayout(body);
    return card;
}

}  // namespace

QWidget* buildPrinterPool(ProviderContainer& container, const SetupSnapshot& now, TaskScope& tasks, QWidget* context)
{
    auto* pool = new QWidget;
    pool->setObjectName(QStringLiteral("printer-pool"));
    auto* column = new QVBoxLayout(pool);
    column->setContentsMargins(16, 16, 16, 96);
    column->setSpacing(12);
    column->addWidget(poolText(QStringLiteral("Every printer in the shop. Any register can print on any of them."),
                               TextRole::bodySmall, TextTone::muted));
    const QList<PrinterDevice> printers = now.setup.printers();
    if (printers.isEmpty())
        column->addWidget(poolText(QStringLiteral("No printers yet. Switch them on, then tap + and Printer."),
                                   TextRole::bodyMedium, TextTone::muted));
    for (const PrinterDevice& printer : printers)
        column->addWidget(poolPrinter(container, now, printer, tasks, context));
    column->addStretch(1);
    return pool;
}

}  // namespace brelvo
