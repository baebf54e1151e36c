// Packet intake on arbitrary bytes, with a station table that grows over many inputs. Checked:
// reading leaves the caller's line alone; a position or a kill carries the whole line as it
// came; rows are never lost; every row is found by its own name and lies on the globe; one
// line adds one row at most (the text after an unwanted byte is never a packet of its own);
// the decoder's last position lies on the globe and its comment comes from the line.

#include "FuzzSupport.h"

#include "aprs/Decoder.h"
#include "base/Clock.h"
#include "base/LocaleTexts.h"
#include "intake/PacketIntake.h"
#include "intake/StationTable.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <system_error>

namespace {

class SteadyClock final : public Clock {
public:
    double nowLocal() const override { return 37969.5; }
    double nowUtc() const override { return 37969.5 + 300 / 1440.0; }
};

double cellNumber(const StationTable& table, int row, int column)
{
    const std::string& text = table.cell(row, column);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    FUZZ_CHECK(result.ec == std::errc{} && result.ptr == text.data() + text.size());
    return value;
}

struct Harness {
    Harness() { decoder.initDecoder(); }

    void renew()
    {
        table = std::make_unique<StationTable>(locale, 300);
        intake = std::make_unique<PacketIntake>(decoder, *table, clock, locale, 300);
    }

    Decoder decoder;
    EnglishUsLocaleTexts locale;
    SteadyClock clock;
    std::unique_ptr<StationTable> table;
    std::unique_ptr<PacketIntake> intake;
    std::uint64_t calls = 0;
};

// A table that keeps growing would make every later check slower; a fresh one starts
// the growth again.
constexpr int rowsBeforeRenewal = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Harness harness;
    if (!harness.table || harness.table->rowCount() >= rowsBeforeRenewal)
        harness.renew();
    StationTable& table = *harness.table;

    const std::string line(bytesOf(data, size));
    const std::string copy = line;
    const int rowsBefore = table.rowCount();

    const bool withTime = harness.calls++ % 2 == 1;
    const IntakeResult result =
        harness.intake->read(line, "AGWPE", withTime ? 37969.25 : 0, withTime ? -60 : 0);
    FUZZ_CHECK(line == copy);
    if (result.outcome != IntakeResult::Outcome::Nothing)
        FUZZ_CHECK(result.report.line == line);
    if (result.outcome == IntakeResult::Outcome::Position)
        table.UpdateStation(result.report);
    FUZZ_CHECK(table.rowCount() >= rowsBefore);
    FUZZ_CHECK(table.rowCount() <= rowsBefore + 1);

    // The decoder's last results: a position lies on the globe with its sign in the degrees
    // alone, and a comment is never longer than the line it came from.
    const PacketFields& fields = harness.decoder.fields();
    if (fields.hasPosition) {
        FUZZ_CHECK(std::fabs(DecimalDegrees(fields.latDegrees, fields.latMinutes,
                                            fields.latSeconds)) <= 90);
        FUZZ_CHECK(std::fabs(DecimalDegrees(fields.lonDegrees, fields.lonMinutes,
                                            fields.lonSeconds)) <= 180);
        FUZZ_CHECK(fields.latMinutes >= 0 && fields.latSeconds >= 0);
        FUZZ_CHECK(fields.lonMinutes >= 0 && fields.lonSeconds >= 0);
    }
    FUZZ_CHECK(fields.comment.size() <= line.size());

    if (harness.calls % 64 == 0)
        table.sortByColumn(1 + static_cast<int>(harness.calls / 64 % StationColumn::Count),
                           harness.calls % 128 == 0);
    for (int row = 1; row <= table.rowCount(); ++row) {
        FUZZ_CHECK(table.FindStationRow(table.cell(row, StationColumn::Name)) == row);
        // Only places on the globe become stations.
        FUZZ_CHECK(std::fabs(cellNumber(table, row, StationColumn::Latitude)) <= 90);
        FUZZ_CHECK(std::fabs(cellNumber(table, row, StationColumn::Longitude)) <= 180);
    }
    return 0;
}
