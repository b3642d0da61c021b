#pragma once

// Spreadsheet exports as rows of cells: comma, semicolon, tab or bar separated, quoted or not,
// any line ends, with or without a byte-order mark. Never fails: any text gives rows.

#include "exceptions/app_exception.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace brelvo {

// A file's bytes that are not text this reader can take, with the sentence staff read.
class ImportEncodingException : public AppException {
public:
    using AppException::AppException;
};

// The text of a spreadsheet's export, whatever it was saved as: UTF-8 (with or without its mark),
// UTF-16 of either byte order (its "Unicode text", with or without the mark) or Windows-1252
// (an older "CSV"). Bytes that are none of them throw ImportEncodingException "This file is not
// UTF-8: save it as CSV UTF-8".
QString decodeImportText(const QByteArray& bytes);

// Trimmed cells; rows keep their own length; rows of blank cells are left out.
QList<QStringList> parseCsv(const QString& text);

// The candidate (",", ";", tab, "|") that splits each of the first five non-blank lines into
// the same number of fields, the most of them; "," when none does.
QChar detectDelimiter(const QString& text);

int countOutsideQuotes(const QString& line, QChar delimiter);
QString stripBom(const QString& text);

}  // namespace brelvo
