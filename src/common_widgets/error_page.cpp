#include "error_page.h"

#include "utils/error_handlers.h"
#include "utils/error_logger.h"

#include <QLabel>
#include <QVBoxLayout>

namespace brelvo {

ErrorPage::ErrorPage(const QString& details, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("errorPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Fixed colours: the theme may be what failed.
    auto* bar = new QLabel(QStringLiteral("An error occurred"), this);
    bar->setObjectName(QStringLiteral("errorPageTitle"));
    bar->setMinimumHeight(56);
    bar->setContentsMargins(16, 0, 16, 0);
    bar->setStyleSheet(QStringLiteral("background: #F44336; color: white; font-size: 20px;"));
    layout->addWidget(bar);

    auto* text = new QLabel(details, this);
    text->setObjectName(QStringLiteral("errorPageDetails"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text, 1);
}

QWidget* buildOrErrorPage(const std::function<QWidget*()>& build, QWidget* parent)
{
    try {
        QWidget* page = build();
        if (page && parent)
            page->setParent(parent);
        return page;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        reportInterfaceError(error, "building a page");
        return new ErrorPage(ErrorLogger::errorText(error), parent);
    }
}

}  // namespace brelvo
