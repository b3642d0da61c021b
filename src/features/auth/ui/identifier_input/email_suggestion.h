#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// The common webmail domains, in the order the nearest-domain search walks them.
const QStringList& knownEmailDomains();

// The address with a mistyped common mail domain corrected (trimmed and lower-cased), or none
// when the domain is known, unrecognised, or close to more than one known domain.
std::optional<QString> suggestEmailCorrection(const QString& input);

}  // namespace brelvo
