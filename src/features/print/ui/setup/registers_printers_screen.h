#pragma once

// "Registers and printers": the whole shop's printing on one page, as a map, as a card per
// register or as the pool of printers, with the suggestions of what to fix and the add menu. A
// site still on the older printer list is invited to move over first.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/print/ui/setup/setup_watch.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QPushButton;
class QToolButton;
class QScrollArea;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class PrintMap;

class RegistersPrintersScreen : public QWidget {
    Q_OBJECT
public:
    enum class View { map, registers, printers };
    enum class Add { registerTill, printer, docket, receipts };

    explicit RegistersPrintersScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                                     QWidget* parent = nullptr);
    ~RegistersPrintersScreen() override;

    View view() const { return m_view; }
    void showView(View view);
    QCoro::Task<void> add(Add kind);
    PrintMap* map() const { return m_map; }
    // The scrolling list of the registers or printers view; none on the map.
    QScrollArea* list() const { return m_list; }
    QToolButton* addButton() const { return m_add; }
    // None while the site or whether it moved over is not known.
    std::optional<bool> movedOver() const { return m_moved; }
    // The suggestion rows of the registers in use, as they read.
    QStringList suggestions() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    QWidget* buildToolbar(bool narrow);
    QWidget* buildInvitation();
    QCoro::Task<std::optional<Register>> pickRegister();
    QCoro::Task<void> showSuggestions();
    QCoro::Task<void> showFullScreenMap();
    void placeAddButton();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    SetupWatch m_watch;
    SetupSnapshot m_now;
    AppBarFrame* m_bar;
    QVBoxLayout* m_body;
    PrintMap* m_map = nullptr;
    QScrollArea* m_list = nullptr;
    View m_listView = View::map;
    QToolButton* m_add = nullptr;
    View m_view = View::map;
    std::optional<bool> m_moved;
    bool m_narrow = false;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
