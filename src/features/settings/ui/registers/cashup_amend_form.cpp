#include "features/settings/ui/registers/cashup_amend_form.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/window_overlay.h"
#include "core/permissions/permission_guard.h"
#include "core/permissions/permission_providers.h"
#include "core/theme/text_role.h"
#include "features/settings/services/cashup_service.h"
#include "features/settings/ui/registers/cash_count_form.h"
#include "features/settings/ui/registers/close_register_look.h"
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

QString expectedText(std::optional<double> expected)
{
    return expected ? moneyText(*expected) : QString();
}

}  // namespace

CashupAmendStart cashupAmendStart(const Cashup& cashup)
{
    return CashupAmendStart{.cash = moneyText(cashup.counts.cash),
                            .floatAmount = moneyText(cashup.counts.floatAmount),
                            .petty = moneyText(cashup.counts.pettyCash),
                            .card = moneyText(cashup.counts.card),
                            .fees = moneyText(cashup.counts.cardFees),
                            .note = cashup.note.value_or(QString()),
                            .reason = QString(),
                            .cashUnits = cashup.cash};
}

AmendDifference amendDifference(double counted, std::optional<double> expected, bool turnedRound)
{
    if (!expected)
        return {};
    const double d = round2(turnedRound ? *expected - counted : counted - *expected);
    if (d == 0)
        return {};
    return AmendDifference{.text = moneyText(d), .sign = d > 0 ? 1 : -1};
}

CashupAmendDialog::CashupAmendDialog(ProviderContainer& container, Cashup cashup, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_cashup(std::move(cashup)),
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
    const CashupAmendStart start = cashupAmendStart(m_cashup);
    m_cashUnits = start.cashUnits;
    QFrame* card = inWindowCard(this);
    card->setMinimumWidth(320);
    card->setMaximumSize(620, 720);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(8);
    auto* heading = new QLabel(QStringLiteral("Correct this cashup"));
    setTextRole(heading, TextRole::headlineSmall, TextTone::ink);
    column->addWidget(heading);
    column->addWidget(amendMuted(
        QStringLiteral("The corrected figures become the cashup. What they were, who changed them and why is kept on the record.")));

    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 8, 0, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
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
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    setupActions(column);
    redraw();
}

