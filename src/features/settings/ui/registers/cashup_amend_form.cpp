/*
 * Builds the dialog for correcting a cash-up and keeps it in step with its controller. An edit in
 * any field goes through takeTexts, which hands the whole set of texts to the controller, and
 * redraw then shows the controller's new view; the dialog works out no differences itself.
 * Counting and saving wait for answers, so they run as tasks in the dialog's task scope. The
 * controller works back on the dialog through the port methods for redrawing, confirming,
 * reporting a failure and finishing. The function at the end opens the dialog, waits for its
 * outcome and disposes of it.
 */
#include "features/settings/ui/registers/cashup_amend_form.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "features/settings/ui/registers/cash_count_form.h"
#include "features/settings/ui/registers/close_register_page.h"
#include "utils/error_handlers.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brelvo {

namespace {

constexpr int kAmendFieldWidth = 88;

QLabel* amendMuted(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextRole(label, TextRole::bodySmall, TextTone::muted);
    return label;
}

QFrame* amendDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("divider"));
    return line;
}

}  // namespace

// The order of the setup calls matters. The body creates the fields and rows that takeTexts and
// redraw look up, the actions connect the note and reason after the note has been filled, and the
// closing redraw sets the differences, totals, pending box and buttons for the first time.
CashupAmendDialog::CashupAmendDialog(ProviderContainer& container, Cashup cashup, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_controller(container, std::move(cashup), *this),
      m_note(new QLineEdit),
      m_reason(new QLineEdit),
      m_pendingBox(new QFrame),
      m_pending(new QLabel),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))),
      m_save(new QPushButton(QStringLiteral("Save correction"))),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "CashupAmendDialog"); })
{
    setObjectName(QStringLiteral("cashup-amend-dialog"));
    setModal(true);
    QFrame* card = inWindowCard(this);
    card->setMinimumWidth(320);
    card->setMaximumSize(620, 720);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(8);
    setupHeading(column);
    setupBody(column);
    setupActions(column);
    redraw();
}

void CashupAmendDialog::setupHeading(QVBoxLayout* column)
{
    auto* heading = new QLabel(QStringLiteral("Correct this cashup"));
    setTextRole(heading, TextRole::headlineSmall, TextTone::ink);
    column->addWidget(heading);
    column->addWidget(amendMuted(
        QStringLiteral("The corrected figures become the cashup. What they were, who changed them and why is kept on the record.")));
}

