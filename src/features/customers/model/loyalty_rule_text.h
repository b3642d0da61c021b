#pragma once

// A loyalty programme's rule in words: the one-line summary of the programmes list and the
// sentence the edit dialog shows while it is typed ("Buy 9, the 10th is free."), with the number
// texts they are made of.

#include "features/customers/model/loyalty.h"

#include <QHash>
#include <QString>

#include <optional>

namespace brelvo {

// 3.0 gives "3", 2.5 gives "2.5": a whole number without decimals, else the shortest text that
// reads back as the same number.
QString trimNum(double value);
// The first character in lower case.
QString lowerFirst(const QString& text);
// 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st, 112th.
QString ordinal(qint64 n);

// A decimal number as the dialog's inputs take it; none for text that is no finite number.
std::optional<double> loyaltyNumberInput(const QString& text);
// A whole number; none otherwise.
std::optional<qint64> loyaltyWholeInput(const QString& text);

// "1 stamp per $10 spent · in Coffee · reward at 10 · $15.00 voucher". A category the site no
// longer has is named by its id.
QString loyaltyProgramSummary(const LoyaltyProgram& program, const QHash<QString, QString>& categoryNames);

// The dialog's inputs as typed.
struct LoyaltyRuleInputs {
    QString per{};
    QString threshold{};
    LoyaltyBasis basis = LoyaltyBasis::item;
    LoyaltyRewardKind rewardKind = LoyaltyRewardKind::item;
    QString freeItem{};
    QString voucherValue{};
};
// None while the per or threshold input does not read as a number above 0.
std::optional<QString> loyaltyRulePreview(const LoyaltyRuleInputs& inputs);

}  // namespace brelvo
