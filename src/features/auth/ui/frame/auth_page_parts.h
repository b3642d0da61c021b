#pragma once

// Small pieces the signed-out pages repeat: headings, lines, text links and the round badge.

#include "common_widgets/pos_icon.h"

#include <QPushButton>
#include <QWidget>

class QLabel;

namespace brelvo {

// A centred heading or explanation line of a signed-out page.
QLabel* authHeading(const QString& text, QWidget* parent = nullptr);
QLabel* authLine(const QString& text, QWidget* parent = nullptr);
// The error line under a form, hidden while it has no text.
QLabel* authErrorLine(QWidget* parent = nullptr);
void showAuthError(QLabel* line, const std::optional<QString>& text);
// A flat text button (the pages' links).
QPushButton* authTextButton(const QString& text, QWidget* parent = nullptr);
// The outlined secondary button.
QPushButton* authOutlinedButton(const QString& text, QWidget* parent = nullptr);

// A round badge (56 across, its icon 28) over the page's heading.
class AuthBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDiameter = 56;
    static constexpr int kIconSize = 28;

    explicit AuthBadge(PosIcon icon, QWidget* parent = nullptr);
    void setIcon(PosIcon icon);
    PosIcon icon() const { return m_icon; }
    QSize sizeHint() const override { return {kDiameter, kDiameter}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PosIcon m_icon;
};

}  // namespace brelvo
