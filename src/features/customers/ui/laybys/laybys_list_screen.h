#pragma once

// The site's laybys, one card each, narrowed by status and a typed name, phone or reference,
// with what the active ones still owe in the title bar.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_list_model.h"
#include "core/theme/status_tone.h"
#include "features/customers/model/layby.h"
#include "utils/currency_formatter.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class PosChip;

// "Active", "Completed", "Cancelled", "Expired" and the tone each is shown in.
std::pair<StatusTone, QString> laybyStatusLook(LaybyStatus status);

// What a layby's card says.
struct LaybyCardLook {
    QString name;
    QString amount;             // what is left while active, else the total
    bool owing = false;         // active: the warning tone, else muted
    StatusTone tone = StatusTone::neutral;
    QString status;
    QString detail;             // the reference, " • ", "N items" and the phone
    QString date;
    std::optional<double> paidShare;   // active only: paid / total, 0 without a total
    QString paidText;           // "$20.00 of $80.00 paid"

    static LaybyCardLook of(const Layby& layby, const CurrencyFormatter& money, const Clock& clock);
};

class LaybyRowsModel : public KeyedListModel<Layby> {
public:
    explicit LaybyRowsModel(QObject* parent) : KeyedListModel([](const Layby& layby) { return layby.id; }, parent) {}
    QVariant data(const QModelIndex& index, int role) const override;
};

class LaybysListScreen : public QWidget {
    Q_OBJECT
public:
    using GoTo = std::function<void(const QString& name, const QMap<QString, QString>& path)>;

    LaybysListScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {}, GoTo goTo = {},
                     QWidget* parent = nullptr);
    ~LaybysListScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    QLineEdit* searchField() const { return m_search; }
    QList<PosChip*> filterChips() const { return m_chips; }
    QLabel* outstandingChip() const { return m_outstanding; }
    QToolButton* refreshButton() const { return m_refresh; }
    QListView* listView() const { return m_list; }
    LaybyRowsModel* rows() const { return m_rows; }
    // "loading", "error", "list", "none", "noMatch", "noneInFilter"; and the error or empty text.
    QString shownBody() const;
    QString messageText() const;

    void openLayby(const Layby& layby);

private:
    void setupBar(QVBoxLayout* column, const std::function<QWidget*(QWidget*)>& leading);
    void setupSearch(QVBoxLayout* lines);
    void setupFilters(QVBoxLayout* lines);
    void setupBodies(QVBoxLayout* lines);
    void showList();
    void showOutstanding();

    ProviderContainer& m_container;
    GoTo m_goTo;
    AppBarFrame* m_bar;
    QLabel* m_outstanding;
    QToolButton* m_refresh;
    QLineEdit* m_search;
    QAction* m_clear = nullptr;
    QList<PosChip*> m_chips;
    QStackedWidget* m_bodies;
    QWidget* m_spinner;
    QLabel* m_message;
    QWidget* m_none;
    QListView* m_list;
    LaybyRowsModel* m_rows;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
