#pragma once

// Spreadsheet exports as rows of cells: comma, semicolon, tab or bar separated, quoted or not,
// any line ends, with or without a byte-order mark. Never fails: any text gives rows.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace brelvo {

// Trimmed cells; rows keep their own length; rows of blank cells are left out.
QList<QStringList> parseCsv(const QString& text);

// The candidate (",", ";", tab, "|") that splits each of the first five non-blank lines into
// the same number of fields, the most of them; "," when none does.
QChar detectDelimiter(const QString& text);

int countOutsideQuotes(const QString& line, QChar delimiter);
QString stripBom(const QString& text);

}  // namespace brelvo
