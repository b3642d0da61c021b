#pragma once

// The pieces of a record's copy with named changes: a change left out keeps the field. A change
// given as an optional of an optional sets a clearable field (an inner none clears it); one given
// as a function yields the new value, none included.

#include <QString>

#include <functional>
#include <optional>

namespace brelvo {

template <typename T>
void assignGiven(T& field, const std::optional<T>& given)
{
    if (given)
        field = *given;
}

template <typename T>
void assignGiven(std::optional<T>& field, const std::optional<T>& given)
{
    if (given)
        field = given;
}

template <typename T>
void assignGiven(std::optional<T>& field, const std::function<std::optional<T>()>& given)
{
    if (given)
        field = given();
}

// Debug texts of records: a value, or "null" for none.
inline QString textOrNull(const std::optional<QString>& value)
{
    return value.value_or(QStringLiteral("null"));
}

template <typename T>
QString numberOrNull(const std::optional<T>& value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

}  // namespace brelvo
