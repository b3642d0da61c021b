#include "features/customers/model/layby.h"

#include "utils/double_extensions.h"

namespace brelvo {

double Layby::amountRemaining() const
{
    return toTwoDecimals(totalAmount - amountPaid);
}

QString Layby::referenceFor(const QString& id)
{
    const qsizetype hash = id.indexOf(QLatin1Char('#'));
    return hash < 0 ? id : id.left(hash);
}

}  // namespace brelvo
