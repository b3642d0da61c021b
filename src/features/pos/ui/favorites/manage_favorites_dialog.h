#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/pos/ui/favorites/favorites_look.h"

#include <QDialog>
#include <QListWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace brelvo {

// The favourites in a list that rows are dragged up and down in and swiped (end to start) out
// of. Reports a finished move with the row's old and final positions, and a swipe with the id.
class FavoritesListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit FavoritesListWidget(QWidget* parent = nullptr);

signals:
    void rowMoved(int from, int to);
    void rowSwiped(const QString& productId);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void slide(double by);

    enum class Gesture { none, undecided, swipe, other };
    Gesture m_gesture = Gesture::none;
    QPoint m_pressed;
    QPersistentModelIndex m_row;
};

// Reorders and removes the device's favourites on a copy, stored only by "Save".
class ManageFavoritesDialog : public QDialog {
    Q_OBJECT
public:
    explicit ManageFavoritesDialog(ProviderContainer& container, QWidget* parent = nullptr);

    const QStringList& workingIds() const { return m_favoriteIds.ids(); }
    FavoritesListWidget* list() const { return m_list; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    void removeFavorite(const QString& productId);

private:
    void redraw();
    void moveRow(int from, int to);
    QCoro::Task<void> save();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    FavoritesWorkingList m_favoriteIds;
    QStringList m_shownIds;
    QList<Product> m_products;
    QList<Category> m_categories;
    bool m_saving = false;
    QLabel* m_count;
    QStackedWidget* m_body;
    QLabel* m_error;
    FavoritesListWidget* m_list;
    QPushButton* m_cancel;
    QPushButton* m_save;
    TaskScope m_tasks;
};

}  // namespace brelvo
