/*
 * Checks the About box's texts twice: from a literal version and stamp, and for the running build
 * against BuildStamp.
 */
#include "layout/about_texts.h"

#include "core/build_stamp.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(AboutBox, ShowsTheNameVersionAndTheThreeStampLines)
{
    const AboutTexts about = AboutTexts::of("1.5.0+91", "Revision: 6154ba60, on: 2026-11-11:1032");
    EXPECT_EQ(about.applicationName, "Brelvo App");
    EXPECT_EQ(about.version, "1.5.0+91");
    // The stamp already begins with "Revision: ", so behind its label the word stands twice.
    EXPECT_EQ(about.lines, (QStringList{"Version: 1.5.0+91", "Revision: Revision: 6154ba60, on: 2026-11-11:1032",
                                        "Environment: prod"}));
}

TEST(AboutBox, ThisBuildCarriesItsOwnRevisionStamp)
{
    const AboutTexts about = AboutTexts::forThisBuild();
    EXPECT_EQ(about.version, "1.5.0+91");
    EXPECT_EQ(about.lines.at(1), "Revision: " + BuildStamp::appRevision());
}

}  // namespace
}  // namespace brelvo
