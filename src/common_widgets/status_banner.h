#pragma once

#include "common_widgets/pos_icon.h"
#include "core/theme/status_tone.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace brelvo {

struct StatusBannerOptions {
    std::optional<QString> title;
    std::optional<StatusIcon> icon;
    std::optional<PosIcon> glyph;   // one of the icon font's glyphs in place of the status icon
    bool selectable = false;  // the message can be selected and copied
};

// A full-width state notice above a form or list: icon, optional title and the message.
class StatusBanner : public QWidget {
    Q_OBJECT
public:
    StatusBanner(StatusTone tone, const QString& message, StatusBannerOptions options = {}, QWidget* parent = nullptr);
    StatusTone tone() const { return m_tone; }
    StatusIcon icon() const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    StatusTone m_tone;
    std::optional<StatusIcon> m_icon;
    std::optional<PosIcon> m_glyph;
    QLabel* m_title = nullptr;
    QLabel* m_message;
};

}  // namespace brelvo
