#pragma once

#include <QWidget>

namespace brelvo {

// The widget itself or its closest ancestor of type T, or none.
template <typename T>
T* nearestAncestor(const QWidget* context)
{
    for (QWidget* widget = const_cast<QWidget*>(context); widget; widget = widget->parentWidget()) {
        if (auto* found = qobject_cast<T*>(widget))
            return found;
    }
    return nullptr;
}

}  // namespace brelvo
