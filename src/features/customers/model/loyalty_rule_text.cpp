/*
 * Turns a loyalty rule into English and reads the numbers typed for it. The summary works from a
 * finished programme and joins its parts with a dot, while the preview works from raw input texts,
 * passes them through the two number readers and gives nothing until both main numbers are usable.
 * Both write the spending or item amount through trimNum and money rewards with two decimals. No
 * state is kept between calls.
 */
#include "features/customers/model/loyalty_rule_text.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>

namespace brelvo {

QString trimNum(double value)
{
    // The 1e15 limit keeps the cast inside qint64 and in the range where a double holds whole
    // numbers exactly. Larger values, infinities and NaN take the general format below.
    if (std::isfinite(value) && value == std::round(value) && std::abs(value) < 1e15)
        return QString::number(qint64(std::round(value)));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString lowerFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toLower() + text.mid(1);
}

QString ordinal(qint64 n)
{
    // The remainder is taken before std::abs, so even the lowest qint64 cannot overflow. The teens
    // are tested first: 112 leaves 12 and gives "112th", while 122 leaves 22 and goes on to the
    // last digit for "122nd".
    const qint64 lastTwo = std::abs(n % 100);
    if (lastTwo == 11 || lastTwo == 12 || lastTwo == 13)
        return QString::number(n) + QStringLiteral("th");
    switch (std::abs(n % 10)) {
    case 1: return QString::number(n) + QStringLiteral("st");
    case 2: return QString::number(n) + QStringLiteral("nd");
    case 3: return QString::number(n) + QStringLiteral("rd");
    default: return QString::number(n) + QStringLiteral("th");
    }
}

std::optional<double> loyaltyNumberInput(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // "inf" and "nan" read as numbers, but no rule can be made of them.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> loyaltyWholeInput(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // Fails for empty text, for decimals such as "2.5" and for numbers beyond qint64, so nothing
    // is rounded or cut off silently.
    if (!ok)
        return std::nullopt;
    return value;
}

QString loyaltyProgramSummary(const LoyaltyProgram& program, const QHash<QString, QString>& categoryNames)
{
    QStringList parts;
    if (program.basis == LoyaltyBasis::spend)
        parts.append(QStringLiteral("1 stamp per $") + trimNum(program.per) + QStringLiteral(" spent"));
    else if (program.per != 1)
        parts.append(QStringLiteral("1 stamp per ") + trimNum(program.per) + QStringLiteral(" items"));
    else
        parts.append(QStringLiteral("1 stamp per item"));
    if (!program.categoryIds.isEmpty()) {
        QStringList names;
        for (const QString& id : program.categoryIds)
            names.append(categoryNames.value(id, id));
        parts.append(QStringLiteral("in ") + names.join(QStringLiteral(", ")));
    }
    parts.append(QStringLiteral("reward at ") + QString::number(program.threshold));
    if (program.rewardKind == LoyaltyRewardKind::item) {
        const QString label = program.rewardLabel.value_or(QString()).trimmed();
        parts.append(label.isEmpty() ? QStringLiteral("free item") : label);
    } else {
        parts.append(QStringLiteral("$") + QString::number(program.rewardValue, 'f', 2) + QStringLiteral(" voucher"));
    }
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> loyaltyRulePreview(const LoyaltyRuleInputs& inputs)
{
    const std::optional<double> per = loyaltyNumberInput(inputs.per);
    const std::optional<qint64> threshold = loyaltyWholeInput(inputs.threshold);
    if (!per || !threshold || *per <= 0 || *threshold <= 0)
        return std::nullopt;
    // What a full card takes, in money or units. It stays a double because per may be a fraction:
    // 2.5 with a threshold of 3 gives 7.5.
    const double total = *per * double(*threshold);
    const QString lead = (inputs.basis == LoyaltyBasis::item ? QStringLiteral("Buy ") : QStringLiteral("Spend $")) +
                         trimNum(total);
    if (inputs.rewardKind == LoyaltyRewardKind::item) {
        // Only a whole count of units has a next one to name: per 3 and threshold 3 give 9, so
        // "Buy 9, the 10th is free." and the typed item name is not used. A total of 4.5 falls
        // through to the wording with the name. The limit keeps the cast in range.
        if (inputs.basis == LoyaltyBasis::item && total == std::round(total) && total < 1e15)
            return lead + QStringLiteral(", the ") + ordinal(qint64(std::round(total)) + 1) + QStringLiteral(" is free.");
        const QString item = inputs.freeItem.trimmed();
        return lead + QStringLiteral(", get ") + (item.isEmpty() ? QStringLiteral("a free item") : lowerFirst(item)) +
               QStringLiteral(".");
    }
    const std::optional<double> value = loyaltyNumberInput(inputs.voucherValue);
    // A blank, unreadable or non-positive voucher value does not suppress the sentence; it only
    // makes the reward unspecific.
    const QString reward = value && *value > 0
                               ? QStringLiteral("a $") + QString::number(*value, 'f', 2) + QStringLiteral(" reward")
                               : QStringLiteral("a reward");
    return lead + QStringLiteral(", get ") + reward + QStringLiteral(".");
}

}  // namespace brelvo
