#include "features/auth/model/password_rule.h"

#include <QRegularExpression>

namespace brelvo {

bool meetsNewPasswordRule(const QString& password)
{
    // \z, not $: $ would also accept a line break at the very end.
    static const QRegularExpression rule(QStringLiteral(R"(\A(?=.*?[A-Z])(?=.*?[a-z])(?=.*?[0-9]).{8,}\z)"));
    return rule.match(password).hasMatch();
}

}  // namespace brelvo
