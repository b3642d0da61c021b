#pragma once

// "Automated monitoring": what a hub and a sensor in each fridge do for a site that does not use
// them yet, with a way to ask about the kit and, for a site that has a hub, the way to its setup.
// It reads no data and writes nothing.

#include "base/async/task_scope.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QGridLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class ProviderContainer;

// The six benefit tiles: two columns from 620 wide, one below.
class BenefitsGrid : public QWidget {
public:
    static constexpr int twoColumnsFrom = 620;
    static constexpr int spacing = 12;

    explicit BenefitsGrid(QWidget* parent = nullptr);
    int columns() const { return m_columns; }
    QList<QWidget*> tiles() const { return m_tiles; }
    QStringList titles() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut(int columns);

    QGridLayout* m_grid;
    QList<QWidget*> m_tiles;
    QStringList m_titles;
    int m_columns = 0;
};

class AutoMonitoringIntroScreen : public QWidget {
public:
    // `close` goes back, or to the food-safety home when there is nothing to go back to.
    AutoMonitoringIntroScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, FsNav nav,
                              std::function<void()> close, QWidget* parent = nullptr);

    // The mail link to the sales address with its subject; empty without an address.
    static QUrl contactLink(const QString& salesAddress);
    // Opens the contact link where the platform can; nothing happens otherwise.
    QCoro::Task<void> launchContact();

    BenefitsGrid* benefits() const { return m_benefits; }
    QToolButton* closeButton() const { return m_close; }
    QPushButton* contactButton() const { return m_contact; }
    QPushButton* setUpButton() const { return m_setUp; }

private:
    void setupBar(QVBoxLayout* column, const std::function<QWidget*(QWidget*)>& leading, std::function<void()> close);
    void setupAsk(QVBoxLayout* lines, FsNav nav);

    ProviderContainer& m_container;
    AppBarFrame* m_bar;
    BenefitsGrid* m_benefits;
    QToolButton* m_close;
    QPushButton* m_contact;
    QPushButton* m_setUp;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
