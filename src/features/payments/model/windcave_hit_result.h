#pragma once

// One answer of Windcave's HIT service, read from its XML text.

#include <QString>

#include <optional>

namespace brelvo {

struct WindcaveButton {
    bool enabled = false;
    std::optional<QString> label{};
};

// The "Result" element of a finished transaction.
struct WindcaveHitResultDetail {
    std::optional<QString> authCode, cardNumber, cardType, rrn, stan, dpsTxnRef, billingId, responseCode, responseText;
    std::optional<int> approved, amountAuthorised, amountSurcharge, amountTip, amountCash, autoSig;
};

struct WindcaveHitResult {
    std::optional<int> statusId, txnStatusId, complete, timeoutSeconds, receiptWidth;
    std::optional<QString> returnCode, displayLine1, displayLine2, receipt;
    std::optional<WindcaveButton> button1, button2;
    std::optional<WindcaveHitResultDetail> result;
    bool readable = true;  // false: the text held no element at all

    // Never fails: an unreadable text gives "ReCo" "Parse Error" and "DL1" "Failed to parse response".
    static WindcaveHitResult fromXml(const QString& xml);

    // The display lines joined by a line break, or "Processing payment..." when both are empty.
    QString terminalMessage() const;
};

// The five entities, "&" first, and tab, line feed and CR as character references.
QString escapeWindcaveXml(const QString& value);

}  // namespace brelvo
