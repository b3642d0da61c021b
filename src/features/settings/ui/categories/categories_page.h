#pragma once

// "Product Categories": the site's categories in the order the till groups products, each with
// its colour chip; a tap edits one (name, tax rate, swatch, cover photo), a drag moves it, and
// "Add new" adds one. Every change is a site-service write.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/soon_call.h"
#include "features/settings/model/site.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QHBoxLayout;
class QStackedLayout;
class QVBoxLayout;

namespace brelvo {

class DisplayOrderList;
class SwatchPicker;

// A rate with at most three decimals and no trailing zeros: 15, 12.5, 8.125, 12.346; none: "".
QString trimRate(std::optional<double> rate);

// The add or edit form of one category; the page reads what was typed once it was saved.
class CategoryDialog : public QDialog {
    Q_OBJECT
public:
    CategoryDialog(ProviderContainer& container, const std::optional<Category>& category,
                   std::optional<double> siteRate, QWidget* parent);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* rateField() const { return m_rate; }
    QString fieldError(const QString& field) const;   // "name", "rate"
    void pick(const QString& swatch, SwatchTone tone);
    void save();

    std::optional<QString> pendingSwatch() const { return m_swatch; }
    SwatchTone tone() const { return m_tone; }
    std::optional<QString> coverKey() const { return m_coverKey; }
    bool busy() const { return m_busy; }
    bool deleteAsked() const { return m_deleteAsked; }

    QCoro::Task<void> pickCoverImage();
    QCoro::Task<void> removeCoverImage();

private:
    void setupNameAndRate(QVBoxLayout* content, std::optional<double> siteRate);
    void setupCover(QVBoxLayout* content);
    void setupActions(QHBoxLayout* actions);
    bool check();
    void showCover();

    ProviderContainer& m_container;
    std::optional<Category> m_category;
    QLineEdit* m_name;
    QLineEdit* m_rate;
    QLabel* m_nameError;
    QLabel* m_rateError;
    SwatchPicker* m_picker;
    QWidget* m_cover = nullptr;
    QPushButton* m_removeCover = nullptr;
    QStackedLayout* m_coverShown = nullptr;
    std::optional<QString> m_swatch;
    SwatchTone m_tone;
    std::optional<QString> m_coverKey;
    bool m_busy = false;
    bool m_deleteAsked = false;
    TaskScope m_tasks;   // last: goes first
};

class CategoriesPage : public QWidget {
    Q_OBJECT
public:
    explicit CategoriesPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                            QWidget* parent = nullptr);
    ~CategoriesPage() override;

    DisplayOrderList* list() const { return m_list; }
    // The ids as listed, top to bottom.
    QStringList shownIds() const;
    // Opens the dialog for that category (none: a new one) and applies its outcome.
    void editCategory(const std::optional<Category>& category);

private:
    void redraw();
    QCoro::Task<void> categoryDialog(std::optional<Category> category);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    DisplayOrderList* m_list;
    QStringList m_shown;
    SoonCall m_redrawSoon{this, [this] { redraw(); }};
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
