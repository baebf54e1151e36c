/*
 * Tests the map helper from its messages outward: the encoding of requests and answers, their
 * framing in a byte stream, the link that starts the helper program, and OziApi on top of that
 * link. A request is encoded, framed and written to the helper, which calls the test library and
 * sends the result back the same way. The library runs in the other process, so the tests see its
 * calls through a record file named in an environment variable. Special waypoint names such as
 * "<crash>" and "<hang>" make the library misbehave on demand.
 */
#include "ozi/HelperProcess.h"
#include "ozi/HelperProtocol.h"
#include "ozi/OziApi.h"
#include "ozi/OziHelperLink.h"

#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The helper and the stand-in library it loads: those of this build, or others named in the
// environment (scripts/windows-test gives the 64-bit tests the 32-bit pair, as a 64-bit
// program on Windows meets them).
std::string fromEnvironment(const char* name, const char* built)
{
    // A variable that is set but empty counts as unset, so the path built in is used.
    const char* chosen = std::getenv(name);
    return chosen != nullptr && *chosen != '\0' ? chosen : built;
}
const std::string helperProgram = fromEnvironment("VISTREL_TEST_OZI_HELPER", VISTREL_OZI_HELPER);
const std::string libraryDouble = fromEnvironment("VISTREL_TEST_OZI_DOUBLE", VISTREL_OZI_DOUBLE);
const std::string partialDouble =
    fromEnvironment("VISTREL_TEST_OZI_DOUBLE_PARTIAL", VISTREL_OZI_DOUBLE_PARTIAL);

// The type of each literal picks the kind of value sent, and decodeRequest refuses kinds that do
// not fit the call: hence 1250.0 rather than 1250, and std::string around the description. The
// values differ almost throughout, so arguments that change places show up in the record.
HelperRequest createWaypoint(const std::string& name)
{
    return {HelperCall::CreateWP,
            {name, 12, 51.5, -0.25, 1250.0, 37967.6042245370, 1, 2, 3, 255, 65535, 0,
             std::string("Fixed station"), 8, 0, 17}};
}

// Gives -1 for a lost link, a refused call and an answer without values alike, a result none of
// these tests expects from the library. The first value must be a 32-bit integer, or std::get
// throws.
std::int32_t resultOf(const std::optional<HelperAnswer>& answer)
{
    return answer && answer->done && !answer->values.empty()
               ? std::get<std::int32_t>(answer->values.front())
               : -1;
}

TEST(HelperProtocol, RequestsAndAnswersReadBackAsWritten)
{
    // CR, LF and a lone byte 0xE9, which is not valid UTF-8, have to come back unchanged: names
    // travel as bytes, not as checked text.
    const HelperRequest request = createWaypoint("N0CALL\r\n\xe9");
    std::string error;
    const std::optional<HelperRequest> back = decodeRequest(encodeRequest(request), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->call, request.call);
    EXPECT_EQ(back->arguments, request.arguments);

    const HelperAnswer answer{true, {0, std::string("1.05", 4), 4}};
    const std::optional<HelperAnswer> answered = decodeAnswer(encodeAnswer(answer), error);
    ASSERT_TRUE(answered) << error;
    EXPECT_TRUE(answered->done);
    EXPECT_EQ(answered->values, answer.values);
}

