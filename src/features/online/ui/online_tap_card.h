#pragma once

// A row card of the online screens: an icon, a title over a muted line, and a chevron or an
// action at the end. The whole card can be tapped.

#include "common_widgets/pos_icon.h"
#include "features/online/ui/offer/campaign_cards.h"

class QLabel;
class QPushButton;

namespace brelvo {

class OnlineTapCard : public OnlineCard {
    Q_OBJECT
public:
    OnlineTapCard(PosIcon icon, const QString& title, const QString& subtitle, bool chevron = true,
                  QWidget* parent = nullptr);

    QLabel* title() const { return m_title; }
    QLabel* subtitle() const { return m_subtitle; }
    // A text button before the chevron's place; it does what a tap does unless connected otherwise.
    QPushButton* addAction(const QString& text, const QString& name);

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_subtitle;
    class QHBoxLayout* m_row;
};

}  // namespace brelvo
