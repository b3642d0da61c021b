#pragma once

// The body of the product form's "Sizes and colours": up to three lists of values, one row per
// combination with its sold tick, barcode, code, price and cost, made or scanned barcodes, and
// the site's saved lists. Every change goes to the form at once as (lists, rows); nothing is
// stored here except the saved lists, through the site service.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/products/services/variants_section_controller.h"
#include "features/settings/model/size_list.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <map>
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

// The section draws what its controller's view says and answers the controller's asks: the
// snack bars, the name of a list to save, the camera.
class VariantsSection : public QWidget, private VariantsSectionPort {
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
    bool busy() const { return m_controller.busy(); }
    // The on-screen keyboard's height now: when it closes, what is typed goes into the lists.
    void keyboardHeightChanged(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ListEditor;
    struct RowEditor;

    ListEditor& listEditor(int position);
    RowEditor& rowEditor(const ProductVariant& row);
    void redrawRows(const VariantsSectionView& view);
    void redraw() override;
    void redrawList(int position, const VariantListLook& look, bool hasSavedLists);
    void say(const QString& text) override;
    void showBarcode(const QString& rowId, const QString& code) override;
    QCoro::Task<std::optional<QString>> askListName(const QString& initial) override;
    QCoro::Task<std::optional<QString>> scanBarcode() override;
    void arrangeRows();
    void arrange(RowEditor& row);

    ProviderContainer& m_container;
    VariantsSectionController m_controller;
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
    // The rows shown, by row id: a row that stays keeps its fields, with their focus.
    std::unique_ptr<KeyedWidgets<QWidget>> m_rowWidgets;
    std::map<QString, std::unique_ptr<RowEditor>> m_rows;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
