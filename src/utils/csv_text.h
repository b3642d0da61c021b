#pragma once

// The one way a cell goes into a CSV file this app writes. Files meant to be opened in a
// spreadsheet write their text cells (names, notes, narrations) with `spreadsheetTextCell`, so
// no cell typed by staff or read from the reports runs as a formula; numeric amounts, whose "-"
// is their sign, and files another program imports (the journal) use `csvCell`.

#include <QString>

namespace brelvo {

// Quoted when it holds a comma, a double quote, a line feed or a carriage return (a spreadsheet
// breaks the row at either), each double quote inside doubled.
inline QString csvCell(const QString& text)
{
    static const QString special = QStringLiteral(",\"\n\r");
    for (const QChar c : text)
        if (special.contains(c))
            return QLatin1Char('"') + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\""))
                   + QLatin1Char('"');
    return text;
}

// A text a spreadsheet would take for a formula (beginning "=", "+", "-", "@", a tab or a
// carriage return) is kept as text behind a leading apostrophe.
inline QString spreadsheetTextCell(const QString& text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return csvCell(QLatin1Char('\'') + text);
    return csvCell(text);
}

}  // namespace brelvo
