// The packet pipeline on arbitrary bytes, with an ignore list and a station heard directly at
// the start. Checked: Processline returns true; one line adds one row at most; every row's
// name is a name APRS allows (1 to 9 printable bytes, no blank at either end); no row was
// sent, relayed or named by an ignored station; and a row that its station's own packets
// made is still its own after any line.

#include "FuzzSupport.h"

#include "base/Clock.h"
#include "base/LocaleTexts.h"
#include "intake/PacketText.h"
#include "pipeline/PacketPipeline.h"
#include "stations/StationAdmission.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class SteadyClock final : public Clock {
public:
    double nowLocal() const override { return 37969.5; }
    double nowUtc() const override { return 37969.5 + 300 / 1440.0; }
};

bool allowedName(const std::string& name)
{
    if (name.empty() || name.size() > 9 || name.front() == ' ' || name.back() == ' ')
        return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return false;
    return true;
}

struct Harness {
    void renew()
    {
        pipeline = std::make_unique<PacketPipeline>(clock, locale, 300);
        pipeline->setIgnored(StationPatterns("EVIL*"));
        pipeline->Processline("VICTIM>APRS:!4903.50N/07201.75W-", "AGWPE");
        FUZZ_CHECK(pipeline->table().rowCount() == 1);
    }

    EnglishUsLocaleTexts locale;
    SteadyClock clock;
    std::unique_ptr<PacketPipeline> pipeline;
};

constexpr int rowsBeforeRenewal = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Harness harness;
    if (!harness.pipeline || harness.pipeline->table().rowCount() >= rowsBeforeRenewal)
        harness.renew();
    PacketPipeline& pipeline = *harness.pipeline;
    const StationTable& table = pipeline.table();

    std::vector<std::string> ownBefore;
    for (int row = 1; row <= table.rowCount(); ++row)
        if (isOwnRow(table.cell(row, StationColumn::Name), table.cell(row, StationColumn::Line)))
            ownBefore.push_back(table.cell(row, StationColumn::Name));
    const int rowsBefore = table.rowCount();

    FUZZ_CHECK(pipeline.Processline(std::string(bytesOf(data, size)), "AGWPE"));

    // One line places at most one station, or kills at most one object or item (never a
    // station's own row: checked below).
    FUZZ_CHECK(table.rowCount() >= rowsBefore - 1 && table.rowCount() <= rowsBefore + 1);
    for (int row = 1; row <= table.rowCount(); ++row) {
        const std::string& name = table.cell(row, StationColumn::Name);
        FUZZ_CHECK(allowedName(name));
        FUZZ_CHECK(
            !isIgnored(pipeline.ignored(), packetText(table.cell(row, StationColumn::Line)), name));
    }
    for (const std::string& name : ownBefore) {
        const int row = table.FindStationRow(name);
        FUZZ_CHECK(row > 0 && isOwnRow(name, table.cell(row, StationColumn::Line)));
    }
    return 0;
}
