/*
 * Runs the decoder as a separate process and compares its exit code, standard output and standard
 * error with exact expected text. Each test builds its input in memory and hands it to runTool,
 * which passes it through files and a shell command. The rows are tab-separated, so the tests also
 * pin down how tabs and other special bytes inside a field are written.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Must be called from inside a running test, because the folder name uses current_test_info(),
// which is null elsewhere. The options go into the shell command unquoted, so the shell splits
// them at spaces.
ToolRun runTool(const std::string& input, const std::string& options)
{
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vistrel-decode-test-" +
                      std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    {
        // The inner block closes the stream, so all input is on disk before the tool opens it.
        std::ofstream in(dir / "in", std::ios::binary);
        in << input;
    }
    const std::string command = std::string(VISTREL_DECODE_TOOL) + " " + options + " < " +
                                (dir / "in").string() + " > " + (dir / "out").string() + " 2> " +
                                (dir / "err").string();
    const int status = std::system(command.c_str());
    // Both outputs are read into the result here, before the folder that holds them is removed.
    ToolRun run{WEXITSTATUS(status), readFile(dir / "out"), readFile(dir / "err")};
    std::filesystem::remove_all(dir);
    return run;
}

TEST(DecodeTool, PrintsOneRowPerLineWithHeaderAndStats)
{
    const std::string input = "N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234\n"
                              "N0CALL>APRS:>Back soon\n"
                              "WX>APRS:!4903.50N/07201.75W_220/004g005t077r000wRSW\n"
                              "N0CALL-9>APRS:!4903.50N/07201.75W-Going\thome\n"
                              "no colon";  // a last line without a line feed
    const ToolRun run = runTool(input, "--header --stats");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // 4903.50N is 49 degrees and 3.50 minutes, 49 + 3.5/60 = 49.0583; 07201.75W becomes -(72 +
    // 1.75/60) = -72.0292. In the first packet 090/036 gives course 90 and speed 36, but the speed
    // column comes first. Missing weather values stay empty, while missing numbers such as
    // altitude print as 0.
    EXPECT_EQ(run.out,
              "result\thasPosition\tstationName\tdestinationPath\tdataTypeName\tsymbolTable\t"
              "symbolCode\tlatitude\tlongitude\tspeed\tcourse\taltitude\twindSpeed\t"
              "windDirection\ttemperature\tcomment\n"
              "1\t1\tN0CALL\tAPRS,WIDE2-1\tPosition without Timestamp\t/\t>\t49.0583333333333\t"
              "-72.0291666666667\t36\t90\t1234\t\t\t\t\n"
              "1\t0\tN0CALL\tAPRS\tStatus Report\t\t0\t0\t0\t0\t0\t0\t\t\t\tBack soon\n"
              "1\t1\tWX\tAPRS\tPosition without Timestamp\t/\t_\t49.0583333333333\t"
              "-72.0291666666667\t0\t0\t0\t004\t220\t077\twRSW\n"
              "1\t1\tN0CALL-9\tAPRS\tPosition without Timestamp\t/\t-\t49.0583333333333\t"
              "-72.0291666666667\t0\t0\t0\t\t\t\tGoing\\thome\n"
              "0\t0\t\t\t\t\t0\t0\t0\t0\t0\t0\t\t\t\t\n");
    // Five lines count as received, including the one without a line feed; the one without a colon
    // isn't good, yet still gets a row starting with 0.
    EXPECT_EQ(run.err, "packetsReceived\t5\ngoodPackets\t4\n");
}

TEST(DecodeTool, EscapesBytesOutsidePrintableAsciiInTextColumns)
{
    using namespace std::string_literals;
    // A source call with a backslash, a tab, the Mic-E bytes 1C, 1F and 7F and a Latin-1
    // byte; a Mic-E packet whose longitude, speed and course bytes are 7F and 1C to 1F; a
    // weather report whose temperature runs into the CR before the line feed, which stays
    // part of the line.
    const std::string input = "A\\B\tC\x1c\x1f\x7f\xE9>APRS:>status\n"
                              "N0CALL>S32UVT:`\x7f\x1c\x1d\x1e\x1f\x1cj/\r\n"
                              "WX>APRS:!4903.50N/07201.75W_220/004g005t07\r\n"s;
    const ToolRun run = runTool(input, "");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // In the Mic-E row, the longitude bytes 7F 1C 1D each lose 28, giving 99, 0 and 1; the
    // destination adds 100 degrees, and 199 wraps by 190 to 9, so 9 degrees 0.01 minutes west. In
    // the weather row the three-character temperature takes the CR, which shows up again in the
    // comment.
    EXPECT_EQ(
        run.out,
        "1\t0\tA\\\\B\\tC\\x1C\\x1F\\x7F\\xE9\tAPRS\tStatus Report\t\t0\t0\t0\t0\t0\t0\t\t\t\t"
        "status\n"
        "1\t1\tN0CALL\tS32UVT\tMIC-E\t\t0\t33.4273333333333\t-9.00016666666667\t20\t300\t0\t\t\t\t"
        "\\r\n"
        "1\t1\tWX\tAPRS\tPosition without Timestamp\t/\t_\t49.0583333333333\t"
        "-72.0291666666667\t0\t0\t0\t004\t220\t07\\r\tt07\\r\n");
    EXPECT_EQ(run.err, "");
}

// The escaping the usage text promises, written plainly.
std::string escaped(const std::string& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char byte : text) {
        // Unsigned, so that bytes from 80 up don't turn into negative table indexes: E9 gives
        // hex[14] and hex[9], written \xE9.
        const auto c = static_cast<unsigned char>(byte);
        // Tested before the printable range, which contains the backslash and would let it through
        // unescaped.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c >= 32 && c <= 126)
            out += byte;
        else
            out += {'\\', 'x', hex[c >> 4], hex[c & 15]};
    }
    return out;
}

TEST(DecodeTool, EscapesEveryPlaceInTextsOfEveryLength)
{
    // Source calls of 1 to 20 characters, plain and with one byte to escape at each place
    // (at the first, a middle and the last character of every stretch a text is read in).
    std::vector<std::string> calls;
    for (std::size_t length = 1; length <= 20; ++length) {
        calls.emplace_back(length, 'K');
        for (std::size_t place = 0; place < length; ++place) {
            // Two bytes with short escapes, then the edges of the hex ranges: 7F just above
            // printable, 1F just below it, 80 and FF the ends of the upper half. None is a line
            // feed, so each call stays one input line.
            for (const char byte : {'\\', '\t', '\x7f', '\x1f', '\x80', '\xff'}) {
                std::string call(length, 'K');
                call[place] = byte;
                calls.push_back(call);
            }
        }
    }
    std::string input;
    for (const std::string& call : calls)
        input += call + ">APRS:>s\n";
    // One run handles all 1280 calls: 20 plain ones plus 6 for each of the 210 places.
    const ToolRun run = runTool(input, "");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::size_t start = 0;
    for (const std::string& call : calls) {
        const std::size_t end = run.out.find('\n', start);
        // Stops at a missing row, since npos + 1 would wrap to 0 and compare from the top again.
        ASSERT_NE(end, std::string::npos);
        const std::string row = run.out.substr(start, end - start);
        start = end + 1;
        EXPECT_EQ(row,
                  "1\t0\t" + escaped(call) + "\tAPRS\tStatus Report\t\t0\t0\t0\t0\t0\t0\t\t\t\ts")
            << escaped(call);
    }
    // Nothing may follow the last expected row.
    EXPECT_EQ(start, run.out.size());
}

TEST(DecodeTool, RejectsUnknownOptionsAndExplainsItself)
{
    const ToolRun bad = runTool("", "--bogus");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("unknown option '--bogus'"), std::string::npos);

    const ToolRun help = runTool("", "--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: vistrel-decode"), std::string::npos);
    // The C++ literal stands for the text \xHH, the hex escape form.
    EXPECT_NE(help.out.find("\\xHH"), std::string::npos);
}

}  // namespace
