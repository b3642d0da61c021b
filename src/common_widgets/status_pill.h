#pragma once

#include "common_widgets/pos_icon.h"
#include "core/theme/status_tone.h"

#include <QWidget>

class QPainter;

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
    // With one of the icon font's glyphs in place of a status icon.
    StatusPill(StatusTone tone, const QString& label, PosIcon glyph, QWidget* parent = nullptr);
    StatusTone tone() const { return m_tone; }
    QString label() const { return m_label; }
    void setStatus(StatusTone tone, const QString& label);
    void setStatus(StatusTone tone, const QString& label, PosIcon glyph);
    StatusIcon icon() const;
    QSize sizeHint() const override;

    // The same pill painted into `box`, for delegates that paint rows; `font` is the context's.
    static QSize sizeFor(const QString& label, const QFont& font);
    static void paint(QPainter& painter, const QRectF& box, const StatusToneTokens& colours, const QString& label,
                      const QFont& font, StatusIcon icon, std::optional<PosIcon> glyph = std::nullopt);
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont labelFont() const;
    StatusTone m_tone;
    QString m_label;
    std::optional<StatusIcon> m_icon;
    std::optional<PosIcon> m_glyph;
};

}  // namespace brelvo
