#pragma once

// The site-wide numbers the stock screens run on: supplier prices with or without tax and the
// tax's name, how far a price may move, when an item is running out, how often to count, how
// early batches are flagged, when a stocktake asks for a recount; and the way to the storage
// locations. No save button: the switch saves when flipped, a box when it is left.

#include "base/di/provider_consumer.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace brelvo {

class InventorySetupSaves;
class PosSwitch;
enum class SetupField;

class InventorySetupScreen : public QWidget {
    Q_OBJECT
public:
    InventorySetupScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent = nullptr);
    ~InventorySetupScreen() override;

    QLineEdit* field(SetupField which) const;
    PosSwitch* pricesIncludeTax() const { return m_includeTax; }
    QLabel* pricesIncludeTaxTitle() const { return m_includeTaxTitle; }
    QLabel* pricesIncludeTaxLine() const { return m_includeTaxLine; }
    bool filled() const { return m_filled; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void setupSections(QVBoxLayout* column);
    QWidget* includeTaxRow();
    QWidget* storageLocationsRow();
    void redraw();
    void flipIncludeTax(bool on, const QString& label);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    QList<QLineEdit*> m_fields;       // in `SetupField` order
    QList<QWidget*> m_needsSite;      // shown once the site is known
    QWidget* m_expiryBox = nullptr;
    PosSwitch* m_includeTax = nullptr;
    QLabel* m_includeTaxTitle = nullptr;
    QLabel* m_includeTaxLine = nullptr;
    InventorySetupSaves* m_saves = nullptr;
    bool m_filled = false;
};

}  // namespace brelvo
