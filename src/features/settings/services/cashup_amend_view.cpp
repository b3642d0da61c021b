/*
 * Turns the text typed into a correction into comparison rows, the amendment a save would record,
 * and whether saving is allowed, while storing nothing itself. The cash-up is first written out as
 * text by cashupAmendStart, and amendCounts reads that text back into counts. Those counts feed
 * both the rows and a trial run of Cashup::amend. Nothing is remembered between calls, so a view
 * depends on its arguments alone.
 */
#include "features/settings/services/cashup_amend_view.h"

#include "features/settings/services/money_text.h"
#include "utils/double_extensions.h"

namespace brelvo {

// The reason starts empty, so canSave stays false until one is typed. A missing note becomes an
// empty string.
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

CashupCounts amendCounts(const CashupAmendStart& typed)
{
    // The order is card, fees, cash, float, petty, unlike the form's. All five arguments share one
    // type, so a swap would compile unnoticed.
    return CashupCounts::fromInputs(readMoneyText(typed.card), readMoneyText(typed.fees), readMoneyText(typed.cash),
                                    readMoneyText(typed.floatAmount), readMoneyText(typed.petty));
}

AmendDifference amendDifference(double counted, std::optional<double> expected, bool turnedRound)
{
    if (!expected)
        return {};
    // Rounding comes before the zero test, so a binary leftover such as 0.1 + 0.2 against 0.3
    // shows no difference. Turned round, 90 counted against 100 expected gives 10 with sign 1;
    // otherwise it gives -10 with sign -1.
    const double d = toTwoDecimals(turnedRound ? *expected - counted : counted - *expected);
    if (d == 0)
        return {};
    return AmendDifference{.text = moneyText(d), .sign = d > 0 ? 1 : -1};
}

const CashupAmendRow* CashupAmendView::row(const QString& label) const
{
    // The first row with the label wins. The pointer leads into `rows`, so it must not outlive the
    // view or a change to that list.
    for (const CashupAmendRow& shown : rows)
        if (shown.label == label)
            return &shown;
    return nullptr;
}

CashupAmendView CashupAmendView::of(const Cashup& cashup, const CashupAmendStart& typed, bool saving,
                                    const Clock& clock)
{
    const CashupCounts counts = amendCounts(typed);
    const std::optional<CashupCounts>& expected = cashup.expected;
    const auto exp = [&](double CashupCounts::*field) -> std::optional<double> {
        return expected ? std::optional<double>((*expected).*field) : std::nullopt;
    };
    const auto grand = [](const CashupCounts& of) { return toTwoDecimals(of.totalCash + of.totalCard); };
    const std::optional<double> expectedTotal = expected ? std::optional<double>(grand(*expected)) : std::nullopt;
    const auto input = [](const char* label, double counted, std::optional<double> expectedValue,
                          bool turnedRound = false) {
        return CashupAmendRow{.label = QString::fromUtf8(label),
                              .expected = expectedValue ? moneyText(*expectedValue) : QString(),
                              .difference = amendDifference(counted, expectedValue, turnedRound)};
    };
    const auto total = [](const char* label, double counted, std::optional<double> expectedValue) {
        return CashupAmendRow{.label = QString::fromUtf8(label),
                              .total = true,
                              .expected = expectedValue ? moneyText(*expectedValue) : QString(),
                              .counted = moneyText(counted),
                              .difference = amendDifference(counted, expectedValue)};
    };

    CashupAmendView view;
    // Petty cash is passed no expected value even when expected figures were recorded, so its row
    // has no difference.
    view.rows = {input("Cash drawer", counts.cash, exp(&CashupCounts::cash)),
                 input("Less float", counts.floatAmount, exp(&CashupCounts::floatAmount), true),
                 input("Plus petty cash", counts.pettyCash, std::nullopt),
                 total("TOTAL Cash", counts.totalCash, exp(&CashupCounts::totalCash)),
                 input("Cards", counts.card, exp(&CashupCounts::card)),
                 input("Card fees", counts.cardFees, exp(&CashupCounts::cardFees)),
                 total("TOTAL Cards", counts.totalCard, exp(&CashupCounts::totalCard)),
                 total("TOTAL", grand(counts), expectedTotal)};
    const QString reason = typed.reason.trimmed();
    // A trial run: the user id and name are blank because the result is only shown.
    // CashupService::amendCashup makes the stored amendment with the real user.
    const Cashup amended = cashup.amend({}, {}, typed.cashUnits, counts, typed.note, reason, std::nullopt, clock);
    // With equal sizes no entry was added, and last() would give an older correction or read an
    // empty list.
    if (amended != cashup && amended.amendments.size() != cashup.amendments.size())
        view.pending = amended.amendments.last();
    // The reason is already trimmed here, so spaces alone do not allow a save.
    view.canSave = !saving && view.pending && !reason.isEmpty();
    return view;
}

}  // namespace brelvo
