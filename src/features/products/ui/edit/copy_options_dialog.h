#pragma once

// "Copy Options From Product": find a product, tick some of its option groups and take fresh
// copies of them, under new ids, without recipe lines or customer-facing names.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "base/random_source.h"
#include "common_widgets/keyed_widgets.h"
#include "features/products/model/product.h"

#include <QDialog>
#include <QSet>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace brelvo {

class ProviderContainer;

class CopyOptionsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 600;

    CopyOptionsDialog(ProviderContainer& container, QWidget* parent);
    ~CopyOptionsDialog() override;

    QLineEdit* search() const { return m_search; }
    const std::optional<Product>& chosen() const { return m_chosen; }
    const QSet<QString>& selection() const { return m_selection; }
    QPushButton* copyButton() const { return m_copy; }
    void choose(const Product& product);
    void toggle(const QString& optionId);
    void selectAll();
    void deselectAll();
    void back();
    // What "Copy" closes with.
    const QList<ProductOption>& copies() const { return m_copies; }

    // The ticked groups of `product`, in its order, as fresh copies: new 8-character ids for the
    // groups and their choices, shown online, no recipe lines, no customer names; choices of
    // choices are not copied.
    static QList<ProductOption> copySelectedWithNewIds(const std::optional<Product>& product,
                                                       const QSet<QString>& selection,
                                                       RandomSource& random = RandomSource::secure());

private:
    // An option group's card as it shows; a card whose look is unchanged stays.
    struct GroupLook {
        ProductOption group;
        bool ticked = false;
        bool operator==(const GroupLook&) const = default;
    };

    void searchFor(const QString& text);
    void setupTitle(QVBoxLayout* column);
    void setupSearch(QVBoxLayout* column);
    void setupPages(QVBoxLayout* column);
    void setupActions(QVBoxLayout* column);
    void setupSelector();
    QWidget* groupCard(const GroupLook& look);
    void showSelector();
    void redrawButtons();

    ProviderContainer& m_container;
    std::unique_ptr<ProviderConsumer> m_watch;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_listPage = nullptr;
    QVBoxLayout* m_list = nullptr;
    QWidget* m_selectorPage = nullptr;
    QVBoxLayout* m_selector = nullptr;
    QLabel* m_chosenName = nullptr;
    std::unique_ptr<KeyedLooks<QWidget, GroupLook>> m_groups;
    QPushButton* m_deselectAll = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_copy = nullptr;
    QString m_text;
    std::optional<Product> m_chosen;
    QSet<QString> m_selection;
    QList<ProductOption> m_copies;
};

// Opens the dialog over `context`'s window; the copies, or none when it was closed otherwise.
QCoro::Task<std::optional<QList<ProductOption>>> showCopyOptionsDialog(ProviderContainer& container, QWidget* context);

// The form's groups followed by the copies, each copy numbered after the highest `sortOrder` of
// the groups before it, in their order, so the till shows them last.
QList<ProductOption> withCopiesLast(const QList<ProductOption>& groups, const QList<ProductOption>& copies);

}  // namespace brelvo
