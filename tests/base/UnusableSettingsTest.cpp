// A stored setting that cannot be used gives its default (or, for a serial port number, the
// nearest) and is told once with its section, key, text and what is used instead.

#include "base/SettingsStore.h"
#include "links/NetworkSettings.h"
#include "links/SerialSettings.h"
#include "stations/StationsSettings.h"
#include "support/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One stored text, the reader that interprets it and the outcome expected. Accepted texts have
// rows too, so that a reader which refused everything would fail.
struct UnusableCase {
    const char* section;
    const char* key;
    const char* stored;
    // The value the reader gives, as text.
    std::function<std::string(SettingsStore&)> value;
    std::string used;
    std::string told;  // empty: nothing is told
};

std::string kissPort(SettingsStore& store)
{
    return std::to_string(NetworkSettings(store).kissPort());
}
std::string aprsIsPort(SettingsStore& store)
{
    return std::to_string(NetworkSettings(store).aprsIsPort());
}
std::string serialSpeed(SettingsStore& store)
{
    return SerialSettings(store).getSerialSpeed();
}
std::string modemPort(SettingsStore& store)
{
    return std::to_string(SerialSettings(store).getModemPort());
}
std::string expire(SettingsStore& store)
{
    // The cast gives the text of a whole number, "24", whatever decimals the field could hold.
    return std::to_string(int(StationsSettings::read(store).expireHours));
}
std::string keep(SettingsStore& store)
{
    return StationsSettings::read(store).keep ? "1" : "0";
}

TEST(UnusableSettings, GiveTheDefaultAndAreToldOnce)
{
    // The same text can be valid for one key and not for another: 0 is refused as a port but kept
    // as an expiry. The long port number does not fit 32 bits, and 1e999 is beyond the range of a
    // double. An empty keep gives the default and tells nothing.
    const UnusableCase cases[] = {
        {"aprsis", "port", "-14580", aprsIsPort, "14580",
         "[aprsis] port=-14580 is not valid, 14580 is used instead"},
        {"kiss", "port", "99999999999", kissPort, "8001",
         "[kiss] port=99999999999 is not valid, 8001 is used instead"},
        {"kiss", "port", "0", kissPort, "8001", "[kiss] port=0 is not valid, 8001 is used instead"},
        {"kiss", "port", "8100", kissPort, "8100", ""},
        {"serial", "speed", "1234", serialSpeed, "9600",
         "[serial] speed=1234 is not valid, 9600 is used instead"},
        {"modem", "port", "9", modemPort, "4", "[modem] port=9 is not valid, 4 is used instead"},
        {"modem", "port", "3", modemPort, "3", ""},
        {"stations", "expire", "-5", expire, "24",
         "[stations] expire=-5 is not valid, 24 is used instead"},
        {"stations", "expire", "1e999", expire, "24",
         "[stations] expire=1e999 is not valid, 24 is used instead"},
        {"stations", "expire", "0", expire, "0", ""},
        {"stations", "keep", "maybe", keep, "1",
         "[stations] keep=maybe is not valid, 1 is used instead"},
        {"stations", "keep", "", keep, "1", ""},
    };
    for (const UnusableCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << " " << c.key << "=" << c.stored);
        // A new store for each case, so that nothing told for an earlier row with the same key can
        // silence this one.
        MemorySettingsStore store;
        store.values[{c.section, c.key}] = c.stored;
        std::vector<std::string> told;
        store.onUnusable = [&](const std::string& text) { told.push_back(text); };
        EXPECT_EQ(c.value(store), c.used);
        // Each call builds a new settings object over the same store, so what was already told has
        // to be remembered outside that object.
        EXPECT_EQ(c.value(store), c.used);  // read again: not told again
        // Comparing the whole list catches a repeated message as well as a missing or differently
        // worded one.
        EXPECT_EQ(told,
                  c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
        // The store's own list has to agree with what the callback received.
        EXPECT_EQ(store.unusable(), told);
    }
}

}  // namespace
