#pragma once

#include <QLabel>

namespace brelvo {

// The application's version, centred, small, in the colour the page gives it.
class VersionStamp : public QLabel {
    Q_OBJECT
public:
    explicit VersionStamp(const QColor& colour, QWidget* parent = nullptr);

    // "Version 1.5.0 (91)" for "1.5.0+91"; "Version 1.5.0" for a text without a build number.
    static QString label(const QString& versionText);
    static QString label();
};

}  // namespace brelvo
