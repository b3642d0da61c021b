#pragma once

// The order the web storefront shows categories in, and the products inside one category,
// set by dragging. A drag shows at once; the newest whole order is saved, one save at a time.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/pos_icon.h"
#include "features/online/ui/ordering/ordering_parts.h"
#include "features/products/model/product.h"
#include "features/settings/model/category.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;

namespace brelvo {

class AppBarFrame;
class DisplayOrderList;

// An 18-pixel ring with room around it, among an app bar's actions while an order saves. The
// bar holds its place; the ring shows only while saving.
class SavingIndicator : public QWidget {
    Q_OBJECT
public:
    explicit SavingIndicator(QWidget* parent = nullptr);
    void setSaving(bool saving);
    bool showsRing() const;

private:
    QWidget* m_ring;
};

// The centred empty state: a large muted icon, a title and a small message.
QWidget* storefrontOrderEmpty(PosIcon icon, const QString& title, const QString& message, const QString& name);

// The order both screens are dragged into: shown at once over the stored order, and saved
// latest-wins: an order dragged while a save runs waits, and only the newest waiting one is saved
// next. A failed save is said on the screen; the next drag saves the whole order again.
template <typename T>
class DraggedOrder {
public:
    // Saves one whole order.
    using Store = std::function<QCoro::Task<void>(QList<T>)>;

    // `redraw` shows the order again; `showSaving` shows whether a save runs.
    DraggedOrder(QWidget* screen, Store store, std::function<void()> redraw, std::function<void()> showSaving);

    bool isSaving() const { return m_saving; }
    // `webOrdered` with the dragged items first, in their dragged order, then the rest.
    QList<T> over(const QList<T>& webOrdered) const;
    // Moves the item at `from` of `shown` to `to`, shows it and saves it; a move to where it is,
    // or from or to outside `shown`, does nothing.
    void move(QList<T> shown, int from, int to, TaskScope& tasks);

private:
    QCoro::Task<void> runSaves(CancellationToken screenShown);

    QWidget* m_screen;
    Store m_store;
    std::function<void()> m_redraw;
    std::function<void()> m_showSaving;
    std::optional<QStringList> m_dragOrder;
    std::optional<QList<T>> m_pending;
    bool m_saving = false;
};

class StorefrontOrderScreen : public QWidget {
    Q_OBJECT
public:
    StorefrontOrderScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                          QWidget* parent = nullptr);
    ~StorefrontOrderScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    DisplayOrderList* list() const { return m_list; }
    QWidget* emptyState() const { return m_empty; }
    bool isSaving() const { return m_order.isSaving(); }
    // The categories as shown.
    QList<Category> shown() const;
    void move(int from, int to);

private:
    void redraw();

    ProviderContainer& m_container;
    AppBarFrame* m_bar;
    SavingIndicator* m_savingIndicator;
    QStackedWidget* m_states;
    QWidget* m_listPage;
    DisplayOrderList* m_list;
    QWidget* m_empty;
    DraggedOrder<Category> m_order;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

class CategoryProductOrderScreen : public QWidget {
    Q_OBJECT
public:
    CategoryProductOrderScreen(ProviderContainer& container, QString categoryId,
                               std::function<QWidget*(QWidget*)> leading = {}, QWidget* parent = nullptr);
    ~CategoryProductOrderScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    // "loading", "error", "empty" or "list".
    QString state() const;
    QLabel* notice() const { return m_body.notice; }
    DisplayOrderList* list() const { return m_list; }
    bool isSaving() const { return m_order.isSaving(); }
    QList<Product> shown() const;
    void move(int from, int to);

private:
    void redraw();

    ProviderContainer& m_container;
    QString m_categoryId;
    AppBarFrame* m_bar;
    SavingIndicator* m_savingIndicator;
    WaitingBody m_body{};
    QWidget* m_empty;
    QWidget* m_listPage;
    DisplayOrderList* m_list;
    DraggedOrder<Product> m_order;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