TEST(HelperProtocol, BrokenRequestsAreNamed)
{
    // The cases below damage this one good message. Two bytes less ends it inside its string, an
    // added "i" announces an integer whose bytes are missing, and "x" is character 120, no known
    // kind.
    const std::string valid = encodeRequest({HelperCall::SendMMstring, {std::string("$GPRMC")}});
    const struct {
        std::string message;
        std::string error;
    } cases[] = {
        {"", "the request is empty"},
        {"\x63", "unknown call 99"},
        {valid.substr(0, valid.size() - 2), "the message ends inside a value"},
        {encodeRequest({HelperCall::SendMMstring, {7}}), "call 5 takes arguments \"s\", not \"i\""},
        {valid + "i", "the message ends inside a value"},
        {valid + "x", "the message holds a value of unknown kind 120"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(decodeRequest(c.message, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(HelperProtocol, MessagesAreCutFromTheStreamHoweverItArrives)
{
    // The empty message must be delivered too, not skipped, and 70000 bytes are more than a 16-bit
    // length could express.
    const std::vector<std::string> messages{"a", "", std::string(70000, 'x'), "last"};
    std::string stream;
    for (const std::string& message : messages)
        stream += frameMessage(message);
    // A cut of 1 or 3 bytes splits the four-byte length itself; the whole stream at once delivers
    // several messages in one feed.
    for (const std::size_t cut : {std::size_t{1}, std::size_t{3}, stream.size()}) {
        HelperMessageReader reader;
        std::vector<std::string> read;
        std::string error;
        for (std::size_t at = 0; at < stream.size(); at += cut) {
            reader.feed(std::string_view(stream).substr(at, cut));
            // One feed may complete several messages, so the reader is drained before it gets
            // more. It returns nothing both when it needs more bytes and when the stream is
            // broken; the error text tells which.
            while (auto message = reader.next(error))
                read.push_back(*message);
        }
        EXPECT_EQ(read, messages) << cut;
        EXPECT_EQ(error, "");
        EXPECT_FALSE(reader.holdsPart());
    }
    HelperMessageReader reader;
    // The length comes low byte first: ff ff ff 7f is 0x7fffffff, or 2147483647. It is refused on
    // the length alone, before a byte of the body arrives.
    reader.feed(std::string("\xff\xff\xff\x7f", 4));
    std::string error;
    EXPECT_FALSE(reader.next(error));
    EXPECT_EQ(error, "a message of 2147483647 bytes is longer than allowed");
}

// The helper against the stand-in library, which records every call it gets in a file.
class OziHelperTest : public testing::Test {
protected:
    // Set before the test body starts a helper, since the library reads it in that other process.
    void SetUp() override { setEnvironment("OZI_DOUBLE_RECORD", record()); }
    void TearDown() override { unsetEnvironment("OZI_DOUBLE_RECORD"); }
    std::string record() const { return folder.path() + "/record.txt"; }

    // A new fixture is made for each test, so each gets its own folder and an empty record.
    TemporaryFolder folder;
};

// Every argument of every call crosses the helper and reaches the library in its calling
// convention: a wrong one on 32-bit Windows reads the arguments from the wrong places.
TEST_F(OziHelperTest, TheSixCallsReachTheLibraryWithTheirArguments)
{
    OziHelperLink link(helperProgram, libraryDouble);
    // The text and the 0 stand for the library's output parameters. The answer carries the return
    // value first, then the text and its length: 0, "9.99", 4.
    const std::optional<HelperAnswer> version =
        link.call({HelperCall::GetApiVersion, {std::string(), 0}});
    ASSERT_TRUE(version) << link.reason();
    EXPECT_EQ(version->values, (std::vector<HelperValue>{0, std::string("9.99"), 4}));
    EXPECT_EQ(resultOf(link.call({HelperCall::GetOziVersion, {std::string(), 0}})), 0);
    EXPECT_EQ(resultOf(link.call(createWaypoint("N0CALL"))), 1);
    // Number 2 shows that the same helper, with the library still loaded, served both waypoints.
    EXPECT_EQ(resultOf(link.call(createWaypoint("N1CALL"))), 2);
    EXPECT_EQ(resultOf(link.call({HelperCall::DeleteWpByName, {std::string("N0CALL")}})), 1);
    EXPECT_EQ(resultOf(link.call({HelperCall::SendMMstring, {std::string("$GPRMC,1*00\r\n")}})), 0);
    EXPECT_EQ(resultOf(link.call({HelperCall::StartMMapi, {}})), 0);
    EXPECT_FALSE(link.lost());
    // Read while the link is still open, so a call must be in the file by the time its answer
    // arrives. Comparing the whole file also catches extra calls and a changed order.
    EXPECT_EQ(readFile(record()),
              "oziGetApiVersion\n"
              "oziGetOziVersion\n"
              "oziCreateWP|N0CALL|12|51.5|-0.25|1250|37967.604224537|1|2|3|255|65535|0|"
              "Fixed station|8|0|17\n"
              "oziCreateWP|N1CALL|12|51.5|-0.25|1250|37967.604224537|1|2|3|255|65535|0|"
              "Fixed station|8|0|17\n"
              "oziDeleteWpByName|N0CALL\n"
              "oziSendMMstring|$GPRMC,1*00\\r\\n\n"
              "oziStartMMapi\n");
}

// The program's wrapper of the library, as a 64-bit Windows build uses it.
TEST_F(OziHelperTest, OziApiThroughTheHelperAnswersAsTheLibraryDoes)
{
    OziApi api(OziApi::ThroughHelper{helperProgram, libraryDouble});
    EXPECT_TRUE(api.available());
    EXPECT_EQ(api.unavailableReason(), "");
    // Both start with values the library does not return, so an output that was not copied back
    // shows.
    std::string text = "before";
    int length = 6;
    EXPECT_EQ(api.oziGetApiVersion(text, length), 0);
    EXPECT_EQ(text, "9.99");
    EXPECT_EQ(length, 4);
    EXPECT_EQ(api.oziCreateWP("N0CALL", 12, 51.5, -0.25, 1250, 37967.5, 1, 2, 3, 255, 65535, 0,
                              "Fixed station", 8, 0, 17),
              1);
    EXPECT_EQ(api.oziDeleteWpByName("N0CALL"), 1);

    // Here the helper itself starts, but the library it is told to load does not exist.
    OziApi missing(OziApi::ThroughHelper{helperProgram, folder.path() + "/oziapi.dll"});
    std::vector<std::string> told;
    // Registered after construction, the callback still hears the reason, and just once, by the
    // time available() has returned.
    missing.whenLinkLost([&](const std::string& reason) { told.push_back(reason); });
    EXPECT_FALSE(missing.available());
    EXPECT_EQ(told, std::vector<std::string>{missing.unavailableReason()});
    // Searching backwards from position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(missing.unavailableReason().rfind(
                  "the map helper cannot use the map program's library: ", 0),
              0u)
        << missing.unavailableReason();
    // The successful call above returned 0 as well, so the untouched text is what shows that
    // nothing was answered.
    EXPECT_EQ(missing.oziGetApiVersion(text, length), 0);
    EXPECT_EQ(text, "9.99") << "left as it was";
}

// Each fault ends in a lost link with its reason, within the answer time, never a hang.
TEST_F(OziHelperTest, ALibraryThatCannotServeLosesTheLinkWithItsReason)
{
    const std::string missing = folder.path() + "/missing/oziapi.dll";
    // In the case of the stray text, the bytes of "debu" are 64 65 62 75; read low byte first they
    // make 0x75626564, which is the 1969382756 in the reason.
    const struct {
        std::string helper;
        std::string library;
        HelperRequest request;
        // The reason starts and ends so; the system's own words may stand between.
        std::string reasonStart;
        std::string reasonEnd;
    } cases[] = {
        {helperProgram,
         missing,
         {HelperCall::StartMMapi, {}},
         "the map helper cannot use the map program's library: ",
         ""},
        {helperProgram,
         partialDouble,
         {HelperCall::StartMMapi, {}},
         "the map helper cannot use the map program's library: ",
         " lacks oziStartMMapi"},
#ifdef _WIN32
        {helperProgram, libraryDouble, createWaypoint("<crash>"),
         "the map helper ended (exit code 0xC0000005)", ""},
#else
        // Signal 11, or the exit code of a sanitizer that caught the fault.
        {helperProgram, libraryDouble, createWaypoint("<crash>"), "the map helper ended (", ")"},
#endif
        {helperProgram, libraryDouble, createWaypoint("<hang>"),
         "the map helper did not answer within 1000 ms", ""},
        // The library writes text into the helper's output: "debu" read as a length.
        {helperProgram, libraryDouble, createWaypoint("<chatter>"),
         "the map helper sent a broken answer: a message of 1969382756 bytes is longer than "
         "allowed",
         ""},
        {helperProgram, libraryDouble, createWaypoint("<cut>"),
         "the map helper ended in the middle of an answer (exit code 0)", ""},
        {folder.path() + "/no-helper",
         libraryDouble,
         {HelperCall::StartMMapi, {}},
         "the map helper " + folder.path() + "/no-helper cannot be started: ",
         ""},
    };
    for (const auto& c : cases) {
        // Each case has a link of its own, so no fault carries over, and a short answer time keeps
        // the hanging case quick.
        OziHelperLink link(c.helper, c.library, 1000ms);
        const auto began = std::chrono::steady_clock::now();
        EXPECT_FALSE(link.call(c.request)) << c.reasonStart;
        // Well above the 1000 ms limit, to leave room for starting a process on a slow machine.
        EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
        EXPECT_TRUE(link.lost());
        const std::string& reason = link.reason();
        EXPECT_EQ(reason.substr(0, c.reasonStart.size()), c.reasonStart) << reason;
        // Without this, the expected start and end could overlap in a reason too short to hold
        // both.
        EXPECT_GE(reason.size(), c.reasonStart.size() + c.reasonEnd.size()) << reason;
        // The size check above does not stop the test, so a short reason gets here; the minimum
        // keeps the subtraction from wrapping round and substr from throwing.
        EXPECT_EQ(reason.substr(reason.size() - std::min(reason.size(), c.reasonEnd.size())),
                  c.reasonEnd)
            << reason;
    }
}

TEST_F(OziHelperTest, AfterTheHelperDiedTheNextCallStartsItAgain)
{
    OziHelperLink link(helperProgram, libraryDouble);
    EXPECT_EQ(resultOf(link.call(createWaypoint("N0CALL"))), 1);
    EXPECT_FALSE(link.call(createWaypoint("<crash>")));
    EXPECT_TRUE(link.lost());
    // A new helper, with the library loaded afresh: its numbering starts again.
    EXPECT_EQ(resultOf(link.call(createWaypoint("N0CALL"))), 1);
    EXPECT_FALSE(link.lost());
    EXPECT_EQ(link.reason(), "");
}

// The helper's own handling of input that does not fit: an unknown call is answered and the
// next call still served; a message cut off by the end of the input ends the helper.
TEST_F(OziHelperTest, TheHelperAnswersAnUnknownCallAndEndsOnATruncatedMessage)
{
    // Driven without OziHelperLink, because the test has to send raw bytes that the link has no
    // call for.
    HelperProcess helper;
    std::string error;
    ASSERT_TRUE(helper.start(helperProgram, {libraryDouble}, error)) << error;
    HelperMessageReader reader;
    // Asks the reader first, as an earlier read may already have brought the next message. The 5
    // seconds apply to each read; a timeout or the end of the output gives no answer.
    const auto answer = [&]() -> std::optional<HelperAnswer> {
        for (;;) {
            std::string message_error;
            if (auto message = reader.next(message_error))
                return decodeAnswer(*message, message_error);
            std::string bytes;
            if (helper.read(bytes, 5s, message_error) != HelperProcess::Read::Data)
                return std::nullopt;
            reader.feed(bytes);
        }
    };
    // Must be taken first, or every later answer would be matched with the request after its own.
    ASSERT_TRUE(answer());  // the greeting
    ASSERT_TRUE(helper.write(frameMessage("\x63"), error)) << error;
    const std::optional<HelperAnswer> unknown = answer();
    ASSERT_TRUE(unknown);
    // A refusal is an ordinary answer with done unset and the error text as its value.
    EXPECT_FALSE(unknown->done);
    EXPECT_EQ(unknown->values, std::vector<HelperValue>{std::string("unknown call 99")});
    ASSERT_TRUE(helper.write(frameMessage(encodeRequest({HelperCall::StartMMapi, {}})), error));
    EXPECT_EQ(resultOf(answer()), 0);

    // Four bytes of length and 16 of the body. The full message is longer, as its two strings
    // alone hold 19 characters.
    ASSERT_TRUE(
        helper.write(frameMessage(encodeRequest(createWaypoint("N0CALL"))).substr(0, 20), error));
    // Without the end of input the helper would go on waiting for the rest of the message.
    helper.closeInput();
    std::string bytes;
    EXPECT_EQ(helper.read(bytes, 5s, error), HelperProcess::Read::Ended);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(helper.stop(), "exit code 2");
}

}  // namespace
