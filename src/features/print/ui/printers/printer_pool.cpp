/*
 * Builds the column of printer cards and turns taps on them into flows. setLooks hands the looks
 * to m_cards, which calls poolPrinter for a card it has to build; that card draws its look and
 * wires its buttons. A tap starts a coroutine in the TaskScope given to the constructor, so a flow
 * is not tied to the card that started it. The container and that scope are held by reference and
 * must outlive the pool, while the context widget is held by a QPointer and may go first.
 */
#include "features/print/ui/printers/printer_pool.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/setup_dialog_frame.h"
#include "core/theme/text_role.h"
#include "features/print/ui/printers/find_printers_page.h"
#include "features/print/ui/printers/printer_dialogs.h"
#include "features/print/ui/registers/register_cards.h"
#include "features/print/ui/setup/print_job_dialog.h"
#include "features/print/ui/setup/setup_card_keys.h"
#include "features/print/ui/setup/setup_status_marks.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace brelvo {

namespace {

// Printer names and subtitles are data, so the format is fixed to plain text: QLabel's automatic
// format would draw a name containing tags as markup.
QLabel* poolText(const QString& text, TextRole role, TextTone tone, std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextRole(label, role, tone, weight);
    return label;
}

// The button is also the context of its own connection, so the handler and the copies it captured
// go when the button goes.
QPushButton* poolButton(const QString& text, const QString& key, std::function<void()> pressed, bool plus = false)
{
    QPushButton* button = setupDialogButton(text, key, SetupButtonLook::text);
    if (plus)
        button->setIcon(posIcon(PosIcon::add, TextTone::accent));
    QObject::connect(button, &QPushButton::clicked, button, std::move(pressed));
    return button;
}

// `look` is only borrowed while the card is built, so the handlers below copy the printer or its
// id. `container` and `tasks` are captured by reference instead.
QWidget* poolPrinter(ProviderContainer& container, const PoolPrinterLook& look, TaskScope& tasks,
                     QPointer<QWidget> context)
{
    const PrinterDevice& printer = look.printer;
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("pool-printer-") + printer.id);
    card->setProperty("card", true);
    setSetupCardKey(card, printerCardKey(printer.id));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new StatusMark(look.status, printer.name, 18), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(poolText(printer.name, TextRole::titleMedium, TextTone::ink, QFont::Bold));
    texts->addWidget(
        poolText(look.subtitle, TextRole::bodySmall, look.subtitleWarns ? TextTone::danger : TextTone::muted));
    header->addLayout(texts, 1);
    // The look decides which of two buttons the card gets: a search for the printer, or a test
    // print. A card never shows both.
    if (look.findIt) {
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
        // showPrinterDialog returns a task with a value, so a small coroutine awaits it and drops
        // the result. testPrint is already a Task<void> and is started directly.
        tasks.start([&container, printer, context]() -> QCoro::Task<void> {
            co_await showPrinterDialog(context, container, printer);
        });
    }));
    column->addLayout(header);

    QList<PrintLineInputs> lines;
    for (const SetupLineLook& line : look.lines)
        lines.append(setupLine(container, line, std::nullopt, tasks, context));
    auto* body = new QVBoxLayout;
    // Lines the panel up with the printer's name: the 18 given to the status mark plus the
    // header's spacing of 10 makes 28.
    body->setContentsMargins(28, 0, 0, 0);
    auto* panel = new PrintsPanel(lines);
    if (look.lines.isEmpty())
        panel->layout()->addWidget(poolText(QStringLiteral("Nothing yet."), TextRole::bodyMedium, TextTone::muted));
    body->addWidget(panel);
    auto* adds = new QHBoxLayout;
    // Captures by reference because it only runs during this build. The click handler inside it
    // outlives the build, so it takes the kind and the id by value, and the job dialog opens with
    // this printer already in forPrinters.
    const auto addJob = [&](const QString& text, const QString& key, PrintJobKind kind) {
        adds->addWidget(poolButton(text, key, [&container, &tasks, kind, id = printer.id, context] {
            tasks.start([&container, kind, id, context]() -> QCoro::Task<void> {
                co_await showPrintJobDialog(context, container, {.kind = kind, .forPrinters = {id}});
            });
        }, true));
    };
    addJob(QStringLiteral("Add docket"), QStringLiteral("pool-add-docket"), PrintJobKind::docket);
    if (look.addReceipts)
        addJob(QStringLiteral("Add receipts"), QStringLiteral("pool-add-receipts"), PrintJobKind::receipt);
    if (look.useForLabels)
        addJob(QStringLiteral("Use for labels"), QStringLiteral("pool-use-labels"), PrintJobKind::label);
    adds->addStretch(1);
    body->addLayout(adds);
    column->addLayout(body);
    return card;
}

}  // namespace

PrinterPool::PrinterPool(ProviderContainer& container, TaskScope& tasks, QWidget* context)
    : m_container(container), m_tasks(tasks), m_context(context)
{
    setObjectName(QStringLiteral("printer-pool"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 96);
    column->setSpacing(12);
    column->addWidget(poolText(QStringLiteral("Every printer in the shop. Any register can print on any of them."),
                               TextRole::bodySmall, TextTone::muted));
    m_empty = poolText(QStringLiteral("No printers yet. Switch them on, then tap + and Printer."), TextRole::bodyMedium,
                       TextTone::muted);
    column->addWidget(m_empty);
    auto* cards = new QVBoxLayout;
    cards->setSpacing(12);
    column->addLayout(cards);
    column->addStretch(1);
    m_cards = std::make_unique<KeyedLooks<QWidget, PoolPrinterLook>>(cards);
}

PrinterPool::~PrinterPool() = default;

// Cards are matched by printer id, so an id must stay the same between calls for its card to be
// kept. The empty-state text is switched here, since m_cards only manages the cards' own layout.
void PrinterPool::setLooks(const QList<PoolPrinterLook>& looks)
{
    m_empty->setVisible(looks.isEmpty());
    m_cards->set(
        looks, [](const PoolPrinterLook& look) { return look.printer.id; },
        [this](const PoolPrinterLook& look) { return poolPrinter(m_container, look, m_tasks, m_context); });
}

QList<QWidget*> PrinterPool::cards() const
{
    return m_cards->widgets();
}

}  // namespace brelvo
