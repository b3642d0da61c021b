#pragma once

#include <QObject>

namespace brelvo {

// Whether the platform asks for a dark look, followed while the application runs: the platform
// tells every window when its theme changes, and the brightness is read again then.
class PlatformBrightness : public QObject {
    Q_OBJECT
public:
    static PlatformBrightness& instance();   // made on first use, owned by the application
    static bool isDark();
    // Tests only: what the platform is taken to ask for, told as a change of the platform is.
    static void setDarkForTests(bool dark);

signals:
    void changed(bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PlatformBrightness();
    void readAgain();
    void take(bool dark);

    bool m_dark;
    bool m_readPending = false;
};

}  // namespace brelvo
