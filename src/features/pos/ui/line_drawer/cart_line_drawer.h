#pragma once

// Where staff build one sale line before it goes into the current cart, or change a line that
// is in it: sizes, course, options, quantity, discount and note, priced as they choose. The line
// itself is the line editor's (`cartItemScreenControllerProvider`); the drawer shows it and turns
// taps into the editor's operations.

#include "base/async/task_scope.h"
#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/pos/model/cart.h"
#include "features/pos/services/cart_item_screen_controller.h"
#include "features/pos/services/cart_line_drawer_view.h"
#include "features/pos/ui/products_filter_bar.h"
#include "features/pos/ui/till_hooks.h"
#include "features/products/model/product.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class CartNoteField;
class ItemQuantitySelectorDouble;
class PrimaryButton;
class OptionsDisplay;
class SizePicker;

struct CartLineDrawerInputs {
    std::optional<QString> productId{};   // a new line of this product
    std::optional<CartItem> item{};       // the line edited
    std::function<void()> onClose{};
    DrawerPresentation presentation = DrawerPresentation::page;
    // Told of a line that "Add to cart" added, with the button's rectangle on screen.
    std::function<void(const CartItem&, const QRect&)> onAdded{};
    AreaGo go{};   // the product's details page
    // The line of an order shown for reading (`item`): nothing of it can be changed, and the
    // current cart is neither watched nor touched.
    bool readOnly = false;
};

class CartLineDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int besideWidth = 460;
    static constexpr int loadingHeight = 96;

    CartLineDrawer(ProviderContainer& container, CartLineDrawerInputs inputs, QWidget* parent = nullptr);
    ~CartLineDrawer() override;

    const CartLineDrawerInputs& inputs() const { return m_inputs; }
    // The product looked up: the new line's, else the line's, else the empty id.
    QString productIdLookedUp() const;
    std::optional<CartItem> line() const;

    PrimaryButton* actionButton() const { return m_action; }
    QToolButton* menuButton() const { return m_menu; }
    // "Add to cart", "Done", or Pay / Refund with the amount to take now.
    QCoro::Task<void> onPayClicked();
    QCoro::Task<void> onDiscountClicked();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool beside() const { return m_inputs.presentation == DrawerPresentation::beside; }
    bool readOnly() const;
    bool layby() const;
    void refresh();
    void refreshOnce();
    void showOnly(QWidget* view);
    // Not found, an error or the layby view, made once for each kind in a row.
    void showMessage(const QString& kind, const std::function<QWidget*()>& build);
    // The line's name, quantity and options under a heading, with Close.
    QWidget* lineSummaryView(const CartItem& line, const QString& key, const QString& heading, const QString& note);
    void buildEditor();
    // The editor's areas, top to bottom.
    QWidget* setupHeader();
    void setupSizes();
    void setupCourse();
    void setupOptions();
    void setupQuantity();
    void setupFooter();
    QWidget* setupNote();
    QWidget* setupAction();
    void updateEditor(const CartItem& line);
    void updateFooter(const CartItem& line);
    void buildFooterRows(QWidget* holder, const QList<DrawerFooterRow>& rows);
    QWidget* footerRow(const DrawerFooterRow& row);
    void updateActionButton(const std::optional<CartItem>& line);
    void updateOptionsHeight();
    QWidget* inPanel(QWidget* content);
    void openMenu();
    void onAddPressed();
    void onNotePressed();
    void onOptionsChanged(const QList<ProductOption>& options);
    CartItemScreenController* controller() const;

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    CartLineDrawerInputs m_inputs;
    CartItemScreenKey m_key;
    bool m_watchingLine = false;
    bool m_refreshing = false;
    bool m_refreshAgain = false;

    std::optional<Product> m_product;
    AsyncValue<std::optional<Product>> m_productValue;
    AsyncValue<CartItem> m_lineValue;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_message = nullptr;   // not found, an error or the layby view
    QString m_messageKind;
    QWidget* m_editor = nullptr;

    // The editor's parts, made once and updated in place so that typing and focus survive a
    // new value of the line.
    QWidget* m_categoryBar = nullptr;
    QLabel* m_name = nullptr;
    QToolButton* m_menu = nullptr;
    QWidget* m_sizes = nullptr;
    SizePicker* m_sizePicker = nullptr;
    QWidget* m_courseRow = nullptr;
    QComboBox* m_course = nullptr;
    std::optional<Course> m_courseStart;
    QWidget* m_optionsSection = nullptr;
    OptionsDisplay* m_options = nullptr;
    bool m_optionsReadOnly = false;
    Product m_optionsProduct;
    QWidget* m_quantityRow = nullptr;
    ItemQuantitySelectorDouble* m_quantity = nullptr;
    bool m_quantityReadOnly = false;
    QWidget* m_footerTop = nullptr;
    // A footer row as it was built: a row whose look stays is kept.
    struct FooterLook {
        QString key;
        DrawerFooterRow row;
        bool operator==(const FooterLook&) const = default;
    };
    std::optional<KeyedLooks<QWidget, FooterLook>> m_topRows;     // of m_footerTop
    std::optional<KeyedLooks<QWidget, FooterLook>> m_bottomRows;  // of m_footerRows
    CartNoteField* m_note = nullptr;
    QWidget* m_footerBottom = nullptr;
    QWidget* m_footerRows = nullptr;   // the discount, adjustments and surcharge removal
    QLabel* m_total = nullptr;
    QPushButton* m_detailsToggle = nullptr;
    QLabel* m_price = nullptr;
    // The rows last drawn above and below the note, so that a tap that changes only amounts
    // in the total row makes no widgets.
    PrimaryButton* m_action = nullptr;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