void CashupAmendDialog::setupBody(QVBoxLayout* column)
{
    // A reference into the controller's own state, not a copy. Nothing may call takeTexts while
    // the body is built from it, which is why fields are filled before they are connected.
    const CashupAmendStart& start = m_controller.typed();
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 8, 0, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // The names take whatever width is left. With the card at its minimum of 320, the margins take
    // 48, the other three columns at least 56 + 88 + 64 = 208 and the gaps 18, which leaves at
    // most 46 for the names.
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(1, 56);
    grid->setColumnMinimumWidth(2, kAmendFieldWidth);
    grid->setColumnMinimumWidth(3, 64);
    int row = setupFigures(grid, start);
    setupNotes(grid, row++, start);
    setupPending(grid, row++);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("amend-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Without a sideways scroll bar the content has to fit the width, so the long labels wrap.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
}

// The figures: expected beside counted, with the difference, by row.
int CashupAmendDialog::setupFigures(QGridLayout* grid, const CashupAmendStart& start)
{
    // The headings take grid row 0, so the figures start at row 1. They do not wrap, unlike the
    // other muted labels.
    const auto head = [&](const char* text, int col, Qt::Alignment align) {
        QLabel* label = amendMuted(QString::fromUtf8(text));
        label->setWordWrap(false);
        grid->addWidget(label, 0, col, align);
    };
    head("EXPECTED", 1, Qt::AlignRight);
    head("COUNTED", 2, Qt::AlignHCenter);
    head("DIFFERENCE", 3, Qt::AlignRight);

    // One view serves for all the expected figures. They are written here once, and redraw does
    // not touch them again.
    const CashupAmendView first = m_controller.view();
    const auto expectedText = [&](const QString& label) {
        const CashupAmendRow* shown = first.row(label);
        // A label the view does not know leaves the cell empty.
        return shown ? shown->expected : QString();
    };
    int row = 1;
    // Registers a row for redraw, which finds its figures by this label, so the label must be
    // spelled as in the controller's view. It places the cell on the current `row` and must
    // therefore run before the caller moves on to the next one.
    const auto addDifference = [&](const QString& label, QLabel* counted) {
        auto* difference = new QLabel;
        difference->setObjectName(QStringLiteral("difference-") + label);
        difference->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(difference, row, 3);
        m_rows.append(Row{.label = label, .counted = counted, .difference = difference});
    };
    const auto addInput = [&](const char* key, const char* label, const QString& text, QString hint = {},
                              std::function<void()> onTap = {}) {
        auto* name = new QLabel(QString::fromUtf8(label));
        name->setWordWrap(true); // the names give way first on a phone
        setTextRole(name, TextRole::titleMedium, TextTone::ink, QFont::Normal);
        grid->addWidget(name, row, 0);
        auto* shownExpected = new QLabel(expectedText(QString::fromUtf8(label)));
        shownExpected->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(shownExpected, row, 1);
        auto* field = new CountInputField(kAmendFieldWidth, CountInputMode::money, std::move(hint), std::move(onTap),
                                          Qt::AlignRight | Qt::AlignVCenter);
        field->setObjectName(QStringLiteral("amend-") + QString::fromUtf8(key));
        // The text is set before the signal is connected. The other way round, the first field
        // would call takeTexts while the later ones do not exist yet, and that method uses the
        // result of each lookup without a null check.
        field->setText(text);
        connect(field, &QLineEdit::textChanged, this, &CashupAmendDialog::takeTexts);
        grid->addWidget(field, row, 2, Qt::AlignRight);
        m_fields.append({QString::fromUtf8(key), field});
        // An input row passes no counted label, so redraw leaves what the user is typing alone.
        addDifference(QString::fromUtf8(label), nullptr);
        ++row;
    };
    // A total has a label where the inputs have a field. It is kept with the row so that redraw
    // can fill it from the view.
    const auto addTotal = [&](const char* label, bool bold) {
        auto* name = new QLabel(QString::fromUtf8(label));
        name->setWordWrap(true);
        setTextRole(name, TextRole::titleMedium, TextTone::ink, bold ? QFont::Bold : QFont::DemiBold);
        grid->addWidget(name, row, 0);
        auto* shownExpected = new QLabel(expectedText(QString::fromUtf8(label)));
        shownExpected->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setTextRole(shownExpected, TextRole::bodyMedium, TextTone::ink, bold ? QFont::Bold : QFont::DemiBold);
        grid->addWidget(shownExpected, row, 1);
        auto* counted = new QLabel;
        counted->setObjectName(QStringLiteral("counted-") + QString::fromUtf8(label));
        counted->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        counted->setMinimumWidth(kAmendFieldWidth);
        setTextRole(counted, TextRole::bodyMedium, TextTone::ink, bold ? QFont::Bold : QFont::DemiBold);
        grid->addWidget(counted, row, 2, Qt::AlignRight);
        addDifference(QString::fromUtf8(label), counted);
        ++row;
    };
    const auto addDivider = [&] { grid->addWidget(amendDivider(), row++, 0, 1, 4); };

    // A tap on this field opens the count by denomination as well as placing the cursor, so the
    // amount can be counted or typed.
    addInput("cash", "Cash drawer", start.cash, QStringLiteral("tap to count"),
             [this] { m_tasks.start([this](CancellationToken alive) { return count(alive); }); });
    addInput("float", "Less float", start.floatAmount);
    addInput("petty", "Plus petty cash", start.petty);
    addTotal("TOTAL Cash", false);
    addDivider();
    addInput("card", "Cards", start.card);
    addInput("fees", "Card fees", start.fees);
    addTotal("TOTAL Cards", false);
    addDivider();
    addTotal("TOTAL", true);

    // The figures and dividers fill rows 1 to 10, so this returns 11; the notes go there and the
    // pending box goes to row 12.
    return row;
}

void CashupAmendDialog::setupNotes(QGridLayout* grid, int row, const CashupAmendStart& start)
{
    auto* fields = new QVBoxLayout;
    fields->setSpacing(4);
    auto* noteLabel = new QLabel(QStringLiteral("Note"));
    fields->addWidget(noteLabel);
    m_note->setObjectName(QStringLiteral("amend-note"));
    m_note->setPlaceholderText(QStringLiteral("The cashup note"));
    // Does not reach takeTexts, because the note is connected later, in setupActions. The text
    // came from the controller, so there is nothing to hand back.
    m_note->setText(start.note);
    m_note->setMinimumHeight(48);
    fields->addWidget(m_note);
    fields->addWidget(new QLabel(QStringLiteral("Reason for the correction")));
    m_reason->setObjectName(QStringLiteral("amend-reason"));
    m_reason->setPlaceholderText(QStringLiteral("e.g. card total transposed from the terminal slip"));
    m_reason->setMinimumHeight(48);
    fields->addWidget(m_reason);
    fields->addWidget(amendMuted(QStringLiteral("Required. Kept on the record with your name.")));
    grid->addLayout(fields, row, 0, 1, 4);

}

// What saving would record, shown while there is something to record.
void CashupAmendDialog::setupPending(QGridLayout* grid, int row)
{
    m_pendingBox->setObjectName(QStringLiteral("amend-pending"));
    // The member is declared as a plain QWidget, but the constructor creates a QFrame, which makes
    // this cast valid. Changing the type created there would break it.
    static_cast<QFrame*>(m_pendingBox)->setFrameShape(QFrame::StyledPanel);
    auto* pendingColumn = new QVBoxLayout(m_pendingBox);
    pendingColumn->setContentsMargins(12, 8, 12, 8);
    pendingColumn->addWidget(amendMuted(QStringLiteral("This correction will be recorded as")));
    m_pending->setObjectName(QStringLiteral("amend-pending-summary"));
    m_pending->setWordWrap(true);
    pendingColumn->addWidget(m_pending);
    grid->addWidget(m_pendingBox, row, 0, 1, 4);

}

void CashupAmendDialog::setupActions(QVBoxLayout* column)
{
    connect(m_note, &QLineEdit::textChanged, this, &CashupAmendDialog::takeTexts);
    connect(m_reason, &QLineEdit::textChanged, this, &CashupAmendDialog::takeTexts);
    auto* actions = new QHBoxLayout;
    // The note about earlier corrections takes the free width on the left. Without one, a stretch
    // does the same, so the buttons stay on the right either way.
    if (const qsizetype before = m_controller.cashup().amendments.size(); before > 0) {
        QLabel* earlier = amendMuted(QStringLiteral("Corrected %1 time(s) before").arg(before));
        earlier->setObjectName(QStringLiteral("amend-earlier"));
        actions->addWidget(earlier, 1);
    } else {
        actions->addStretch();
    }
    m_cancel->setObjectName(QStringLiteral("amend-cancel"));
    m_cancel->setProperty("variant", "text");
    // Calls done directly because reject is overridden to do nothing. That override also keeps the
    // Escape key from closing the dialog, which leaves this button as the user's way to cancel.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    m_save->setObjectName(QStringLiteral("amend-save"));
    connect(m_save, &QPushButton::clicked, this,
            [this] { m_tasks.start([this](CancellationToken alive) { return m_controller.save(alive); }); });
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);
}

