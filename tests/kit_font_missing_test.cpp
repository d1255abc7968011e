// Without a Japanese font the kit does not start, and says which package
// to install. (A suite of its own: fontconfig reads its configuration once
// per process.)
#include "kit/headless.h"
#include "kit/system.h"
#include "kit/text.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(FontMissing, StartFailsNamingThePackage) {
    TempFolder temp;
    // A font configuration that knows no font at all.
    writeWholeFile(temp.path() / "fonts.conf", "<?xml version=\"1.0\"?>\n"
                                               "<fontconfig><dir>" +
                                                   temp.native("no-fonts") + "</dir><cachedir>" +
                                                   temp.native("cache") + "</cachedir></fontconfig>\n");
    setenv("FONTCONFIG_FILE", temp.native("fonts.conf").c_str(), 1);
    kit::headless::enable(1);

    ::testing::internal::CaptureStderr();
    int started = kit::start();
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(started, -1);
    EXPECT_NE(said.find("fonts-ipafont-gothic"), std::string::npos) << said;

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(kit::setFont("ＭＳ ゴシック", 18, true), -1);
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("fonts-ipafont-gothic"), std::string::npos) << said;
    EXPECT_EQ(kit::textWidth("A"), 0);
    kit::drawText(0, 0, "A", 0xFFFFFF, 0);
}

} // namespace
