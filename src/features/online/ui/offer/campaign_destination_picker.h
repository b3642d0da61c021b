#pragma once

// Where a campaign's link takes people: the front page, a category or a product. It shows the
// destination it is given and reports each new choice; its owner shows that again.

#include "base/di/provider_consumer.h"
#include "features/online/model/campaign.h"
#include "features/online/services/offer_fields_view.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace brelvo {

class CampaignDestinationPicker : public QWidget {
    Q_OBJECT
public:
    CampaignDestinationPicker(CampaignDestination to, std::function<void(CampaignDestination)> onChanged,
                              ProviderContainer& container, QWidget* parent = nullptr);
    ~CampaignDestinationPicker() override;

    void setDestination(const CampaignDestination& to);
    QAbstractButton* segment(CampaignDestinationType type) const;
    QComboBox* categoryList() const { return m_categories; }
    QComboBox* productList() const { return m_products; }

private:
    void setupSegments(QVBoxLayout* column);
    void setupChoices(QVBoxLayout* column);
    void redraw();

    CampaignDestination m_to;
    std::function<void(CampaignDestination)> m_onChanged;
    ProviderContainer& m_container;
    QList<OfferProductChoice> m_offered;
    QAbstractButton* m_store;
    QAbstractButton* m_category;
    QAbstractButton* m_product;
    QWidget* m_categoryBox;
    QComboBox* m_categories;
    QWidget* m_productBox;
    QComboBox* m_products;
    bool m_filling = false;
    ProviderConsumer m_consumer;
};

}  // namespace brelvo
