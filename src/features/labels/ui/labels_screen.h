/*
 * Declares the label printing screen, which owns the widgets and the user's choice while a
 * LabelsController does the work. The screen passes the controller its current view and the typed
 * texts; the controller calls back through the privately inherited port to report progress, show
 * messages, correct fields or share a PDF. The view is derived from the choice and the targets, so
 * a change goes into those and is followed by redraw().
 */
#pragma once

#include "base/clock.h"
#include "base/di/provider_consumer.h"
#include "features/labels/services/labels_controller.h"
#include "features/labels/services/labels_view.h"

#include <QList>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class ProgressSpinner;
class TicketPreview;

// Where staff print shelf tickets and product labels for a list of tickets: on an A4 page, a
// label sheet, a label printer or a receipt printer, in a layout and size, with a preview of
// every ticket.
class LabelsScreen : public QWidget, private LabelsScreenPort {
    Q_OBJECT
public:
    using Leading = std::function<QWidget*(QWidget* screen)>;

    // The container and the clock are kept by reference and must outlive the screen. The tickets
    // are taken over once and do not change afterwards.
    LabelsScreen(ProviderContainer& container, QList<ShelfTicket> tickets, Leading leading = {},
                 Clock& clock = Clock::system(), QWidget* parent = nullptr);
    ~LabelsScreen() override;

    const LabelsView& view() const { return m_view; }
    AppBarFrame* appBar() const { return m_bar; }

private:
    void build();
    QVBoxLayout* setupFrame();
    void setupEmpty(QVBoxLayout* column);
    void setupLayoutChoice(QVBoxLayout* column);
    void setupPrintOn(QVBoxLayout* column);
    void setupSize(QVBoxLayout* column);
    void setupCounts(QVBoxLayout* column);
    void setupSheet(QVBoxLayout* column);
    void setupPreviews(QVBoxLayout* column);
    void setupPrintButton();
    void redraw();

    // Private here, yet the controller can call them because the constructor hands it the screen
    // as its port.
    void busyChanged() override;
    void notify(QString text) override;
    void notifyWithRetry(QString text, std::function<void()> retry) override;
    void showSize(TicketSize size) override;
    void showNudge(LabelNudge nudge) override;
    QCoro::Task<ShareResult> share(QByteArray pdf, QString fileName) override;

    ProviderContainer& m_container;
    QList<ShelfTicket> m_tickets;
    Leading m_leading;
    Clock& m_clock;
    LabelsChoice m_choice;
    LabelsView m_view;
    QList<LabelTarget> m_targets;

    // Set while building. With no tickets m_bar is the one widget pointer below that gets a value.
    AppBarFrame* m_bar = nullptr;
    QWidget* m_layoutChoice = nullptr;
    QList<QPushButton*> m_layoutButtons;
    QComboBox* m_printOn = nullptr;
    QWidget* m_sizeBox = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_copies = nullptr;
    QWidget* m_startAtBox = nullptr;
    QLineEdit* m_startAt = nullptr;
    QWidget* m_sheetBox = nullptr;
    QLineEdit* m_nudgeRight = nullptr;
    QLineEdit* m_nudgeDown = nullptr;
    QPushButton* m_testSheet = nullptr;
    QLabel* m_hint = nullptr;
    QVBoxLayout* m_previews = nullptr;
    // Entry i shows m_tickets[i].
    QList<TicketPreview*> m_previewViews;
    QPushButton* m_printButton = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    bool m_filling = false;
    // Declared after the fields its callbacks write, so it is destroyed before them.
    ProviderConsumer m_consumer;
    LabelsController m_actions;  // last: its work ends first
};

}  // namespace brelvo
