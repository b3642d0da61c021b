#pragma once

#include <QString>
#include <QStringList>

namespace brelvo {

// A named set of stock items the stock list opens on: only those items show, under a chip that
// names the set, until the chip is removed.
struct StockListPreset {
    QString label;
    QStringList itemIds;

    bool operator==(const StockListPreset&) const = default;
};

}  // namespace brelvo
