#pragma once

#include <QString>

namespace brelvo {

// A newer installer on disk, offered to staff.
struct AppUpdateReady {
    QString version;   // the installer's display version, or empty
    QString file;      // the downloaded installer
    bool hidden = false;   // "Later": hidden until the next check

    AppUpdateReady withHidden(bool flag) const
    {
        AppUpdateReady copy = *this;
        copy.hidden = flag;
        return copy;
    }
    bool operator==(const AppUpdateReady&) const = default;
};

}  // namespace brelvo
