#pragma once

// The storefront's web address: what the shop types, what is stored, and the public address.

#include <QString>

#include <optional>

namespace brelvo {

inline constexpr int kSlugMaxLength = 64;

// Trimmed, lower case, and only "a" to "z", "0" to "9" and "-" kept.
QString normalizeSlug(const QString& typed);
// The field's message for a typed address that cannot be stored; none for one that can (an
// empty one too: it clears the address).
std::optional<QString> slugProblem(const QString& typed);
// The storefront's host, "/" and the slug.
QString storefrontAddress(const QString& slug);

}  // namespace brelvo
