#pragma once

// The product form on screen: the app bar with "Unsaved", "Save" and the overflow menu, the
// identity header with its picture and favourite chip, the sections in one or two columns, and
// the copy, delete, labels and wastage flows. It draws the form's working copy
// (`ProductEditForm`) and changes it through it; the save itself is `saveProductForm`.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/products/services/product_edit_form.h"
#include "features/products/ui/edit/product_edit_hooks.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class MasterDetailPage;
class OptionsDisplay;
class PosChip;
class ProductEditSection;
class ProductImage;
class ProductOptionsPreviewPanel;
class ProductSectionColumns;
class VariantsSection;

class ProductEditFormView : public QWidget {
    Q_OBJECT
public:
    using Leading = std::function<QWidget*(QWidget* screen)>;
    // The content width from which the sections stand in two columns.
    static constexpr int twoColumnsFrom = 840;

    ProductEditFormView(ProviderContainer& container, Product product, std::optional<QString> productId,
                        Leading leading = {}, QWidget* parent = nullptr);
    ~ProductEditFormView() override;

    // A refresh of the loaded product: what is typed stays.
    void setLoaded(Product product);

    const std::shared_ptr<ProductEditForm>& form() const { return m_form; }
    AppBarFrame* appBar() const { return m_bar; }
    ProductEditSection* section(ProductSection section) const { return m_sections.value(section); }
    ProductSectionColumns* columns() const { return m_columns; }
    OptionsDisplay* optionsDisplay() const { return m_optionsDisplay; }
    VariantsSection* variantsSection() const { return m_variants; }
    ProductOptionsPreviewPanel* previewPanel() const { return m_preview; }
    IngredientsSectionBody* ingredientsSection() const { return m_ingredients; }
    StockSectionBody* stockSection() const { return m_stock; }
    OptionsDisplay* onlineOptionsDisplay() const { return m_onlineOptions; }
    // "Copy from..." of the options: the copied groups come after the form's own.
    void copyOptions();
    // Whether the screen may close now; a changed form asks first and closes itself on "Discard".
    bool mayClose();

    void submit();
    void copyProduct();
    void deleteProduct();
    void printLabels();
    void logWastage();

    // Each word starts with a capital as it is typed; connect it before the box's other handlers.
    // The catalogue's quick add row names products the same way.
    static void capitaliseWords(QLineEdit* box);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildBar();
    QWidget* buildBody();
    QWidget* buildHeader();
    QWidget* buildSystemBanner();
    void buildSections();
    ProductEditSection* availabilitySection();
    QWidget* essentialsBody();
    QWidget* advancedBody();
    QWidget* optionsBody();
    QWidget* sizesBody();
    Product optionsProduct() const;
    QCoro::Task<void> runCopyOptions();
    QWidget* onlineBody();
    QWidget* onlineGroups();
    void editWebNames(const ProductOption& group);
    QCoro::Task<void> runEditWebNames(ProductOption group);
    QWidget* availabilityBody();
    void redrawAvailability();
    QWidget* ingredientsBody();
    QWidget* stockBody();
    IngredientsSectionInputs ingredientsInputs();
    StockSectionInputs stockInputs();
    QWidget* categoryField();
    void rebuildCategoryField();
    void makeBarcode();
    void createCategoryInline();
    void redraw();
    void redrawBusy(bool busy);
    void bindText(QLineEdit* box, ProductText field);
    void bindText(QPlainTextEdit* box, ProductText field);
    void showFieldErrors();
    void toggleFavorite();
    void say(const QString& text);
    QCoro::Task<void> runSubmit();
    QCoro::Task<void> runCopy();
    QCoro::Task<void> runDelete();
    QCoro::Task<void> runMakeBarcode();
    QCoro::Task<void> runCreateCategory();
    QCoro::Task<void> runDiscard();
    void closeScreen();

    ProviderContainer& m_container;
    std::shared_ptr<ProductEditForm> m_form;
    Leading m_leading;
    bool m_controllerBusy = false;
    bool m_asking = false;
    bool m_closing = false;

    AppBarFrame* m_bar = nullptr;
    QLabel* m_unsaved = nullptr;
    QPushButton* m_save = nullptr;
    QToolButton* m_more = nullptr;
    QAction* m_deleteAction = nullptr;
    QStackedWidget* m_stack = nullptr;
    MasterDetailPage* m_page = nullptr;
    QScrollArea* m_scroll = nullptr;
    ProductImage* m_headerImage = nullptr;
    PosChip* m_favorite = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_price = nullptr;
    QLineEdit* m_barcode = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QComboBox* m_course = nullptr;
    QPushButton* m_makeBarcode = nullptr;
    QWidget* m_categoryHolder = nullptr;
    QPointer<QWidget> m_categoryField;
    QHash<QString, QLabel*> m_errorLabels;
    QHash<ProductSection, ProductEditSection*> m_sections;
    ProductSectionColumns* m_columns = nullptr;
    OptionsDisplay* m_optionsDisplay = nullptr;
    VariantsSection* m_variants = nullptr;
    ProductOptionsPreviewPanel* m_preview = nullptr;
    IngredientsSectionBody* m_ingredients = nullptr;
    StockSectionBody* m_stock = nullptr;
    OptionsDisplay* m_onlineOptions = nullptr;
    QWidget* m_availability = nullptr;
    QString m_availabilityShape;
    std::unique_ptr<KeyedWidgets<QWidget>> m_availabilityShown;   // by its shape
    QList<std::function<void()>> m_onRedraw;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

// The sections of the form in one column, or in two columns of equal width from
// `ProductEditFormView::twoColumnsFrom` of content width, with an open "Sizes and colours" over
// the whole width beneath them on a wide window.
class ProductSectionColumns : public QWidget {
    Q_OBJECT
public:
    explicit ProductSectionColumns(QWidget* parent = nullptr);
    void setSections(QList<QWidget*> first, QList<QWidget*> second, QWidget* fullWidth);
    // A section that joins the first column later, at `index`.
    void insertFirst(int index, QWidget* section);
    bool twoColumns() const { return m_twoColumns; }
    // Where each section stands: column 0, 1, or 2 for beneath both.
    int columnOf(const QWidget* section) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool fullWidthNow() const;
    void relayout();
    int place(int width, bool apply) const;

    QList<QWidget*> m_first;
    QList<QWidget*> m_second;
    QPointer<QWidget> m_fullWidth;
    bool m_twoColumns = false;
};

}  // namespace brelvo
