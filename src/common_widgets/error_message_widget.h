#pragma once

#include <QLabel>

namespace brelvo {

// An error line in the theme's danger colour, at the large title size.
class ErrorMessageWidget : public QLabel {
    Q_OBJECT
public:
    explicit ErrorMessageWidget(const QString& message, QWidget* parent = nullptr);
};

}  // namespace brelvo
