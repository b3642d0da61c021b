#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace brelvo {

// When a site last took money: the newest ledger entry of the five activity domains.
struct SiteLastActivity {
    std::optional<QDateTime> time;   // UTC
    std::optional<QString> domain;

    bool isEmpty() const { return !time; }
    bool operator==(const SiteLastActivity&) const = default;
};

inline const SiteLastActivity kNoSiteActivity{};

}  // namespace brelvo
