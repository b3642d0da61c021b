#pragma once

// Small pieces the form builder's and the category editor's pages share.

#include "core/theme/text_role.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace brelvo {

// A label that wraps, in a role and tone.
QLabel* formText(const QString& text, TextRole role, TextTone tone = TextTone::ink);
// A caption above its box, and a muted line under it when given.
QWidget* captioned(const QString& caption, QWidget* box, const std::optional<QString>& under = std::nullopt);

// A rounded surface with a rule outline; given an action, a tap on it runs the action.
class RuledCard : public QWidget {
public:
    explicit RuledCard(std::function<void()> onTap = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

}  // namespace brelvo
