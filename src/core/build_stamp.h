#pragma once

#include <QString>

namespace brelvo {

// The build's version stamp, the same texts everywhere the application shows them.
struct BuildStamp {
    static QString appVersion();    // "1.5.0+91"
    static QString appRevision();   // "Revision: 6154ba60, on: 2026-11-11:1032"
    static QString environment();   // "prod": the stage this build talks to
};

}  // namespace brelvo
