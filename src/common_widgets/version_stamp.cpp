/*
 * Turns the build's version text into a small centred label in the given colour.
 */
#include "version_stamp.h"

#include "core/build_stamp.h"
#include "core/theme/text_role.h"

namespace brelvo {

QString VersionStamp::label(const QString& versionText)
{
    if (versionText.isEmpty())
        return {};
    const qsizetype plus = versionText.indexOf(QLatin1Char('+'));
    // Without a "+" the whole text is kept; with nothing after it, as in "1.5.0+", the sign is
    // dropped and "Version 1.5.0" remains. An empty text gives an empty label.
    if (plus < 0 || plus == versionText.size() - 1)
        return QStringLiteral("Version ") + versionText.left(plus < 0 ? versionText.size() : plus);
    return QStringLiteral("Version %1 (%2)").arg(versionText.left(plus), versionText.mid(plus + 1));
}

QString VersionStamp::label()
{
    return label(BuildStamp::appVersion());
}

VersionStamp::VersionStamp(const QColor& colour, QWidget* parent) : QLabel(label(), parent)
{
    setObjectName(QStringLiteral("versionStamp"));
    setAlignment(Qt::AlignCenter);
    setTextRole(this, TextRole::bodySmall);
    // The line height is 1.4 times the text size: 12 pixels would give 16.8, rounded to 17.
    setFixedHeight(qRound(styleOf(TextRole::bodySmall).pixelSize * 1.4));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    setPalette(palette);
}

}  // namespace brelvo
