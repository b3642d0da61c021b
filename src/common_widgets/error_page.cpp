/*
 * Runs a page builder and turns whatever it throws into a visible page, after reporting the error.
 * The bar is painted by hand, while the details are an ordinary label that wraps and can be
 * selected.
 */
#include "error_page.h"

#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// Paints its own font and the danger colours of the tokens it finds (paper's when no theme is
// installed, since the theme may be what failed), so no sheet can change it.
class ErrorPageBar : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const PosTokens& t = PosTokensContext::of(this);
        painter.fillRect(rect(), t.danger);
        painter.setPen(t.surface);
        painter.setFont(textFont(TextRole::appBarTitle, font()));
        // The contents margins set by the page keep the title 16 pixels from either side, while
        // the fill above covers the full width.
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

}  // namespace

ErrorPage::ErrorPage(const QString& details, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("errorPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new ErrorPageBar(QStringLiteral("An error occurred"), this);
    bar->setObjectName(QStringLiteral("errorPageTitle"));
    bar->setMinimumHeight(56);
    bar->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(bar);

    auto* text = new QLabel(details, this);
    text->setObjectName(QStringLiteral("errorPageDetails"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The stretch gives the details all the height below the bar, so their centred text sits in
    // the middle of it.
    layout->addWidget(text, 1);
}

QWidget* buildOrErrorPage(const std::function<QWidget*()>& build, QWidget* parent)
{
    try {
        QWidget* page = build();
        // A null page is returned as it is, with no error page. Without a parent given, the page
        // keeps the one its builder chose; setParent also hides a widget, so showing it is left to
        // the caller.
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
