#pragma once

#include <QJsonObject>
#include <QString>

#include <array>

namespace brelvo {

// The ledger account codes the accounting export books a site's takings to.
struct AccountMapping {
    QString sales = QStringLiteral("200");
    QString gst = QStringLiteral("820");
    QString discounts = QStringLiteral("260");
    QString loyalty = QStringLiteral("261");
    QString cashClearing = QStringLiteral("090");
    QString cardClearing = QStringLiteral("091");
    QString surchargeIncome = QStringLiteral("270");
    QString accountsClearing = QStringLiteral("092");
    QString voucherClearing = QStringLiteral("093");
    QString rounding = QStringLiteral("264");
    QString cashOverShort = QStringLiteral("265");
    QString wastageExpense = QStringLiteral("315");
    QString wastageOffset = QStringLiteral("310");
    QString laybyDeposits = QStringLiteral("835");

    struct Field {
        const char* key;
        QString AccountMapping::*code;
    };
    // The 14 codes under their keys, in this order.
    static const std::array<Field, 14>& fields();

    // What a code may be: a letter or digit, then letters, digits, "-" and ".", 10 at most. The
    // journal is a file the accounting program imports, so a code never carries a formula or a
    // break. Stored codes from before are read as they are and kept until someone edits them.
    static bool isValidCode(const QString& code);
    static inline const QString codeRule = QStringLiteral("Use letters, digits, '-' or '.'");

    // A key whose value is not non-empty text takes the field's default.
    static AccountMapping fromMap(const QJsonObject& map);
    QJsonObject toMap() const;

    bool operator==(const AccountMapping&) const = default;
};

}  // namespace brelvo
