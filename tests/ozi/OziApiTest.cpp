/*
 * Checks the wrapper around the map library in its two states: loaded, where arguments and results
 * pass through unaltered, and not loaded, where calls do nothing and return 0. The recording
 * library shows what arrived on the other side.
 */
#include "ozi/OziApi.h"

#include "OziTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(OziApiTest, TextsTravelByReferenceBothWays)
{
    OziDouble library(VISTREL_OZI_DOUBLE);
    library.reset("3.95.4m", 5);
    OziApi api(VISTREL_OZI_DOUBLE);
    ASSERT_TRUE(api.available());

    std::string version = "left from before";
    // Both variables start with wrong values, so the results must come from the call: "3.95.4m"
    // has seven characters.
    int length = -1;
    api.oziGetOziVersion(version, length);
    EXPECT_EQ(version, "3.95.4m");
    EXPECT_EQ(length, 7);

    // Bytes from the air pass unchanged, an empty text is still a text.
    const std::string name = "DL1\xC4\xB0-9";
    EXPECT_EQ(api.oziCreateWP(name, 1, 2.5, 3.5, 4.5, 5.5, 6, 7, 8, 9, 10, 11, "", 12, 13, 14), 5);
    api.oziDeleteWpByName("");
    EXPECT_EQ(api.oziStartMMapi(), 0);
    const std::vector<std::string> expected{
        "oziGetOziVersion",
        "oziCreateWP|" + name + "|1|2.5|3.5|4.5|5.5|6|7|8|9|10|11||12|13|14",
        "oziDeleteWpByName|",
        "oziStartMMapi",
    };
    EXPECT_EQ(library.calls(), expected);
}

TEST(OziApiTest, MissingLibraryMakesEveryCallANoOp)
{
    // A failed load does not throw. A result of 0 cannot reveal it, since a successful
    // oziStartMMapi also returns 0; available() can.
    OziApi api("/nonexistent/liboziapi.so");
    EXPECT_FALSE(api.available());
    std::string text = "unchanged";
    int length = 3;
    EXPECT_EQ(api.oziGetApiVersion(text, length), 0);
    EXPECT_EQ(api.oziGetOziVersion(text, length), 0);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(length, 3);
    EXPECT_EQ(api.oziCreateWP("A", -1, 1, 2, 3, -1, -1, -1, -1, -1, 0, -1, "d", -1, -1, -1), 0);
    EXPECT_EQ(api.oziDeleteWpByName("A"), 0);
    EXPECT_EQ(api.oziSendMMstring("$GPGGA"), 0);
    EXPECT_EQ(api.oziStartMMapi(), 0);
}

}  // namespace
