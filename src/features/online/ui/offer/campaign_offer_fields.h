#pragma once

// The controls of a campaign's discount, over an `OfferDraft` owned by the dialog or screen that
// shows them: how much off, off what, a minimum order, a use limit, a last day, once per customer.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/online/model/offer_draft.h"
#include "features/online/services/offer_fields_view.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class FlowLayout;

class CampaignOfferFields : public QWidget {
    Q_OBJECT
public:
    CampaignOfferFields(OfferDraft& draft, ProviderContainer& container, QWidget* parent = nullptr);
    ~CampaignOfferFields() override;

    QAbstractButton* kindButton(OfferKind kind) const;
    QAbstractButton* scopeButton(OfferScope scope) const;
    QLineEdit* valueField() const { return m_value; }
    QLineEdit* minSpendField() const { return m_minSpend; }
    QLineEdit* maxUsesField() const { return m_maxUses; }
    QPushButton* lastDayButton() const { return m_lastDay; }
    QToolButton* clearLastDayButton() const { return m_clearLastDay; }
    QCheckBox* onePerBox() const { return m_onePer; }
    QPushButton* chooseProductsButton() const { return m_chooseProducts; }
    // The chips of the chosen scope's list, by id.
    QList<QAbstractButton*> categoryChips() const { return m_categoryChips; }
    QList<QAbstractButton*> productChips() const { return m_productChips; }

private:
    void setupAmount(QVBoxLayout* column);
    void setupScope(QVBoxLayout* column);
    void setupLimits(QVBoxLayout* column);
    void redraw();
    void redrawCategories(const OfferFieldsView& view);
    void redrawProducts(const OfferFieldsView& view);
    OfferFieldsView view() const;
    QCoro::Task<void> pickLastDay();
    QCoro::Task<void> pickProducts();

    OfferDraft& m_draft;
    ProviderContainer& m_container;
    QList<OfferProductChoice> m_products;
    QAbstractButton* m_percent;
    QAbstractButton* m_amount;
    QLabel* m_dollar;
    QLabel* m_percentSign;
    QLineEdit* m_value;
    QAbstractButton* m_wholeOrder;
    QAbstractButton* m_someCategories;
    QAbstractButton* m_someProducts;
    QWidget* m_categoriesBox;
    std::optional<KeyedWidgets<QAbstractButton>> m_categoryFlow;  // a chip per category, kept in place
    QList<QAbstractButton*> m_categoryChips;
    QWidget* m_productsBox;
    std::optional<KeyedWidgets<QAbstractButton>> m_productFlow;  // a chip per chosen product
    QList<QAbstractButton*> m_productChips;
    QPushButton* m_chooseProducts;
    QLineEdit* m_minSpend;
    QLineEdit* m_maxUses;
    QPushButton* m_lastDay;
    QToolButton* m_clearLastDay;
    QCheckBox* m_onePer;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

// "Which products?": a search over the products shown online, each with a tick; Done gives the
// ticked set. Ids chosen earlier that are not offered stay in the set.
class OfferProductPicker : public QDialog {
    Q_OBJECT
public:
    OfferProductPicker(const QList<OfferProductChoice>& products, const QStringList& chosen, QWidget* parent);

    QLineEdit* searchField() const { return m_search; }
    QStringList chosen() const { return m_chosen; }
    // The rows shown for the search, as check boxes.
    QList<QCheckBox*> rows() const;
    QPushButton* doneButton() const { return m_done; }

private:
    void fill();

    QList<OfferProductChoice> m_products;
    QStringList m_chosen;
    QLineEdit* m_search;
    QVBoxLayout* m_list;
    std::optional<KeyedWidgets<QCheckBox>> m_boxes;  // a product's box, kept while the search shows it
    QPushButton* m_done;
};

}  // namespace brelvo
