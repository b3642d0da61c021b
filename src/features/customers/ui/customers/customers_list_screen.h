#pragma once

// The back office's customers: a grid of customer cards narrowed by a search and by one of three
// chips (all, accounts, loyalty), leading to a customer's page and to adding one.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_list_model.h"
#include "features/customers/model/customer.h"

#include <QHash>
#include <QList>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QGridLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class CustomerCard;
class PosChip;

class CustomersListModel : public KeyedListModel<Customer> {
public:
    CustomersListModel() : KeyedListModel([](const Customer& customer) { return customer.id; }) {}
    QVariant data(const QModelIndex& index, int role) const override;
};

// Cards row by row, as many columns as 250 logical pixels fit (at least one), each row as tall
// as its tallest card; the last row is filled up with empty cells. A card stays while its
// customer does not change.
class CustomersLayoutGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCellWidth = 250;
    static int columnsFor(int width);

    using MakeCard = std::function<CustomerCard*(const Customer& customer)>;
    CustomersLayoutGrid(CustomersListModel& model, MakeCard makeCard, QWidget* parent = nullptr);

    int columns() const { return m_columns; }
    QList<CustomerCard*> cards() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placeCards();

    CustomersListModel& m_model;
    MakeCard m_makeCard;
    QGridLayout* m_grid;
    QHash<QString, QPointer<CustomerCard>> m_cards;
    int m_columns = 1;
};

// The search field of the list: each change sets the search text at once.
class CustomersSearchTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit CustomersSearchTextField(ProviderContainer& container, QWidget* parent = nullptr);
    QAction* clearAction() const { return m_clear; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* m_clear;
    ProviderConsumer m_consumer;
};

// The list under the chips: the cards, or "No customers found".
class CustomersList : public QWidget {
    Q_OBJECT
public:
    CustomersList(ProviderContainer& container, std::function<void(const Customer&)> onOpen, QWidget* parent = nullptr);
    void setData(const QList<Customer>& customers);
    CustomersLayoutGrid* grid() const { return m_grid; }
    QLabel* emptyNote() const { return m_empty; }

private:
    CustomersListModel m_model;
    QStackedWidget* m_pages;
    CustomersLayoutGrid* m_grid;
    QLabel* m_empty;
};

class CustomersListScreen : public QWidget {
    Q_OBJECT
public:
    // `go` opens a named route of the area with its path parameters.
    using Go = std::function<void(const QString& name, const QMap<QString, QString>& pathParameters)>;

    CustomersListScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {}, Go go = {},
                        QWidget* parent = nullptr);
    ~CustomersListScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    CustomersSearchTextField* searchField() const { return m_search; }
    QToolButton* addButton() const { return m_add; }
    QList<PosChip*> chips() const { return m_chips; }
    // None while the results load or failed.
    CustomersList* list() const;

private:
    QWidget* setupSearch();
    QWidget* setupChips();
    QWidget* setupResults();
    void setupScroll(QVBoxLayout* column, std::initializer_list<QWidget*> rows);
    void showFilter();

    ProviderContainer& m_container;
    Go m_go;
    AppBarFrame* m_bar;
    CustomersSearchTextField* m_search;
    QToolButton* m_add;
    QList<PosChip*> m_chips;
    QWidget* m_results;
    ProviderConsumer m_consumer;
};

}  // namespace brelvo
