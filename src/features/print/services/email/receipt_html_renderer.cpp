/*
 * Turns the captured print commands into an e-mail's text, in two steps. toLines() lays the
 * commands out as fixed-width lines, padding with blanks where the printer would align, and
 * toPlainText() joins them. toHtml() escapes that same text into one pre element, so both bodies
 * of an e-mail show the same layout. Nothing is cached: the captured commands are read again on
 * each call.
 */
#include "features/print/services/email/receipt_html_renderer.h"

#include <cmath>

namespace brelvo {

namespace {

// A negative count gives an empty string.
QString plainBlanks(qsizetype count)
{
    return QString(std::max<qsizetype>(count, 0), QLatin1Char(' '));
}

// Centred text: the blanks in front only, at least none and at most the whole width.
QString plainCentred(const QString& text, int width)
{
    return plainBlanks(std::clamp<qsizetype>((width - text.size()) / 2, 0, width)) + text;
}

// Text wider than the line comes back whole, as rightJustified() pads but does not cut. With a
// width of 32, a right-aligned "Total" gets 27 blanks in front.
QString plainTextLine(const TextCommand& command, int width)
{
    switch (command.styles.align) {
    case PrintAlign::left: return command.text;
    case PrintAlign::right: return command.text.rightJustified(width, QLatin1Char(' '));
    case PrintAlign::center: return plainCentred(command.text, width);
    }
    return command.text;
}

// Unlike a text line, a cell is cut to its column, so a long name cannot push the next columns
// aside.
QString plainRowLine(const RowCommand& command, int width)
{
    QString line;
    for (const PrintColumn& column : command.columns) {
        // Twelfths of the line, each rounded by itself: at 32 characters, widths 5 and 7 give 13
        // and 19, which fill the line, but six columns of 2 give 5 each, 30 in all.
        const int chars = int(std::lround(column.width / 12.0 * width));
        const QString text = column.text.left(chars);
        switch (column.styles.align) {
        case PrintAlign::left: line += text.leftJustified(chars, QLatin1Char(' ')); break;
        case PrintAlign::right: line += text.rightJustified(chars, QLatin1Char(' ')); break;
        // plainCentred() pads only the front, so the rest is filled behind: "abc" in 8 characters
        // gets 2 blanks before and 3 after.
        case PrintAlign::center: line += plainCentred(text, chars).leftJustified(chars, QLatin1Char(' ')); break;
        }
    }
    return line;
}

}  // namespace

QStringList ReceiptHtmlRenderer::toLines() const
{
    const int width = m_printer.maxCharsPerLine();
    QStringList lines;
    const auto emptyLines = [&lines](int count) {
        for (int i = 0; i < count; ++i)
            lines.append(QString());
    };
    // A command of a kind not named here adds no line. A count of zero or less adds no empty
    // lines.
    for (const PrintCommand& command : m_printer.commands()) {
        if (const auto* text = std::get_if<TextCommand>(&command)) {
            lines.append(plainTextLine(*text, width));
            emptyLines(text->linesAfter);
        } else if (const auto* row = std::get_if<RowCommand>(&command)) {
            lines.append(plainRowLine(*row, width));
        } else if (const auto* hr = std::get_if<HrCommand>(&command)) {
            lines.append(hr->ch.repeated(width));
            emptyLines(hr->linesAfter);
        } else if (const auto* feed = std::get_if<FeedCommand>(&command)) {
            emptyLines(feed->lines);
        } else if (const auto* empty = std::get_if<EmptyLinesCommand>(&command)) {
            emptyLines(empty->lines);
        }
    }
    return lines;
}

QString ReceiptHtmlRenderer::toPlainText() const
{
    return toLines().join(QLatin1Char('\n'));
}

QString ReceiptHtmlRenderer::escape(const QString& text)
{
    return text.toHtmlEscaped();
}

QString ReceiptHtmlRenderer::toHtml(const QString& siteName) const
{
    // The site name is typed by the shop: escaped like the receipt, it can neither break the
    // page nor add markup to the customer's e-mail.
    const QString site = escape(siteName);
    // Receipt text is escaped only after its layout, so an "&" counts as one character in the
    // padding, not five. The pre element keeps those blanks. When an e-mail has a message,
    // ReceiptEmailService::render() takes what stands between the body tags, so both tags must
    // stay.
    const QStringList page{
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html lang=\"en\">"),
        QStringLiteral("<head>"),
        QStringLiteral("  <meta charset=\"UTF-8\">"),
        QStringLiteral("  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">"),
        QStringLiteral("  <title>Receipt from ") + site + QStringLiteral("</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body style=\"margin: 0; padding: 20px; background-color: #f2f2f2; font-family: Arial, "
                       "sans-serif;\">"),
        QStringLiteral("  <div style=\"max-width: 460px; margin: 0 auto; background: #ffffff; padding: 24px; "
                       "border-radius: 4px; box-shadow: 0 1px 4px rgba(0,0,0,0.15);\">"),
        QStringLiteral("    <pre style=\"font-family: 'Courier New', Courier, monospace; font-size: 13px; line-height: "
                       "1.45; white-space: pre-wrap; word-break: break-word; margin: 0; color: #111111;\">")
            + escape(toPlainText()) + QStringLiteral("</pre>"),
        QStringLiteral("  </div>"),
        QStringLiteral("  <p style=\"text-align: center; font-size: 11px; color: #999; margin-top: 12px;\">Sent by ")
            + site + QStringLiteral("</p>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    return page.join(QLatin1Char('\n'));
}

}  // namespace brelvo
