#include "features/food_safety/ui/fs_wide_scale.h"

#include <QVBoxLayout>

namespace brelvo {

FsWideScale::FsWideScale(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child)
{
    setObjectName(QStringLiteral("fsWideScale"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

}  // namespace brelvo
