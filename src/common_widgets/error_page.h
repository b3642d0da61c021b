#pragma once

#include <QWidget>

#include <exception>
#include <functional>

namespace brelvo {

// Shown in place of a page that failed to build: a red bar titled "An error occurred" and the
// error's text in the middle.
class ErrorPage : public QWidget {
    Q_OBJECT
public:
    explicit ErrorPage(const QString& details, QWidget* parent = nullptr);
};

// Builds a page, or the error page when building it throws.
QWidget* buildOrErrorPage(const std::function<QWidget*()>& build, QWidget* parent = nullptr);

}  // namespace brelvo
