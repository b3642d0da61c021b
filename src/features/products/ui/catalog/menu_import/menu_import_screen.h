#pragma once

// The screen of the route "products/menu-import": photos, a PDF or the pasted text of a menu,
// read by the language model into a check list of lines to fix or untick, then saved.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/shell_links.h"
#include "common_widgets/soon_call.h"
#include "features/products/services/menu_import/menu_check_view.h"
#include "features/products/services/menu_import/menu_import_controller.h"
#include "features/products/services/menu_import/menu_reader.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;

// "Fix this line": the name and the price of each size, or the one price.
class MenuLineFixDialog : public QDialog {
    Q_OBJECT
public:
    MenuLineFixDialog(const menu_import::MenuItem& item, QWidget* parent);
    QLineEdit* nameField() const { return m_name; }
    QList<QLineEdit*> priceFields() const { return m_prices; }
    // The item as fixed.
    menu_import::MenuItem fixed() const;

private:
    menu_import::MenuItem m_item;
    QLineEdit* m_name = nullptr;
    QList<QLineEdit*> m_prices;   // one per size, else the one "Sells for"
    bool m_bySize = false;
};

// A typed price: "$" and other signs dropped, "," read as the point; none when it is no number.
std::optional<double> menuTypedPrice(const QString& text);

class MenuImportScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kMaxPdfBytes = 4 * 1024 * 1024;

    MenuImportScreen(ProviderContainer& container, ShellLinks shell = {}, QWidget* parent = nullptr);

    AppBarFrame* appBar() const { return m_bar; }
    QCoro::Task<void> chooseFiles();
    QCoro::Task<void> readPages(QList<menu_import::MenuPage> pages);
    QCoro::Task<void> readPageAgain(int page);
    QCoro::Task<void> checkPastedFile();
    QCoro::Task<void> save();
    QCoro::Task<void> fixLine(int index);
    std::shared_ptr<menu_import::MenuImportPlan> plan() const { return m_plan; }
    const std::optional<menu_import::MenuImportOutcome>& outcome() const { return m_outcome; }
    bool reading() const { return m_reading; }

private:
    QWidget* buildSource();
    void render();
    // A piece of the check list as its widget shows it: a line's tick is set in place.
    struct CheckLook {
        menu_import::MenuCheckItem item;
        bool operator==(const CheckLook& other) const { return item.looksLike(other.item); }
    };
    QWidget* checkList();
    void showChecks();
    QWidget* checkItem(const menu_import::MenuCheckItem& item);
    QWidget* lineRow(const menu_import::MenuCheckItem& item);
    QWidget* outcomeCard(const menu_import::MenuImportOutcome& outcome);
    QCoro::Task<void> checkMenuFile(menu_import::MenuFile file);

    ProviderContainer& m_container;
    ShellLinks m_shell;
    ProviderConsumer m_consumer;
    AppBarFrame* m_bar = nullptr;
    std::unique_ptr<KeyedWidgets<QWidget>> m_outcomeCard;
    QWidget* m_source = nullptr;
    QWidget* m_sourceIdle = nullptr;
    QWidget* m_sourceBusy = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_pasteBox = nullptr;
    QPlainTextEdit* m_pasted = nullptr;
    QWidget* m_adminBox = nullptr;
    QPlainTextEdit* m_pastedFile = nullptr;
    std::unique_ptr<KeyedWidgets<QWidget>> m_checkList;  // one per plan
    std::unique_ptr<KeyedLooks<QWidget, CheckLook>> m_checkItems;
    QPointer<QPushButton> m_startAgain;
    QPointer<QPushButton> m_saveButton;
    int m_plans = 0;  // plans made: each has a list of its own
    int m_runs = 0;   // saves finished: each outcome has a card of its own
    SoonCall m_renderSoon{this, [this] { render(); }};

    std::shared_ptr<menu_import::MenuImportPlan> m_plan;
    menu_import::MenuFile m_file;                     // what the plan was built from
    QList<menu_import::MenuPage> m_pages;              // the pages of the last reading
    QList<menu_import::MenuPageFailure> m_failed;      // its pages that did not read
    bool m_reading = false;
    std::optional<menu_import::MenuImportOutcome> m_outcome;
    std::optional<std::pair<int, int>> m_progress;
    bool m_admin = false;
    TaskScope m_tasks;  // last: its token says whether the screen is still shown
};

}  // namespace brelvo
