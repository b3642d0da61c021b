#pragma once

#include <QString>
#include <QStringList>

namespace brelvo {

// What the menu's About box shows: the name and version at the top, the stamp lines below.
struct AboutTexts {
    QString applicationName;
    QString version;
    QStringList lines;

    // `revisionStamp` is the build's own, which begins with "Revision: " itself.
    static AboutTexts of(const QString& versionText, const QString& revisionStamp);
    static AboutTexts forThisBuild();
};

}  // namespace brelvo
