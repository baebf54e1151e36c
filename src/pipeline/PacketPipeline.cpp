#include "pipeline/PacketPipeline.h"

PacketPipeline::PacketPipeline(const Clock& clock, const LocaleTexts& locale,
                               std::int32_t timeZoneBias)
    : table_(locale, timeZoneBias),
      intake_(decoder_, table_, clock, locale, timeZoneBias)
{
    decoder_.initDecoder();
    table_.OziUpload = [this](std::int32_t row) { rowWritten(row); };
}

bool PacketPipeline::Processline(const std::string& inputline, const std::string& datasource,
                                 double TimeDate, std::int16_t TimeOffset)
{
    return intake_.Processline(inputline, datasource, TimeDate, TimeOffset);
}

void PacketPipeline::rowWritten(std::int32_t row)
{
    // The decoder's results are those of the line that wrote the row: its symbol.
    mapStations_.stationWritten(table_, row, decoder_.fields());
    if (!rebuilding_)
        uploadStation(row);
}

void PacketPipeline::uploadStation(std::int32_t row)
{
    if (onStationWritten)
        onStationWritten(row);
}

void PacketPipeline::clear()
{
    table_.clear();
    mapStations_.clear();
}

void PacketPipeline::rebuild(const std::vector<PipelineLine>& lines, Upload upload)
{
    clear();
    rebuilding_ = true;
    for (const PipelineLine& line : lines)
        intake_.Processline(line.line, line.datasource, line.TimeDate, line.TimeOffset);
    rebuilding_ = false;
    if (upload == Upload::None)
        return;
    for (std::int32_t row = 1; row <= table_.rowCount(); ++row)
        uploadStation(row);
}
