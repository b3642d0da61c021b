/*
 * Declares the dialog that edits a working copy of the favourite ids while the products and
 * categories load and reload around it. Each edit of the copy is followed by redraw, which derives
 * the shown ids and the rows from it again.
 */
#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/pos/ui/favorites/favorites_look.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace brelvo {

class FavoriteRowsModel;
class FavoritesListView;

// Reorders and removes the device's favourites on a copy, stored only by "Save".
class ManageFavoritesDialog : public QDialog {
    Q_OBJECT
public:
    explicit ManageFavoritesDialog(ProviderContainer& container, QWidget* parent = nullptr);
    ~ManageFavoritesDialog() override;

    const QStringList& workingIds() const { return m_favoriteIds.ids(); }
    FavoritesListView* list() const { return m_list; }
    const FavoriteRowsModel& rows() const { return *m_rows; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    void removeFavorite(const QString& productId);

private:
    void setupTitle(QVBoxLayout* column);
    void setupBody(QVBoxLayout* column);
    void setupActions(QVBoxLayout* column);
    void watchCatalogue();
    void redraw();
    void moveRow(int from, int to);
    QCoro::Task<void> save();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    FavoritesWorkingList m_favoriteIds;
    // The ids of the rows as last drawn, in row order; the positions given to moveRow index into
    // this list.
    QStringList m_shownIds;
    QList<Product> m_products;
    QList<Category> m_categories;
    bool m_saving = false;
    QLabel* m_count;
    QStackedWidget* m_body;
    QLabel* m_error;
    std::unique_ptr<FavoriteRowsModel> m_rows;
    FavoritesListView* m_list;
    QPushButton* m_cancel;
    QPushButton* m_save;
    // Declared last, so that it is destroyed before the other members, which its tasks use.
    TaskScope m_tasks;
};

}  // namespace brelvo