// Returns null for an unknown key. The keys are those given to addInput, and takeTexts relies on
// five of them being present.
CountInputField* CashupAmendDialog::field(const QString& key) const
{
    for (const auto& [name, field] : m_fields)
        if (name == key)
            return field;
    return nullptr;
}

QLabel* CashupAmendDialog::difference(const QString& row) const
{
    for (const Row& shown : m_rows)
        if (shown.label == row)
            return shown.difference;
    return nullptr;
}

// Sends the texts as typed, without parsing them, and always as a full set, so the controller does
// not need to know which field changed.
void CashupAmendDialog::takeTexts()
{
    m_controller.setTyped(CashupAmendStart{.cash = field("cash")->text(),
                                           .floatAmount = field("float")->text(),
                                           .petty = field("petty")->text(),
                                           .card = field("card")->text(),
                                           .fees = field("fees")->text(),
                                           .note = m_note->text(),
                                           .reason = m_reason->text()});
    redraw();
}

QString CashupAmendDialog::pendingSummary() const
{
    const std::optional<CashupAmendment> change = m_controller.view().pending;
    return change ? change->summary() : QString();
}

bool CashupAmendDialog::canSave() const
{
    return m_controller.view().canSave;
}

void CashupAmendDialog::redraw()
{
    // Taken once, so the differences, totals, pending summary and save button all come from the
    // same state.
    const CashupAmendView view = m_controller.view();
    for (const Row& row : m_rows) {
        const CashupAmendRow* shown = view.row(row.label);
        // A row missing from the view gets an empty difference, so no old text stays on screen.
        const AmendDifference difference = shown ? shown->difference : AmendDifference{};
        row.difference->setText(difference.text);
        // The status tones' text colours read on the dialog's raised surface in every theme.
        setTextTone(row.difference, difference.sign < 0 ? TextTone::statusFail : TextTone::statusPass);
        // Only totals have a counted label, and without a row in the view it keeps its last text.
        if (row.counted && shown)
            row.counted->setText(shown->counted);
    }
    m_pending->setText(view.pending ? view.pending->summary() : QString());
    m_pendingBox->setVisible(view.pending.has_value());
    m_save->setEnabled(view.canSave);
    // Cancelling is blocked while a save runs, so the dialog cannot be dismissed before the
    // outcome is known.
    m_cancel->setEnabled(!m_controller.isSaving());
}

