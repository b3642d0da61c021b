#pragma once

// The one way a value typed by staff goes into reporting SQL: as a literal that cannot end early
// or carry SQL of its own. Anything that is not what it claims to be is refused.

#include "exceptions/app_exception.h"

#include <QDate>
#include <QString>

namespace brelvo {

class SqlLiteralException : public AppException {
public:
    using AppException::AppException;
};

class SqlLiteral {
public:
    SqlLiteral() = delete;

    // In single quotes, each quote doubled. Refuses text with a NUL character.
    static QString text(const QString& value);
    // A finite number as plain decimal text.
    static QString number(double value);
    // Typed text that must read as a number (a comma counts as the decimal point).
    static QString number(const QString& typed);
    // 'yyyy-MM-dd' of a valid date.
    static QString date(const QDate& value);
    // Typed text that must be a calendar date written yyyy-MM-dd.
    static QString date(const QString& typed);
};

}  // namespace brelvo
