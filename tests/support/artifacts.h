#pragma once

// Where the pictures and files a person looks at after a run go: the folder named by the
// environment's BRELVO_ARTIFACTS_DIR when it is set, else the build's own artifacts/ folder.
// Read on each call, so a run (or a test) that sets it sends everything after it there.

#include <QString>

namespace brelvo::test {

// The build's folder, as the build names it; the name then stands for the call below.
inline constexpr char kBuildArtifactsDir[] = BRELVO_ARTIFACTS_DIR;

QString artifactsDir();

}  // namespace brelvo::test

// The name the tests write their files under: `BRELVO_ARTIFACTS_DIR + "/name.png"`.
#undef BRELVO_ARTIFACTS_DIR
#define BRELVO_ARTIFACTS_DIR (::brelvo::test::artifactsDir())
