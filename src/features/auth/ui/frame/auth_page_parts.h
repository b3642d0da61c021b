#pragma once

// Small pieces the signed-out pages repeat: headings, lines, text links and the round badge.

#include "common_widgets/pos_icon.h"
#include "core/theme/status_tone.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace brelvo {

// Fills `page` with the scrolling frame of a signed-out page; the page's widgets go into the
// returned column.
QVBoxLayout* authPageColumn(QWidget* page);

// A centred heading or explanation line of a signed-out page.
QLabel* authHeading(const QString& text, QWidget* parent = nullptr);
QLabel* authLine(const QString& text, QWidget* parent = nullptr);
// The error line under a form, hidden while it has no text.
QLabel* authErrorLine(QWidget* parent = nullptr);
void showAuthError(QLabel* line, const std::optional<QString>& text);
// "Required" under a form field, hidden at first.
QLabel* authRequiredLine(QWidget* parent = nullptr);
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

// A rounded box in a status tone: an icon, one line of text and an optional icon after it. A
// plain label unless the page connects its press (the address suggestion).
class AuthToneBox : public QAbstractButton {
    Q_OBJECT
public:
    AuthToneBox(StatusTone tone, PosIcon leading, const QString& text, std::optional<PosIcon> trailing = std::nullopt,
                QWidget* parent = nullptr);

    StatusTone tone() const { return m_tone; }
    PosIcon leadingIcon() const { return m_leading; }
    std::optional<PosIcon> trailingIcon() const { return m_trailing; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    StatusTone m_tone;
    PosIcon m_leading;
    std::optional<PosIcon> m_trailing;
};

}  // namespace brelvo
