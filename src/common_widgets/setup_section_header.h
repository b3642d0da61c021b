#pragma once

#include <QLabel>

namespace brelvo {

// The title over a group of setup rows, in the accent colour.
class SetupSectionHeader : public QLabel {
    Q_OBJECT
public:
    explicit SetupSectionHeader(const QString& title, QWidget* parent = nullptr);
};

}  // namespace brelvo
