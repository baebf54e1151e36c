#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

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

ToolRun runTool(const std::string& input, const std::string& options)
{
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vistrel-decode-test-" +
                      std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    {
        std::ofstream in(dir / "in", std::ios::binary);
        in << input;
    }
    const std::string command = std::string(VISTREL_DECODE_TOOL) + " " + options + " < " +
                                (dir / "in").string() + " > " + (dir / "out").string() + " 2> " +
                                (dir / "err").string();
    const int status = std::system(command.c_str());
    ToolRun run{WEXITSTATUS(status), readFile(dir / "out"), readFile(dir / "err")};
    std::filesystem::remove_all(dir);
    return run;
}

TEST(DecodeTool, PrintsOneRowPerLineWithHeaderAndStats)
{
    const std::string input = "N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234\n"
                              "N0CALL>APRS:>Back soon\n"
                              "WX>APRS:!4903.50N/07201.75W_220/004g005t077r000\n"
                              "no colon";  // a last line without a line feed
    const ToolRun run = runTool(input, "--header --stats");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "result\thasPosition\tstationName\tdestinationPath\tdataTypeName\tsymbolTable\t"
              "symbolCode\tlatitude\tlongitude\tspeed\tcourse\taltitude\twindSpeed\t"
              "windDirection\ttemperature\n"
              "1\t1\tN0CALL\tAPRS,WIDE2-1\tPosition without Timestamp\t/\t>\t49.0583333333333\t"
              "-72.0291666666667\t36\t90\t1234\t\t\t\n"
              "1\t0\tN0CALL\tAPRS\tStatus Report\t\t0\t0\t0\t0\t0\t0\t\t\t\n"
              "1\t1\tWX\tAPRS\tPosition without Timestamp\t/\t_\t49.0583333333333\t"
              "-72.0291666666667\t0\t0\t0\t004\t220\t077\n"
              "0\t0\t\t\t\t\t0\t0\t0\t0\t0\t0\t\t\t\n");
    EXPECT_EQ(run.err, "packetsReceived\t4\ngoodPackets\t3\n");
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
    EXPECT_EQ(
        run.out,
        "1\t0\tA\\\\B\\tC\\x1C\\x1F\\x7F\\xE9\tAPRS\tStatus Report\t\t0\t0\t0\t0\t0\t0\t\t\t\n"
        "1\t1\tN0CALL\tS32UVT\tMIC-E\t\t0\t33.4273333333333\t-9.00016666666667\t20\t300\t0\t\t\t\n"
        "1\t1\tWX\tAPRS\tPosition without Timestamp\t/\t_\t49.0583333333333\t"
        "-72.0291666666667\t0\t0\t0\t004\t220\t07\\r\n");
    EXPECT_EQ(run.err, "");
}

TEST(DecodeTool, RejectsUnknownOptionsAndExplainsItself)
{
    const ToolRun bad = runTool("", "--bogus");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("unknown option '--bogus'"), std::string::npos);

    const ToolRun help = runTool("", "--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: vistrel-decode"), std::string::npos);
    EXPECT_NE(help.out.find("\\xHH"), std::string::npos);
}

}  // namespace
