#pragma once

// A barcode that another stock item already carries. The inventory refuses such a save, and the
// product screens, which stand below it, tell this refusal from the others.

#include "exceptions/app_exception.h"

namespace brelvo {

// Its text is what staff read: '"' + the barcode + '" is already on ' + the other item's name + '.'.
class DuplicateBarcode : public AppException {
public:
    DuplicateBarcode(QString barcode, QString itemName)
        : AppException(QLatin1Char('"') + barcode + QStringLiteral("\" is already on ") + itemName + QLatin1Char('.')),
          m_barcode(std::move(barcode)),
          m_itemName(std::move(itemName))
    {
    }
    const QString& barcode() const { return m_barcode; }
    const QString& itemName() const { return m_itemName; }

private:
    QString m_barcode;
    QString m_itemName;
};

}  // namespace brelvo
