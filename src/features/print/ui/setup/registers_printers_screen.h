#pragma once

// "Registers and printers": the whole shop's printing on one page, as a map, as a card per
// register or as the pool of printers, with the suggestions of what to fix and the add menu. A
// site still on the older printer list is invited to move over first.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/pos_icon.h"
#include "features/print/services/setup/setup_add_controller.h"
#include "features/print/services/setup/setup_watch.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QPushButton;
class QToolButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class MapButton;
class PrintMap;
class PrinterPool;
class RegisterCards;

class RegistersPrintersScreen : public QWidget, private SetupAddPort {
    Q_OBJECT
public:
    using View = SetupView;
    using Add = SetupAdd;

    explicit RegistersPrintersScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                                     QWidget* parent = nullptr);
    ~RegistersPrintersScreen() override;

    View view() const { return m_view; }
    void showView(View view) override;
    QCoro::Task<void> add(Add kind);
    PrintMap* map() const { return m_map; }
    // The scrolling list of the registers or printers view; none on the map.
    QScrollArea* list() const;
    QToolButton* addButton() const { return m_add; }
    // None while the site or whether it moved over is not known.
    std::optional<bool> movedOver() const { return m_moved; }
    // The suggestion rows of the registers in use, as they read.
    QStringList suggestions() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupLoading();
    void setupSetupPage();
    void setupAddButton();
    void redraw();
    QWidget* buildToolbar();
    void updateToolbar();
    QWidget* buildInvitation();
    // SetupAddPort
    QList<Register> registers() const override;
    QCoro::Task<void> addRegister() override;
    QCoro::Task<std::optional<PrinterDevice>> findPrinter() override;
    QCoro::Task<std::optional<PrintJob>> newDocket() override;
    QCoro::Task<std::optional<int>> pickRegister(QList<Register> candidates) override;
    QCoro::Task<void> revealRegister(QString registerId) override;
    QCoro::Task<void> revealPrinter(QString printerId) override;
    QCoro::Task<void> pickReceiptPrinter(Register till) override;
    QCoro::Task<void> showSuggestions();
    QCoro::Task<void> showFullScreenMap();
    void placeAddButton();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    SetupWatch m_watch;
    SetupSnapshot m_now;
    struct Segment {
        QPushButton* button;
        PosIcon icon;
        View view;
    };

    AppBarFrame* m_bar;
    QStackedWidget* m_pages = nullptr;  // loading, the invitation, the setup
    QStackedWidget* m_views = nullptr;  // the map, the register cards, the printers
    QHBoxLayout* m_toolbarRow = nullptr;
    QList<Segment> m_segments;
    MapButton* m_suggestions = nullptr;
    QPushButton* m_testEverything = nullptr;
    QVBoxLayout* m_mapHolder = nullptr;
    PrintMap* m_map = nullptr;  // made the first time the map shows
    QScrollArea* m_registersList = nullptr;
    RegisterCards* m_registerCards = nullptr;
    QScrollArea* m_printersList = nullptr;
    PrinterPool* m_printerPool = nullptr;
    QToolButton* m_add = nullptr;
    View m_view = View::map;
    std::optional<bool> m_moved;
    bool m_narrow = false;
    std::optional<SetupAddController> m_adding;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
