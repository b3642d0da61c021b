#pragma once

#include <QString>

#include <optional>

namespace brelvo {

// What the new-campaign page starts from: nothing, or a tag already out on links, which stays.
struct CampaignDraftSeed {
    std::optional<QString> tag{};
};

}  // namespace brelvo
