#pragma once

// Enumerations stored as their names: one table of value and name per enumeration, read back
// without regard to letter case.

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace brelvo {

template <typename E, std::size_t N>
using StoredNames = std::array<std::pair<E, const char*>, N>;

template <typename E, std::size_t N>
QString storedNameOf(const StoredNames<E, N>& names, E value)
{
    for (const auto& [known, name] : names)
        if (known == value)
            return QString::fromLatin1(name);
    return {};
}

// The first value, in table order, whose name equals the text in any letter case.
template <typename E, std::size_t N>
std::optional<E> valueOfStoredName(const StoredNames<E, N>& names, const QString& text)
{
    for (const auto& [known, name] : names)
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return known;
    return std::nullopt;
}

}  // namespace brelvo
