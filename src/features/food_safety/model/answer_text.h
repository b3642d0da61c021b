#pragma once

#include <QJsonValue>
#include <QString>

namespace brelvo {

// The text form of a record's answer, as conditions and the amendment comparison read it: a text
// as it is, "true" or "false", a whole number without decimals and any other in its shortest
// form, a list or map as compact JSON; the empty text for none.
QString answerText(const QJsonValue& value);

}  // namespace brelvo
