#pragma once

// The body of the product form's "Stock" section: whether the product is counted at this shop,
// and its own stock item's units, cost, outers, location and warn-at level, what is on hand and
// how long that lasts, and the opening count. Only switching tracking on for a product without a
// stock item and "Sell this outer" write at once; the rest goes to the form, which saves it.

#include "base/async/task_scope.h"
#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_summary.h"
#include "features/inventory/services/stock/stock_section_view.h"
#include "features/inventory/ui/widgets/cost_inputs.h"
#include "features/products/ui/edit/product_edit_hooks.h"

#include <QHash>
#include <QPointer>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class PosSwitch;

class StockSection : public StockSectionBody {
    Q_OBJECT
public:
    StockSection(ProviderContainer& container, StockSectionInputs inputs, QWidget* parent = nullptr);

    void setInputs(StockSectionInputs inputs) override;

    const std::optional<StockItem>& item() const { return m_item; }
    bool loaded() const { return m_loaded; }
    bool busy() const { return m_busy; }
    bool tracked() const;
    // What the switch, the retry and the unit drop-downs do.
    void toggleTrack(bool on);
    void retryLoad();
    void setBaseUnit(BaseUnit unit);
    void setDisplayUnit(std::optional<DisplayUnit> unit);
    // Whether "Counted in" may change now: no shop of the account holds any of it.
    bool baseUnitUnlocked() const;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> startTracking();
    QCoro::Task<void> sellOuter(StockPack outer);
    void update(StockItem item);
    void writeSelfLine();
    double displayFactor() const;
    Consumption selfLine() const;
    void handlePackCost(const PackCost& cost);
    int packIdFor(int position);
    void watchItem();
    void redraw();
    void rebuildBody();
    QWidget* makeBody();
    StockSectionView view() const;
    void redrawOuters();
    void redrawWarnAt();
    QWidget* unitRow();
    QWidget* costField();
    QWidget* outersEditor();
    QWidget* statsRow(const StockSectionView& view);
    QWidget* openingField();
    void say(const QString& text);

    ProviderContainer& m_container;
    StockSectionInputs m_inputs;
    std::optional<StockItem> m_item;
    bool m_loaded = false;
    std::optional<QString> m_loadError;
    std::optional<QString> m_trackError;
    bool m_busy = false;
    bool m_changed = false;
    bool m_openedOnce = false;
    QString m_openingText;
    QList<int> m_packIds;
    int m_nextPackId = 0;
    AsyncValue<std::optional<StockSummary>> m_summary = AsyncValue<std::optional<StockSummary>>::loading();
    AsyncValue<QHash<QString, double>> m_acrossSites = AsyncValue<QHash<QString, double>>::loading();
    QStringList m_locations;
    QString m_shape;

    QVBoxLayout* m_column = nullptr;
    std::unique_ptr<KeyedWidgets<QWidget>> m_bodyShown;  // one body per shape
    int m_bodyBuilds = 0;
    PosSwitch* m_switch = nullptr;
    QWidget* m_outers = nullptr;
    QString m_outersShape;
    std::unique_ptr<KeyedWidgets<QWidget>> m_outersShown;   // by the rows it shows
    QWidget* m_warnAt = nullptr;  // the warn-at field, made again for other units
    QString m_warnAtUnits;
    std::unique_ptr<KeyedWidgets<QWidget>> m_warnAtShown;   // by its units
    ProviderConsumer m_consumer;
    ProviderConsumer m_itemWatch;
    TaskScope m_tasks;  // last: goes first
};

StockSectionBody* makeStockSection(ProviderContainer& container, StockSectionInputs inputs);

}  // namespace brelvo
