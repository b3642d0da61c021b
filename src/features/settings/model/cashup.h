#pragma once

// The permanent record of one register close: what was counted, what was expected, and every
// later correction with its reason.

#include "base/clock.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace brelvo {

// Denomination value -> number of notes or coins, in the order counted.
using CashCounts = QList<QPair<double, qint64>>;

// Denomination times count over the map, to cents.
double sumCashUnits(const CashCounts& cash);

// The counted or expected figures of a close. `floatAmount` is the float taken out of the count.
struct CashupCounts {
    double cash = 0;
    double floatAmount = 0;
    double pettyCash = 0;
    double totalCash = 0;
    double card = 0;
    double cardFees = 0;
    double totalCard = 0;

    // The totals derived from the typed figures: cash less float plus petty cash, cards plus fees.
    static CashupCounts fromInputs(double card, double cardFees, double cash, double floatAmount, double pettyCash);

    double total() const;
    QString toString() const;

    bool operator==(const CashupCounts&) const = default;
};

// A value before or after a correction: nothing, a number or a text.
using CashupValue = std::variant<std::monostate, double, QString>;

struct CashupChange {
    CashupValue from{};
    CashupValue to{};

    QString toString() const;   // "from -> to"

    bool operator==(const CashupChange&) const = default;
};

// Field key -> change, in the order compared.
using CashupChanges = QList<QPair<QString, CashupChange>>;

enum class CashupField { cash, floatAmount, pettyCash, card, cardFees, cashUnits, note };

QString cashupFieldKey(CashupField field);
QString cashupFieldLabel(CashupField field);
// The label of the field with that key, else the key itself.
QString cashupFieldLabel(const QString& key);

struct CashupAmendment {
    QString at{};   // local time with offset
    QString byId{};
    QString byName{};
    std::optional<QString> byStaffId{};
    QString reason{};
    CashupChanges changes{};

    // "Less float 100.00 -> 120.00; Note (blank) -> counted twice".
    QString summary() const;
    QString toString() const;

    bool operator==(const CashupAmendment&) const = default;
};

struct Cashup {
    QString id{};   // 14 UTC digits, "#", 8 random characters: ids sort by creation
    QString siteId{};
    QString name{};
    std::optional<QString> regId{};
    QString userId{};
    QString username{};
    QString timestamp{};
    QString openDate{};
    QString openUserId{};
    QString openUserName{};
    std::optional<QString> openNote{};
    std::optional<double> openCash{};
    std::optional<QString> note{};
    CashCounts cash{};
    CashupCounts counts{};
    std::optional<CashupCounts> expected{};
    // The payments the expected figures counted and when their session began (its opening, or
    // its first payment when earlier): a payment stored later with a time in that span arrived
    // after the close. None on cash-ups of older versions.
    std::optional<QStringList> counted{};
    std::optional<QString> from{};
    QList<CashupAmendment> amendments{};   // oldest first
    // The stored write stamp as read; none before the first write. A correction is stored only
    // over the copy it was made from.
    std::optional<QString> edit{};

    bool isAmended() const { return !amendments.isEmpty(); }
    double totalCashUnits() const { return sumCashUnits(cash); }

    // A corrected copy with one more amendment, or an equal copy when nothing differs. Only the
    // typed figures, the denomination total and the note are compared; an absent old note
    // counts as empty.
    Cashup amend(const QString& byId, const QString& byName, const CashCounts& newCash, const CashupCounts& newCounts,
                 const QString& newNote, const QString& reason, const std::optional<QString>& byStaffId = std::nullopt,
                 const Clock& clock = Clock::system()) const;

    QString toString() const;

    bool operator==(const Cashup&) const = default;
};

}  // namespace brelvo
