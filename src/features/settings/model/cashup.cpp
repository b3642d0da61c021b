/*
 * Derives the totals of a register close and records later corrections to it. Typed figures become
 * totals in `fromInputs`; `amend` compares old and new figures and returns a copy with the
 * differences appended as an amendment. Those differences are stored under text keys from one
 * field table, and `summary` looks the keys up in the same table to show labels. Sums go through
 * `roundToPrecision01`, so that binary fractions do not pile up in the stored totals.
 */
#include "features/settings/model/cashup.h"

#include "utils/date_extensions.h"
#include "utils/double_extensions.h"
#include "utils/record_copy.h"

#include <QStringList>

namespace brelvo {

namespace {

struct CashupFieldEntry {
    CashupField field;
    const char* key;
    const char* label;
};

// One row for each `CashupField`. The keys end up inside stored amendments: if one is renamed
// here, amendments holding the old key find no row and show the bare key instead of a label.
constexpr CashupFieldEntry kCashupFields[] = {
    {CashupField::cash, "cash", "Cash drawer"},     {CashupField::floatAmount, "float", "Less float"},
    {CashupField::pettyCash, "petty", "Plus petty cash"}, {CashupField::card, "card", "Cards"},
    {CashupField::cardFees, "fees", "Card fees"},   {CashupField::cashUnits, "cashUnits", "Cash count"},
    {CashupField::note, "note", "Note"},
};

const CashupFieldEntry& cashupFieldEntry(CashupField field)
{
    for (const CashupFieldEntry& entry : kCashupFields)
        if (entry.field == field)
            return entry;
    return kCashupFields[0];
}

// Text for `toString`, where 100 prints as "100" and a value holding nothing as "null";
// `shownCashupValue` gives the form used in summaries.
QString cashupValueText(const CashupValue& value)
{
    if (const double* number = std::get_if<double>(&value))
        return QString::number(*number);
    if (const QString* text = std::get_if<QString>(&value))
        return *text;
    return QStringLiteral("null");
}

// Numbers get two decimals, so 100 shows as "100.00". An empty text shows as "(blank)", while a
// value holding nothing gives an empty string.
QString shownCashupValue(const CashupValue& value)
{
    if (const double* number = std::get_if<double>(&value))
        return QString::number(*number, 'f', 2);
    if (const QString* text = std::get_if<QString>(&value))
        return text->isEmpty() ? QStringLiteral("(blank)") : *text;
    return QString();
}

QString cashCountsText(const CashCounts& cash)
{
    QStringList entries;
    for (const auto& [unit, count] : cash)
        entries.append(QString::number(unit) + QStringLiteral(": ") + QString::number(count));
    return QStringLiteral("{") + entries.join(QStringLiteral(", ")) + QStringLiteral("}");
}

}  // namespace

double sumCashUnits(const CashCounts& cash)
{
    double sum = 0;
    for (const auto& [unit, count] : cash)
        sum += unit * static_cast<double>(count);
    // Rounded once, after the loop: two 50s and three 0.2 coins add up to 100.6, although 0.2
    // times 3 is not exact in binary.
    return roundToPrecision01(sum);
}

// With cash 520, float 100 and petty cash 15, `totalCash` is 435. Cards 300 and fees 4.5 give a
// `totalCard` of 304.5, as fees are added. `total()` then gives 739.5.
CashupCounts CashupCounts::fromInputs(double card, double cardFees, double cash, double floatAmount, double pettyCash)
{
    return CashupCounts{.cash = cash,
                        .floatAmount = floatAmount,
                        .pettyCash = pettyCash,
                        .totalCash = roundToPrecision01(cash - floatAmount + pettyCash),
                        .card = card,
                        .cardFees = cardFees,
                        .totalCard = roundToPrecision01(card + cardFees)};
}

double CashupCounts::total() const { return roundToPrecision01(totalCash + totalCard); }

QString CashupCounts::toString() const
{
    return QStringLiteral("CashupCounts(cash: %1, float: %2, pettyCash %3, totalCash: %4, card: %5, cardFees %6, "
                          "totalCard: %7)")
        .arg(cash)
        .arg(floatAmount)
        .arg(pettyCash)
        .arg(totalCash)
        .arg(card)
        .arg(cardFees)
        .arg(totalCard);
}

QString CashupChange::toString() const { return cashupValueText(from) + QStringLiteral(" -> ") + cashupValueText(to); }

QString cashupFieldKey(CashupField field) { return QString::fromLatin1(cashupFieldEntry(field).key); }

QString cashupFieldLabel(CashupField field) { return QString::fromLatin1(cashupFieldEntry(field).label); }

QString cashupFieldLabel(const QString& key)
{
    for (const CashupFieldEntry& entry : kCashupFields)
        if (key == QLatin1String(entry.key))
            return QString::fromLatin1(entry.label);
    return key;
}

QString CashupAmendment::summary() const
{
    QStringList parts;
    for (const auto& [key, change] : changes)
        parts.append(cashupFieldLabel(key) + QLatin1Char(' ') + shownCashupValue(change.from) + QStringLiteral(" -> ") +
                     shownCashupValue(change.to));
    return parts.join(QStringLiteral("; "));
}

QString CashupAmendment::toString() const
{
    // One `arg` call fills all four places in a single pass, so a "%1" typed in a reason stays as
    // it is.
    return QStringLiteral("CashupAmendment(at: %1, byName: %2, reason: %3, summary: %4)")
        .arg(at, byName, reason, summary());
}

Cashup Cashup::amend(const QString& byId, const QString& byName, const CashCounts& newCash,
                     const CashupCounts& newCounts, const QString& newNote, const QString& reason,
                     const std::optional<QString>& byStaffId, const Clock& clock) const
{
    CashupChanges changes;
    const auto compare = [&](CashupField field, double before, double after) {
        if (!(before == after))   // NaN on either side counts as a change
            changes.append({cashupFieldKey(field), CashupChange{before, after}});
    };
    compare(CashupField::cash, counts.cash, newCounts.cash);
    compare(CashupField::floatAmount, counts.floatAmount, newCounts.floatAmount);
    compare(CashupField::pettyCash, counts.pettyCash, newCounts.pettyCash);
    compare(CashupField::card, counts.card, newCounts.card);
    compare(CashupField::cardFees, counts.cardFees, newCounts.cardFees);
    // Compares the totals, not the single denominations: two 50s recounted as one 100 make 100
    // both times and count as no change.
    compare(CashupField::cashUnits, sumCashUnits(cash), sumCashUnits(newCash));
    // An absent note turns into an empty text, so leaving it empty adds no change, and filling it
    // in records a `from` that shows as "(blank)".
    const QString oldNote = note.value_or(QString());
    if (oldNote != newNote)
        changes.append({cashupFieldKey(CashupField::note), CashupChange{oldNote, newNote}});
    // Leaves before the clock is read or an amendment is made, so saving without a difference adds
    // no empty entry.
    if (changes.isEmpty())
        return *this;

    // Starts from a full copy, so `expected`, `counted` and the write stamp in `edit` carry over.
    // Appending keeps the amendments oldest first.
    Cashup amended = *this;
    amended.amendments.append(CashupAmendment{.at = toIso8601WithTz(clock.now()),
                                              .byId = byId,
                                              .byName = byName,
                                              .byStaffId = byStaffId,
                                              .reason = reason,
                                              .changes = changes});
    // `newCounts` is taken over whole, totals included, and the totals are neither compared nor
    // worked out again here. The caller must pass totals that fit the typed figures, as
    // `fromInputs` builds them.
    amended.cash = newCash;
    amended.counts = newCounts;
    amended.note = newNote;
    return amended;
}

QString Cashup::toString() const
{
    return QStringLiteral("Count(id: %1, siteId: %2, name: %3, userId: %4, username: %5, timestamp: %6, note: %7, "
                          "cash: %8, counts: %9, amendments: %10)")
        .arg(id, siteId, name, userId, username, timestamp, textOrNull(note), cashCountsText(cash), counts.toString())
        .arg(amendments.size());
}

}  // namespace brelvo
