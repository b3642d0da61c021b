#pragma once

// The body of the product form's "Sizes and colours": up to three lists of values, one row per
// combination with its sold tick, barcode, code, price and cost, made or scanned barcodes, and
// the site's saved lists. Every change goes to the form at once as (lists, rows); nothing is
// stored here except the saved lists, through the site service.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/products/model/product_option.h"
#include "features/products/model/product_variant.h"
#include "features/products/services/variant_editing.h"
#include "features/settings/model/size_list.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class ProviderContainer;

struct VariantsSectionInputs {
    QList<VariantDim> dims;
    QList<ProductVariant> rows;
    QList<ProductOption> options;  // read for the older size groups only
    std::function<void(const QList<VariantDim>&, const QList<ProductVariant>&)> onChanged;
    QSet<QString> storedIds;  // the rows the product carried when the form opened
    bool readOnly = false;
};

class VariantsSection : public QWidget {
    Q_OBJECT
public:
    // From this width a row stands on one line.
    static constexpr int kWideRowFrom = 640;

    VariantsSection(ProviderContainer& container, VariantsSectionInputs inputs, QWidget* parent = nullptr);
    ~VariantsSection() override;

    // The form's state again after a change: what was last reported is forgotten.
    void setInputs(VariantsSectionInputs inputs);

    // Moves what is typed in the add boxes into the lists; `only` limits it to those positions,
    // `keepLast` keeps the text after the last comma in its box.
    void commitTyped(bool keepLast = false, std::optional<std::set<int>> only = std::nullopt);
    QCoro::Task<void> makeBarcodes();
    QCoro::Task<void> scanInto(QString rowId);
    void stopUsing();
    void addList();
    void removeList(int position);
    void removeValue(int position, const QString& value);
    void useSaved(int position, const SizeList& list);
    QCoro::Task<void> saveAsList(int position);
    bool busy() const { return m_busy; }
    // The on-screen keyboard's height now: when it closes, what is typed goes into the lists.
    void keyboardHeightChanged(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ListEditor;
    struct RowEditor;

    QList<VariantDim> currentDims() const;
    QList<ProductVariant> currentRows() const;
    void send(const QList<VariantDim>& dims, const QList<ProductVariant>& rows);
    bool setDims(const QList<VariantDim>& dims, const QList<VariantEditing::AddedValue>& added = {});
    void setRow(const ProductVariant& row);
    void renameList(int position, const QString& text);
    void say(const QString& text);
    ListEditor& listEditor(int position);
    RowEditor& rowEditor(const ProductVariant& row);
    void redraw();
    void redrawList(int position);
    void arrangeRows();
    void arrange(RowEditor& row);

    ProviderContainer& m_container;
    VariantsSectionInputs m_inputs;
    std::optional<std::pair<QList<VariantDim>, QList<ProductVariant>>> m_pending;
    bool m_busy = false;
    bool m_wide = false;
    int m_keyboardHeight = 0;
    QVBoxLayout* m_listsColumn = nullptr;
    QPushButton* m_addList = nullptr;
    QLabel* m_soldLine = nullptr;
    QVBoxLayout* m_rowsColumn = nullptr;
    QPushButton* m_makeBarcodes = nullptr;
    QLabel* m_onlineNote = nullptr;
    QLabel* m_updateNote = nullptr;
    std::unique_ptr<KeyedWidgets<QLabel>> m_oldGroups;
    QPushButton* m_stop = nullptr;
    std::array<std::unique_ptr<ListEditor>, VariantEditing::kMaxLists> m_lists;
    QHash<QString, RowEditor*> m_rows;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
