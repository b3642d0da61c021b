#pragma once

#include "core/theme/status_tone.h"

#include <QWidget>

#include <optional>

namespace brelvo {

// The tone's colours for the theme this widget is shown in.
std::shared_ptr<const StatusToneTokens> resolveStatusTone(StatusTone tone, const QWidget* context);

// A compact state label beside an item: the tone's fill, its icon and the label.
class StatusPill : public QWidget {
    Q_OBJECT
public:
    StatusPill(StatusTone tone, const QString& label, std::optional<StatusIcon> icon = std::nullopt,
               QWidget* parent = nullptr);
    StatusTone tone() const { return m_tone; }
    QString label() const { return m_label; }
    StatusIcon icon() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont labelFont() const;
    StatusTone m_tone;
    QString m_label;
    std::optional<StatusIcon> m_icon;
};

}  // namespace brelvo