// The figures: expected beside counted, with the difference, by row.
int CashupAmendDialog::setupFigures(QGridLayout* grid, const CashupAmendStart& start)
{
    const auto head = [&](const char* text, int col, Qt::Alignment align) {
        QLabel* label = amendMuted(QString::fromUtf8(text));
        label->setWordWrap(false);
        grid->addWidget(label, 0, col, align);
    };
    head("EXPECTED", 1, Qt::AlignRight);
    head("COUNTED", 2, Qt::AlignHCenter);
    head("DIFFERENCE", 3, Qt::AlignRight);

    const std::optional<CashupCounts>& expected = m_cashup.expected;
    const auto exp = [&](double CashupCounts::*field) -> std::optional<double> {
        return expected ? std::optional<double>((*expected).*field) : std::nullopt;
    };
    int row = 1;
    const auto addDifference = [&](const QString& label, QLabel* counted) {
        auto* difference = new QLabel;
        difference->setObjectName(QStringLiteral("difference-") + label);
        difference->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(difference, row, 3);
        m_rows.append(Row{.label = label, .counted = counted, .difference = difference});
    };
    const auto addInput = [&](const char* key, const char* label, const QString& text, std::optional<double> expectedValue,
                              QString hint = {}, std::function<void()> onTap = {}) {
        auto* name = new QLabel(QString::fromUtf8(label));
        name->setWordWrap(true); // the names give way first on a phone
        setTextRole(name, TextRole::titleMedium, TextTone::ink, QFont::Normal);
        grid->addWidget(name, row, 0);
        auto* shownExpected = new QLabel(expectedText(expectedValue));
        shownExpected->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(shownExpected, row, 1);
        auto* field = new CountInputField(kAmendFieldWidth, CountInputMode::money, std::move(hint), std::move(onTap),
                                          Qt::AlignRight | Qt::AlignVCenter);
        field->setObjectName(QStringLiteral("amend-") + QString::fromUtf8(key));
        field->setText(text);
        connect(field, &QLineEdit::textChanged, this, &CashupAmendDialog::redraw);
        grid->addWidget(field, row, 2, Qt::AlignRight);
        m_fields.append({QString::fromUtf8(key), field});
        addDifference(QString::fromUtf8(label), nullptr);
        ++row;
    };
    const auto addTotal = [&](const char* label, std::optional<double> expectedValue, bool bold) {
        auto* name = new QLabel(QString::fromUtf8(label));
        name->setWordWrap(true);
        setTextRole(name, TextRole::titleMedium, TextTone::ink, bold ? QFont::Bold : QFont::DemiBold);
        grid->addWidget(name, row, 0);
        auto* shownExpected = new QLabel(expectedText(expectedValue));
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

    addInput("cash", "Cash drawer", start.cash, exp(&CashupCounts::cash), QStringLiteral("tap to count"),
             [this] { m_tasks.start([this](CancellationToken alive) { return count(alive); }); });
    addInput("float", "Less float", start.floatAmount, exp(&CashupCounts::floatAmount));
    addInput("petty", "Plus petty cash", start.petty, std::nullopt);
    addTotal("TOTAL Cash", exp(&CashupCounts::totalCash), false);
    addDivider();
    addInput("card", "Cards", start.card, exp(&CashupCounts::card));
    addInput("fees", "Card fees", start.fees, exp(&CashupCounts::cardFees));
    addTotal("TOTAL Cards", exp(&CashupCounts::totalCard), false);
    addDivider();
    addTotal("TOTAL", expected ? std::optional<double>(round2(expected->totalCash + expected->totalCard)) : std::nullopt, true);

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
    connect(m_note, &QLineEdit::textChanged, this, &CashupAmendDialog::redraw);
    connect(m_reason, &QLineEdit::textChanged, this, &CashupAmendDialog::redraw);
    auto* actions = new QHBoxLayout;
    if (const qsizetype before = m_cashup.amendments.size(); before > 0) {
        QLabel* earlier = amendMuted(QStringLiteral("Corrected %1 time(s) before").arg(before));
        earlier->setObjectName(QStringLiteral("amend-earlier"));
        actions->addWidget(earlier, 1);
    } else {
        actions->addStretch();
    }
    m_cancel->setObjectName(QStringLiteral("amend-cancel"));
    m_cancel->setProperty("variant", "text");
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    m_save->setObjectName(QStringLiteral("amend-save"));
    connect(m_save, &QPushButton::clicked, this,
            [this] { m_tasks.start([this](CancellationToken alive) { return save(alive); }); });
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);
}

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

CashupCounts CashupAmendDialog::typed() const
{
    return CashupCounts::fromInputs(readMoneyText(field("card")->text()), readMoneyText(field("fees")->text()),
                                    readMoneyText(field("cash")->text()), readMoneyText(field("float")->text()),
                                    readMoneyText(field("petty")->text()));
}

std::optional<CashupAmendment> CashupAmendDialog::pending() const
{
    const Cashup amended =
        m_cashup.amend({}, {}, m_cashUnits, typed(), m_note->text(), m_reason->text().trimmed(), std::nullopt,
                       m_container.read(clockProvider));
    if (amended == m_cashup || amended.amendments.size() == m_cashup.amendments.size())
        return std::nullopt;
    return amended.amendments.last();
}

QString CashupAmendDialog::pendingSummary() const
{
    const std::optional<CashupAmendment> change = pending();
    return change ? change->summary() : QString();
}

bool CashupAmendDialog::canSave() const
{
    return !m_saving && pending() && !m_reason->text().trimmed().isEmpty();
}