QCoro::Task<void> CashupAmendDialog::count(CancellationToken alive)
{
    // A recount here does not open the drawer: the cash-up is closed.
    const std::optional<CashCounts> answer =
        co_await CashCountDialog::ask(siteCashUnits(m_container), m_controller.typed().cashUnits, this);
    // The dialog may be gone after the wait, so `alive` is tested before any member is touched. No
    // answer means the count was abandoned, and the amount stays as it was.
    if (!alive || !answer)
        co_return;
    m_controller.setCashUnits(*answer);
    field("cash")->setText(moneyText(sumCashUnits(*answer)));
    // Setting the field redraws through takeTexts only if its text changes. A recount from four
    // 5.00 notes to two 10.00 notes gives the same sum, so redraw is called here as well.
    redraw();
}

QCoro::Task<bool> CashupAmendDialog::confirm(const CashupAmendment& change, const QString& reason)
{
    const std::optional<bool> sure = co_await showAlertDialog(
        this, QStringLiteral("Correct this cashup?"),
        change.summary() + QStringLiteral("\n\nReason: ") + reason
            + QStringLiteral(
                "\n\nThe corrected figures become the cashup. This is kept on the record against your name."),
        QStringLiteral("Cancel"), QStringLiteral("Correct it"));
    // An empty answer, from a question closed without a choice, compares unequal to true and so
    // counts as a no.
    co_return sure == true;
}

QCoro::Task<void> CashupAmendDialog::showFailure(std::exception_ptr failure)
{
    co_await showExceptionAlertDialog(this, QStringLiteral("Could not save the correction"), failure);
}

void CashupAmendDialog::saved()
{
    // The Accepted result is what showCashupAmendDialog turns into true for its caller.
    done(QDialog::Accepted);
}

QCoro::Task<bool> showCashupAmendDialog(QWidget* context, ProviderContainer& container, Cashup cashup, QString reason,
                                        CancellationToken cancel)
{
    // The dialog is a child of the context's window and can be destroyed with it during the wait.
    // The QPointer then becomes null, which the check before deleteLater depends on.
    QPointer<CashupAmendDialog> dialog = new CashupAmendDialog(container, std::move(cashup), context);
    // The reason field is already connected, so filling it here also passes the text to the
    // controller and redraws.
    if (!reason.isEmpty())
        dialog->reasonField()->setText(reason);
    const int outcome = co_await awaitDialog(dialog, cancel);
    // Deletion is left to the event loop, so the dialog is not destroyed beneath a handler of its
    // own that may still be running.
    if (dialog)
        dialog->deleteLater();
    co_return outcome == QDialog::Accepted;
}

}  // namespace brelvo
