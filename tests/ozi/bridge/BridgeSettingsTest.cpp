/*
 * Each test hands parseBridgeSettings a literal text and "/default" as the fallback folder, then
 * compares the returned fields. No file or environment variable is involved, so the tests share
 * nothing and can run in any order. The second test also passes a vector, which receives the
 * rejected values.
 */
#include "BridgeSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(BridgeSettingsTest, FolderAndPortFromTheBridgeSection)
{
    struct Case {
        const char* text;
        const char* folder;
        std::uint16_t port;
    };
    // A value is taken whole or not at all: "12ab" gives 10110, not 12, and 70000 does not fit 16
    // bits. Spaces and a CR around 4001 are dropped.
    const Case cases[] = {
        {"", "/default", 10110},
        {"[bridge]\nfolder=/srv/maps\nport=2000\n", "/srv/maps", 2000},
        {"[serial]\nport=3\n[bridge]\r\n  port = 4001 \r\n", "/default", 4001},
        {"[bridge]\nfolder=\"/with, comma\"\n", "/with, comma", 10110},
        {"[bridge]\nport=70000\n", "/default", 10110},
        {"[bridge]\nport=12ab\n", "/default", 10110},
        {"[bridge]\nport=0\nfolder=\n", "/default", 10110},
        {"[other]\nfolder=/elsewhere\n; comment\n", "/default", 10110},
        {"[bridge]\n# folder=/commented\nport", "/default", 10110},
    };
    for (const Case& c : cases) {
        const BridgeSettings settings = parseBridgeSettings(c.text, "/default");
        EXPECT_EQ(settings.folder, c.folder) << c.text;
        EXPECT_EQ(settings.port, c.port) << c.text;
    }
}

TEST(BridgeSettingsTest, UnusableValuesAreToldWithWhatIsUsedInstead)
{
    // The "port=x" under [other] must stay unreported, which is why exactly two entries are
    // expected.
    std::vector<UnusableBridgeSetting> unusable;
    const BridgeSettings settings = parseBridgeSettings(
        "[bridge]\nport=70000\npublish_interval_ms=0\n[other]\nport=x\n", "/default", &unusable);
    EXPECT_EQ(settings.port, 10110);
    EXPECT_EQ(settings.publishInterval.count(), 1000);
    ASSERT_EQ(unusable.size(), 2u);
    EXPECT_EQ(unusable[0].key, "port");
    EXPECT_EQ(unusable[0].stored, "70000");
    EXPECT_EQ(unusable[0].usedInstead, "10110");
    EXPECT_EQ(unusable[1].key, "publish_interval_ms");
    EXPECT_EQ(unusable[1].stored, "0");
    EXPECT_EQ(unusable[1].usedInstead, "1000");

    // Emptied so that entries of the first call cannot fail the check below.
    unusable.clear();
    parseBridgeSettings("[bridge]\nport=2000\npublish_interval_ms=250\n", "/default", &unusable);
    EXPECT_TRUE(unusable.empty());
}

}  // namespace
