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

}  // namespace brelvo
