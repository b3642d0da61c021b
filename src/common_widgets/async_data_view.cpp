/*
 * Fills a one-slot layout with a spinner, an error view or the data widget, and remembers in
 * m_shows which one it holds. The typed view's setValue decides what to show and calls
 * showLoading, showError or showData; these end in replaceContent, where slot and state change
 * together. Repeated loading or the same failure returns early, so the view on screen is not
 * rebuilt.
 */
#include "common_widgets/async_data_view.h"

#include "common_widgets/error_message_widget.h"
#include "common_widgets/needs_internet.h"
#include "common_widgets/progress_spinner.h"
#include "core/connectivity/offline_error.h"
#include "utils/debug_logger_service.h"
#include "utils/error_logger.h"

#include <QJsonObject>
#include <QVBoxLayout>

namespace brelvo {

namespace {
const QString asyncValueTag = QStringLiteral("AsyncValue");
}

AsyncDataViewBase::AsyncDataViewBase(DebugLoggerService* logger, AsyncDataViewOptions options, QWidget* parent)
    : QWidget(parent), m_options(options), m_logger(logger), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void AsyncDataViewBase::logFailure(const char* typeName, const std::exception_ptr& error, bool holdsData)
{
    if (!m_logger)
        return;
    const QString type = QString::fromLatin1(typeName);
    QJsonObject data{{"error", ErrorLogger::errorText(error)},
                     // C++ exceptions carry no stack trace.
                     {"stackTrace", QString()},
                     {"type", type}};
    if (holdsData)
        data.insert("shownFrom", "last loaded value");
    m_logger->log(asyncValueTag, QStringLiteral("Failed to load %1").arg(type), data);
}

void AsyncDataViewBase::showLoading()
{
    if (m_shows == Shows::loading)
        return;
    auto* spinner = new ProgressSpinner;
    replaceContent(spinner, Shows::loading);
    m_layout->setAlignment(spinner, Qt::AlignCenter);
}

void AsyncDataViewBase::showError(const std::exception_ptr& error,
                                  const std::function<QWidget*(std::exception_ptr)>& errorBuilder)
{
    // Exception pointers are equal when they refer to the same exception object, so a new failure
    // with the same text still builds a fresh view.
    if (m_shows == Shows::error && m_shownError == error)
        return;
    if (errorBuilder) {
        m_shownError = error;
        replaceContent(errorBuilder(error), Shows::error);
        return;
    }
    QWidget* view;
    if (isOfflineError(error)) {
        view = new NeedsInternet;
    } else {
        auto* message = new ErrorMessageWidget(ErrorLogger::errorText(error));
        message->setAlignment(Qt::AlignCenter);
        view = message;
    }
    m_shownError = error;
    replaceContent(view, Shows::error);
    m_layout->setAlignment(view, Qt::AlignCenter);
}

void AsyncDataViewBase::showData(QWidget* content)
{
    replaceContent(content, Shows::data);
}

void AsyncDataViewBase::replaceContent(QWidget* content, Shows shows)
{
    if (m_content) {
        m_layout->removeWidget(m_content);
        // The change may come from a handler of the old content itself, such as a button in an
        // error view, so deletion waits for the event loop; hiding it keeps it off the screen
        // until then.
        m_content->deleteLater();
        m_content->hide();
    }
    m_content = content;
    m_shows = shows;
    if (content)
        m_layout->addWidget(content);
}

}  // namespace brelvo
