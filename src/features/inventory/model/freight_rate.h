#pragma once

// The freight that a set of received deliveries carried, as a share of their goods. Freight
// never changes a stored cost; it is laid over costs only to show a landed cost.

#include <optional>

namespace brelvo {

struct FreightRate {
    double freight = 0;   // ex tax, of the deliveries that carried a freight value
    double goods = 0;     // goods ex tax of those same deliveries
    int deliveries = 0;   // every received delivery counted, with or without freight
    int withFreight = 0;  // those that carried a freight value (0 counts)

    std::optional<double> percent() const
    {
        if (goods <= 0)
            return std::nullopt;
        return freight / goods * 100;
    }
    // A cost with the freight share added.
    double landed(double cost) const { return goods <= 0 ? cost : cost * (1 + freight / goods); }

    bool operator==(const FreightRate&) const = default;
};

}  // namespace brelvo
