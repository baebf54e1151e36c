/*
 * Runs the connection check against a test library that reports a chosen version and records the
 * calls made to it. mnuOzi_Click starts a check or, when connected, disconnects at once. After a
 * start, each advance does one step: prepare the status window, ask the library and show the
 * answer, then call OK_Button. StatusWindowRecord logs the callbacks, so the tests can check their
 * order.
 */
#include "ozi/ConnectionCheck.h"

#include "OziTestSupport.h"
#include "ozi/OziApi.h"

#include <gtest/gtest.h>

namespace {

// What the check did to the status window, in order.
struct StatusWindowRecord {
    std::vector<std::string> events;
    // The callbacks keep this record's address, so it must stay in place and alive for as long as
    // the check may call them.
    void attach(ConnectionCheck& check)
    {
        check.setStatus = [this](const std::string& text) { events.push_back("Status=" + text); };
        check.hideOkButton = [this] { events.push_back("hide OK"); };
        check.OK_Button = [this] { events.push_back("OK_Button"); };
    }
};

TEST(ConnectionCheckTest, VersionDecidesTheConnection)
{
    struct Case {
        const char* version;
        bool connects;
    };
    // 1.05 is enough and 1.04 is not. Only the number at the start counts: 1.0.5 reads as 1.0 and
    // fails, 3.95.4 reads as 3.95 and passes, and v3.95 does not start with a number, so it reads
    // as 0.
    const Case cases[] = {
        {"1.05", true},       {"1.04", false},  {"3.95.4", true}, {"", false},
        {"  2.1 beta", true}, {"1.0.5", false}, {"v3.95", false}, {"1.050", true},
    };
    OziDouble library(VISTREL_OZI_DOUBLE);
    for (const Case& c : cases) {
        library.reset(c.version, 1);
        OziApi api(VISTREL_OZI_DOUBLE);
        ConnectionCheck check(api);
        StatusWindowRecord window;
        window.attach(check);

        runCheck(check);

        const std::string result =
            c.connects ? "OziExplorer is Running." : "OziExplorer Not Started";
        // The window says NOT running first, whatever the outcome, and the answer replaces that
        // text later.
        const std::vector<std::string> expectedEvents{"Status=OziExplorer is NOT running",
                                                      "hide OK", "Status=" + result, "OK_Button"};
        EXPECT_EQ(check.OziExplorerRunning(), c.connects) << c.version;
        EXPECT_EQ(check.caption(), c.connects ? "Disconnect OziExplorer" : "Connect to OziExplorer")
            << c.version;
        EXPECT_EQ(window.events, expectedEvents) << c.version;
        const std::vector<std::string> expectedCalls{"oziGetApiVersion", "oziGetOziVersion"};
        EXPECT_EQ(library.calls(), expectedCalls) << c.version;
    }
}

TEST(ConnectionCheckTest, EachStepTakesItsOwnEventLoopTurn)
{
    OziDouble library(VISTREL_OZI_DOUBLE);
    library.reset("3.95.4", 1);
    OziApi api(VISTREL_OZI_DOUBLE);
    ConnectionCheck check(api);
    StatusWindowRecord window;
    window.attach(check);
    int captionChanges = 0;
    check.captionChanged = [&] { ++captionChanges; };

    // The starting caption has an ampersand; the captions set by a check or a disconnect have
    // none.
    EXPECT_EQ(check.caption(), "&Connect to OziExplorer");
    ASSERT_TRUE(check.mnuOzi_Click());
    EXPECT_TRUE(window.events.empty());
    // Another use of the command while the check runs is ignored.
    EXPECT_FALSE(check.mnuOzi_Click());

    // The first turn only sets the text and hides the button. The library is not called until the
    // next turn.
    EXPECT_TRUE(check.advance());
    EXPECT_EQ(window.events.size(), 2u);
    EXPECT_TRUE(library.calls().empty());
    EXPECT_FALSE(check.OziExplorerRunning());

    EXPECT_TRUE(check.advance());
    EXPECT_TRUE(check.OziExplorerRunning());
    EXPECT_EQ(window.events.back(), "Status=OziExplorer is Running.");
    EXPECT_EQ(captionChanges, 1);

    // False says that no step is left, although this call still did the last one. The extra call
    // below must add no event.
    EXPECT_FALSE(check.advance());
    EXPECT_EQ(window.events.back(), "OK_Button");
    EXPECT_FALSE(check.inProgress());
    EXPECT_FALSE(check.advance());
    EXPECT_EQ(window.events.size(), 4u);
}

TEST(ConnectionCheckTest, CommandWhileConnectedDisconnectsWithoutAnyCall)
{
    OziDouble library(VISTREL_OZI_DOUBLE);
    library.reset("1.05", 1);
    OziApi api(VISTREL_OZI_DOUBLE);
    ConnectionCheck check(api);
    runCheck(check);
    ASSERT_TRUE(check.OziExplorerRunning());
    // Empties the record of calls that the check above filled, so what is found later comes from
    // the disconnect alone. The window is attached after that check for the same reason.
    library.reset("1.05", 1);
    StatusWindowRecord window;
    window.attach(check);

    // False here means there are no steps to advance through: the state and caption have already
    // changed when it returns.
    EXPECT_FALSE(check.mnuOzi_Click());

    EXPECT_FALSE(check.OziExplorerRunning());
    EXPECT_EQ(check.caption(), "Connect to OziExplorer");
    EXPECT_TRUE(library.calls().empty());
    EXPECT_TRUE(window.events.empty());
    // The next use checks again.
    runCheck(check);
    EXPECT_TRUE(check.OziExplorerRunning());
}

TEST(ConnectionCheckTest, LibraryThatCannotBeUsedReportsNotStarted)
{
    OziDouble partial(VISTREL_OZI_DOUBLE_PARTIAL);
    // This version would be new enough to connect, so the refusal must come from the functions
    // that the library lacks.
    partial.reset("3.95.4", 1);
    const std::string missing = std::string(VISTREL_OZI_DOUBLE) + ".missing";
    for (const std::string& path : {missing, std::string(VISTREL_OZI_DOUBLE_PARTIAL)}) {
        OziApi api(path);
        ConnectionCheck check(api);
        StatusWindowRecord window;
        window.attach(check);
        runCheck(check);
        EXPECT_FALSE(check.OziExplorerRunning()) << path;
        EXPECT_EQ(check.caption(), "Connect to OziExplorer") << path;
        // Index 2 is the answer, after the first status text and the hidden button. at() throws if
        // the check stopped earlier, where [] would read past the end.
        EXPECT_EQ(window.events.at(2), "Status=OziExplorer Not Started") << path;
    }
    // A library without all six functions is not called at all.
    EXPECT_TRUE(partial.calls().empty());
}

TEST(ConnectionCheckTest, VersionNumberAtTheStartOfTheText)
{
    // Leading spaces and tabs are skipped, and reading stops at a second dot or another character
    // that does not fit. A text without a number at its start gives 0, and so does a minus sign;
    // 4. is read as 4.
    const std::pair<const char*, double> cases[] = {
        {"3.95.4", 3.95}, {"1.05", 1.05}, {" \t1.04x", 1.04}, {"12", 12}, {"", 0},
        {"abc", 0},       {".", 0},       {"-1.5", 0},        {"4.", 4},
    };
    // Compared exactly, because a 1.05 read even slightly too low could miss the limit that it has
    // to reach.
    for (const auto& [text, number] : cases)
        EXPECT_EQ(ConnectionCheck::versionNumber(text), number) << '"' << text << '"';
}

}  // namespace
