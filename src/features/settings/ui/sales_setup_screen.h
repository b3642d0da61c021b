#pragma once

// "Sales setup": the links to every page that shapes selling, and the site's three order-speed
// switches, each written through the site service and confirmed at the foot of the screen.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/pos_icon.h"
#include "routing/app_route.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace brelvo {

class PosSwitch;
class SetupTile;

class SalesSetupScreen : public QWidget {
    Q_OBJECT
public:
    explicit SalesSetupScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                              QWidget* parent = nullptr);
    ~SalesSetupScreen() override;

    // The tiles shown, by title, top to bottom.
    QStringList tileTitles() const;
    SetupTile* tile(const QString& title) const;
    // "fast-add", "auto-print-online", "order-sound"; none while no site is loaded.
    PosSwitch* orderSwitch(const QString& key) const;

private:
    void setupSelling(QVBoxLayout* stack);
    void setupCatalogueAndCustomers(QVBoxLayout* stack);
    void setupOrderSpeed(QVBoxLayout* stack);
    void redraw();
    SetupTile* makeTile(PosIcon icon, const QString& title, const QString& subtitle, AppRoute route);
    QCoro::Task<void> save(QCoro::Task<void> write, QString message);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    QWidget* m_orderSpeed;
    // The "Selling" section's: the older registers and printers pages show until the print
    // setup is in use, and the registers and printers tile says which.
    SetupTile* m_registersTile;
    SetupTile* m_printersTile;
    SetupTile* m_printingTile;
    QList<SetupTile*> m_lastTiles;  // tables and appearance, always shown
    QList<SetupTile*> m_tiles;      // the "Selling" section's shown
    QList<SetupTile*> m_fixedTiles;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
