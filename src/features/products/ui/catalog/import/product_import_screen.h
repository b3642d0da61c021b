#pragma once

// The screen of the route "products/import": choose a price list, match its columns, check
// what it would do (answering at most two questions about decimal marks), and import it.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/soon_call.h"
#include "features/products/services/import/product_import_controller.h"
#include "features/products/services/import/product_import_plan.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;

class ProductImportScreen : public QWidget {
    Q_OBJECT
public:
    using Leading = std::function<QWidget*(QWidget* screen)>;
    static constexpr qint64 kMaxFileBytes = 10 * 1024 * 1024;

    ProductImportScreen(ProviderContainer& container, Leading leading = {}, QWidget* parent = nullptr);

    AppBarFrame* appBar() const { return m_bar; }
    QCoro::Task<void> pickFile();
    QCoro::Task<void> import();
    // None while there is no file or Name is not mapped.
    std::optional<ImportPlan> plan() const;
    bool running() const { return m_progress.has_value(); }
    const std::optional<ImportOutcome>& outcome() const { return m_outcome; }

private:
    void render();
    void showMapping();
    QWidget* step(int number, const QString& title, QWidget* body);
    QWidget* filePicker();
    QWidget* mappingEditor();
    QWidget* preview(const ImportPlan& plan);
    QWidget* moneyQuestion(const MoneyQuestion& question);
    QWidget* outcomeCard(const ImportOutcome& outcome);
    void mapField(ImportField field, int column);
    void showProgress();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    AppBarFrame* m_bar = nullptr;
    std::unique_ptr<KeyedWidgets<QWidget>> m_steps;
    int m_runs = 0;                                     // imports finished: each outcome has a card of its own
    int m_renders = 0;                                  // the plan's step is new on each draw
    QHash<ImportField, QPointer<QComboBox>> m_choices;  // the columns' choices shown
    QPointer<QLabel> m_needsName;
    SoonCall m_renderSoon{this, [this] { render(); }};

    std::optional<QString> m_fileName;
    QStringList m_headers;
    QList<QStringList> m_rows;
    ColumnMapping m_mapping;
    DuplicatePolicy m_policy = DuplicatePolicy::skip;
    QSet<ImportField> m_decimalAnswers;
    std::optional<QString> m_error;
    std::optional<ImportOutcome> m_outcome;
    std::optional<std::pair<int, int>> m_progress;
    // A run's progress moves these alone: drawing the steps again builds the plan again.
    QPointer<QProgressBar> m_progressBar;
    QPointer<QLabel> m_progressText;
    QStringList m_categoryNames;
    QList<Product> m_products;
    TaskScope m_tasks;  // last: its token says whether the screen is still shown
};

}  // namespace brelvo
