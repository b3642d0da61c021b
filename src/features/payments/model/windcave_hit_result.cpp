/*
 * Reads the HIT service's XML by searching the text for known tags, without an XML parser, so a
 * damaged or partial answer still gives whatever fields can be found. fromXml fills the outer
 * fields first, then cuts out the Result element and searches only inside it for the transaction's
 * details. What is missing or malformed stays unset. escapeWindcaveXml serves the other direction,
 * making a value fit to stand inside XML.
 */
#include "windcave_hit_result.h"

#include <QRegularExpression>
#include <QStringList>

namespace brelvo {

namespace {

// The text between the first opening tag of `name` and the next closing one, trimmed; none
// when missing or empty.
std::optional<QString> elementText(const QString& xml, const QString& name)
{
    // After the name only a blank or ">" may follow, so a search for "Rcpt" passes over "<RcptW>".
    // "<AC />" matches and is turned away below as empty; "<AC/>" does not match at all.
    const QRegularExpression open(QStringLiteral("<%1(\\s[^>]*)?>").arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch opening = open.match(xml);
    if (!opening.hasMatch() || opening.captured(0).endsWith(QLatin1String("/>")))
        return std::nullopt;
    const qsizetype start = opening.capturedEnd(0);
    const qsizetype end = xml.indexOf(QStringLiteral("</%1>").arg(name), start);
    if (end < 0)
        return std::nullopt;
    const QString value = xml.mid(start, end - start).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

// None when the element is missing, empty or not a whole number that fits an int: "12" gives 12,
// "12.50" gives none. A caller cannot tell these cases apart.
std::optional<int> elementInt(const QString& xml, const QString& name)
{
    const std::optional<QString> text = elementText(xml, name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Reads a button in either of two forms: <B1 en="1"/> is enabled without a label, <B1
// en="0">NO</B1> is disabled and labelled "NO". The tag must carry "en" alone, as 0 or 1; anything
// else gives no button.
std::optional<WindcaveButton> buttonOf(const QString& xml, const QString& name)
{
    const QRegularExpression selfClosing(QStringLiteral("<%1\\s+en=\"([01])\"\\s*/>").arg(name));
    if (const auto match = selfClosing.match(xml); match.hasMatch())
        return WindcaveButton{match.captured(1) == QLatin1String("1"), std::nullopt};
    // The lazy match ends the label at the first closing tag, and the option lets a label run over
    // several lines.
    const QRegularExpression labelled(QStringLiteral("<%1\\s+en=\"([01])\"\\s*>(.*?)</%1>").arg(name),
                                      QRegularExpression::DotMatchesEverythingOption);
    if (const auto match = labelled.match(xml); match.hasMatch()) {
        const QString label = match.captured(2).trimmed();
        return WindcaveButton{match.captured(1) == QLatin1String("1"),
                              label.isEmpty() ? std::nullopt : std::optional<QString>(label)};
    }
    return std::nullopt;
}

}  // namespace

WindcaveHitResult WindcaveHitResult::fromXml(const QString& xml)
{
    WindcaveHitResult answer;
    // One "<" followed by a letter is enough to go on. Empty or plain text stops here, while
    // markup without any known element stays readable with its fields unset.
    if (!xml.contains(QRegularExpression(QStringLiteral("<[A-Za-z]")))) {
        answer.readable = false;
        answer.returnCode = QStringLiteral("Parse Error");
        answer.displayLine1 = QStringLiteral("Failed to parse response");
        return answer;
    }
    answer.statusId = elementInt(xml, QStringLiteral("StatusId"));
    answer.txnStatusId = elementInt(xml, QStringLiteral("TxnStatusId"));
    answer.complete = elementInt(xml, QStringLiteral("Complete"));
    answer.timeoutSeconds = elementInt(xml, QStringLiteral("Tmo"));
    answer.receiptWidth = elementInt(xml, QStringLiteral("RcptW"));
    answer.returnCode = elementText(xml, QStringLiteral("ReCo"));
    answer.displayLine1 = elementText(xml, QStringLiteral("DL1"));
    answer.displayLine2 = elementText(xml, QStringLiteral("DL2"));
    answer.receipt = elementText(xml, QStringLiteral("Rcpt"));
    answer.button1 = buttonOf(xml, QStringLiteral("B1"));
    answer.button2 = buttonOf(xml, QStringLiteral("B2"));
    // The detail names are short, so they are looked up only within this element. Without an exact
    // "<Result>" tag, result stays none, which differs from a result whose fields are all unset.
    const qsizetype resultStart = xml.indexOf(QLatin1String("<Result>"));
    if (resultStart >= 0) {
        const qsizetype resultEnd = xml.indexOf(QLatin1String("</Result>"), resultStart);
        // 8 is the length of "<Result>". In "<Result><AP>1</AP></Result>" the start is 0 and the
        // end 18, so 10 characters are taken from position 8. Without a closing tag, -1 takes the
        // rest of the text.
        const QString inner = xml.mid(resultStart + 8, resultEnd < 0 ? -1 : resultEnd - resultStart - 8);
        WindcaveHitResultDetail detail;
        detail.authCode = elementText(inner, QStringLiteral("AC"));
        detail.cardNumber = elementText(inner, QStringLiteral("CN"));
        detail.cardType = elementText(inner, QStringLiteral("CT"));
        detail.rrn = elementText(inner, QStringLiteral("RRN"));
        detail.stan = elementText(inner, QStringLiteral("ST"));
        detail.dpsTxnRef = elementText(inner, QStringLiteral("TR"));
        detail.billingId = elementText(inner, QStringLiteral("DBID"));
        detail.responseCode = elementText(inner, QStringLiteral("RC"));
        detail.responseText = elementText(inner, QStringLiteral("RT"));
        detail.approved = elementInt(inner, QStringLiteral("AP"));
        detail.amountAuthorised = elementInt(inner, QStringLiteral("AmtA"));
        detail.amountSurcharge = elementInt(inner, QStringLiteral("AmtS"));
        detail.amountTip = elementInt(inner, QStringLiteral("AmtT"));
        detail.amountCash = elementInt(inner, QStringLiteral("AmtC"));
        detail.autoSig = elementInt(inner, QStringLiteral("AutoSig"));
        answer.result = detail;
    }
    return answer;
}

QString WindcaveHitResult::terminalMessage() const
{
    QStringList lines;
    for (const auto& line : {displayLine1, displayLine2})
        if (line && !line->isEmpty())
            lines << *line;
    return lines.isEmpty() ? QStringLiteral("Processing payment...") : lines.join(QLatin1Char('\n'));
}

QString escapeWindcaveXml(const QString& value)
{
    QString text = value;
    // This has to come first, or it would escape the ampersands that the next replacements bring
    // in: "<" would become "&lt;" and then "&amp;lt;".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    // As references they read back unchanged: a parser makes blanks of them in an attribute and
    // turns a CR into a line feed anywhere.
    text.replace(QLatin1Char('\t'), QLatin1String("&#9;"));
    text.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
    text.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
    return text;
}

}  // namespace brelvo