void CashupAmendDialog::redraw()
{
    const CashupCounts counts = typed();
    const std::optional<CashupCounts>& expected = m_cashup.expected;
    const auto exp = [&](double CashupCounts::*field) -> std::optional<double> {
        return expected ? std::optional<double>((*expected).*field) : std::nullopt;
    };
    const double total = round2(counts.totalCash + counts.totalCard);
    for (const Row& row : m_rows) {
        AmendDifference shown;
        if (row.label == QLatin1String("Cash drawer"))
            shown = amendDifference(counts.cash, exp(&CashupCounts::cash));
        else if (row.label == QLatin1String("Less float"))
            shown = amendDifference(counts.floatAmount, exp(&CashupCounts::floatAmount), true);
        else if (row.label == QLatin1String("Cards"))
            shown = amendDifference(counts.card, exp(&CashupCounts::card));
        else if (row.label == QLatin1String("Card fees"))
            shown = amendDifference(counts.cardFees, exp(&CashupCounts::cardFees));
        else if (row.label == QLatin1String("TOTAL Cash"))
            shown = amendDifference(counts.totalCash, exp(&CashupCounts::totalCash));
        else if (row.label == QLatin1String("TOTAL Cards"))
            shown = amendDifference(counts.totalCard, exp(&CashupCounts::totalCard));
        else if (row.label == QLatin1String("TOTAL"))
            shown = amendDifference(total, expected ? std::optional<double>(round2(expected->totalCash + expected->totalCard))
                                                    : std::nullopt);
        row.difference->setText(shown.text);
        // The status tones' text colours read on the dialog's raised surface in every theme.
        setTextTone(row.difference, shown.sign < 0 ? TextTone::statusFail : TextTone::statusPass);
        if (row.counted) {
            const double value = row.label == QLatin1String("TOTAL Cash")    ? counts.totalCash
                                 : row.label == QLatin1String("TOTAL Cards") ? counts.totalCard
                                                                             : total;
            row.counted->setText(moneyText(value));
        }
    }
    const std::optional<CashupAmendment> change = pending();
    m_pending->setText(change ? change->summary() : QString());
    m_pendingBox->setVisible(change.has_value());
    m_save->setEnabled(canSave());
    m_cancel->setEnabled(!m_saving);
}

QCoro::Task<void> CashupAmendDialog::count(CancellationToken alive)
{
    // A recount here does not open the drawer: the cash-up is closed.
    const std::optional<CashCounts> answer = co_await CashCountDialog::ask(siteCashUnits(m_container), m_cashUnits, this);
    if (!alive || !answer)
        co_return;
    m_cashUnits = *answer;
    field("cash")->setText(moneyText(sumCashUnits(m_cashUnits)));
    redraw();
}

QCoro::Task<void> CashupAmendDialog::save(CancellationToken alive)
{
    const std::optional<CashupAmendment> change = pending();
    if (!change || !canSave())
        co_return;
    const QString reason = m_reason->text().trimmed();
    const std::optional<bool> sure = co_await showAlertDialog(
        this, QStringLiteral("Correct this cashup?"),
        change->summary() + QStringLiteral("\n\nReason: ") + reason
            + QStringLiteral("\n\nThe corrected figures become the cashup. This is kept on the record against your name."),
        QStringLiteral("Cancel"), QStringLiteral("Correct it"));
    if (!alive || sure != true)
        co_return;
    m_saving = true;
    redraw();
    ProviderContainer& container = m_container;
    const Cashup cashup = m_cashup;
    const CashCounts units = m_cashUnits;
    const CashupCounts counts = typed();
    const QString note = m_note->text();
    bool saved = false;
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> guarding = container.read(permissionGuardProvider)
                                         .guard(Capability::amendCashup, [&]() -> QCoro::Task<void> {
                                             co_await container.read(cashupServiceProvider)
                                                 .amendCashup(cashup, units, counts, note, reason);
                                         });
        saved = co_await std::move(guarding);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        m_saving = false;
        redraw();
        co_await showExceptionAlertDialog(this, QStringLiteral("Could not save the correction"), failure);
        co_return;
    }
    if (saved) {
        done(QDialog::Accepted);
        co_return;
    }
    m_saving = false;   // refused: the form stays as it was
    redraw();
}

QCoro::Task<bool> showCashupAmendDialog(QWidget* context, ProviderContainer& container, Cashup cashup, QString reason,
                                        CancellationToken cancel)
{
    QPointer<CashupAmendDialog> dialog = new CashupAmendDialog(container, std::move(cashup), context);
    if (!reason.isEmpty())
        dialog->reasonField()->setText(reason);
    const int outcome = co_await awaitDialog(dialog, cancel);
    if (dialog)
        dialog->deleteLater();
    co_return outcome == QDialog::Accepted;
}

}  // namespace brelvo
