#pragma once

#include "features/products/model/product_option.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

struct Product {
    QString id;
    std::optional<QString> categoryId;
    QList<ProductOption> options;   // in stored order
};

}  // namespace brelvo
