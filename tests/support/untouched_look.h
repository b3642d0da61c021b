#pragma once

// The look Qt gave the application before any test put a theme on it: its style, palette and
// fonts, with no style sheet and no theme's tokens. The test main takes it at start and puts it
// back before each test, so what a test shows (and what the screen check finds in it) does not
// depend on the tests that ran before it in the same process.

#include <QByteArray>
#include <QFont>
#include <QPalette>
#include <QString>

namespace brelvo::test {

class UntouchedLook {
public:
    UntouchedLook();  // the application's look as it is now
    void restore() const;

private:
    QString m_style;
    QByteArray m_styleClass;
    QPalette m_palette;
    QFont m_font;
};

}  // namespace brelvo::test
