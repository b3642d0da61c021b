/*
 * Builds the page a product is edited on. Without an id it puts in a form for a blank product
 * during construction; with one it watches the product read through an AsyncDataView, which shows
 * its data in a LoadedProduct. That widget makes the form on the first product, passes later ones
 * to the same form, and swaps it for a not-found page when the read gives none. The screen keeps
 * no pointer to the form: it looks it up among its children each time it is asked, so both paths
 * answer alike.
 */
#include "features/products/ui/edit/product_edit_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/error_message_widget.h"
#include "common_widgets/keyed_widgets.h"
#include "core/connectivity/staff_sentence.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/services/product_edit_form.h"
#include "features/products/ui/edit/product_edit_form_view.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

#include <QBoxLayout>

namespace brelvo {

namespace {

QWidget* centredError(const QString& text)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* message = new ErrorMessageWidget(text);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message, 0, Qt::AlignCenter);
    return page;
}

// What the product read gives: the form for a product, kept through refreshes, or the page that
// says there is none.
class LoadedProduct : public QWidget {
public:
    LoadedProduct(ProviderContainer& container, QString productId, ProductEditScreen::Leading leading)
        : m_container(container), m_productId(std::move(productId)), m_leading(std::move(leading)),
          m_column(new QVBoxLayout(this))
    {
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(0);
    }

    void setData(const std::optional<Product>& product)
    {
        // A refresh goes into the form already standing; building a new one here would lose what
        // has been typed.
        if (product && m_form) {
            m_form->setLoaded(*product);
            return;
        }
        if (!product) {
            // A product gone from under its form leaves no form behind to ask about changes.
            if (m_form) {
                discardWidget(m_form);
                m_form = nullptr;
            }
            if (!m_notFound) {
                m_notFound = new QWidget;
                auto* lines = new QVBoxLayout(m_notFound);
                lines->setContentsMargins(0, 0, 0, 0);
                lines->setSpacing(0);
                lines->addWidget(new AppBarFrame(m_leading ? m_leading(this) : nullptr, QStringLiteral("Edit Product"), this));
                lines->addWidget(centredError(QStringLiteral("Product not found")), 1);
                m_column->addWidget(m_notFound);
            }
            m_notFound->show();
            return;
        }
        if (m_notFound)
            m_notFound->hide();
        // Reached only with a product and no form: on the first load, or when a product comes back
        // after the not-found page.
        m_form = new ProductEditFormView(m_container, *product, m_productId, m_leading);
        m_column->addWidget(m_form);
    }

    ProductEditFormView* form() const { return m_form; }

private:
    ProviderContainer& m_container;
    QString m_productId;
    ProductEditScreen::Leading m_leading;
    QVBoxLayout* m_column;
    // A QPointer, so it reads as null once the form is destroyed from elsewhere, and setData then
    // builds a new one.
    QPointer<ProductEditFormView> m_form;
    QWidget* m_notFound = nullptr;
};

}  // namespace

ProductEditScreen::ProductEditScreen(ProviderContainer& container, std::optional<QString> productId, Leading leading,
                                     QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container)
{
    setObjectName(QStringLiteral("product-edit-screen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (!productId) {
        column->addWidget(new ProductEditFormView(container, ProductEditForm::blankProduct(), std::nullopt,
                                                  std::move(leading)));
        return;
    }
    // The factory keeps its own copies of the id and leading, since it may run after this
    // constructor has returned; the container is held by reference and must outlive the screen.
    auto* view = new AsyncDataView<std::optional<Product>>(
        [&container, id = *productId, leading] { return new LoadedProduct(container, id, leading); },
        &container.read(debugLoggerProvider), {},
        [](std::exception_ptr error) {
            return centredError(staffSentence(error, QStringLiteral("Couldn't load the product."), lcProducts()));
        });
    column->addWidget(view);
    view->watch(m_consumer, productFutureProvider(*productId));
}

ProductEditFormView* ProductEditScreen::form() const
{
    return findChild<ProductEditFormView*>();
}

bool ProductEditScreen::mayClose() const
{
    ProductEditFormView* shown = form();
    // With no form shown there are no edits to ask about, so Back may leave at once.
    return !shown || shown->mayClose();
}

}  // namespace brelvo
