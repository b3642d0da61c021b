#pragma once

#include <QList>
#include <QString>

namespace brelvo {

// The countries a shop can be in, with the default tax rate the cart and the stock screens use.
class Country {
public:
    static const Country nz;
    static const Country au;
    static const Country gb;
    static const QList<const Country*>& values();   // in the order above

    // The member whose code is exactly `code`; New Zealand for anything else, "nz" included.
    static const Country& fromCode(const QString& code);

    QString code;       // stored under the site setting "country"
    QString name;
    QString currency;   // ISO 4217, as card terminals want it
    QString taxName;
    double taxRate;     // percent

    bool operator==(const Country& other) const { return code == other.code; }
};

}  // namespace brelvo
