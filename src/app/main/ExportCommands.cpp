#include "app/main/ExportCommands.h"

#include "recording/RecordingExport.h"

ExportCommands::ExportCommands(const RecordingControl& recording, AskFile askFile,
                               std::function<void(const RecordingFileResult&)> report,
                               QObject* parent)
    : QObject(parent),
      recording_(recording),
      askFile_(std::move(askFile)),
      report_(std::move(report))
{ }

std::string ExportCommands::startName(const char* suffix) const
{
    std::string name = recording_.recording().fileName();
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name.erase(dot);
    return name.empty() ? name : name + "." + suffix;
}

void ExportCommands::mnuFileExportTracks_Click()
{
    askFile_({tracksTitle, "gpx", "GPX tracks (*.gpx);;All files (*)", startName("gpx")},
             FileDialogMode::Save, [this](const std::string& name) {
                 report_(
                     writeFileAtomically(name, tracksGpx(recording_.recording()), "The tracks"));
             });
}

void ExportCommands::mnuFileExportSubtitles_Click()
{
    askFile_({subtitlesTitle, "srt", "Subtitles (*.srt);;All files (*)", startName("srt")},
             FileDialogMode::Save, [this](const std::string& name) {
                 report_(writeFileAtomically(name, subtitlesSrt(recording_.recording()),
                                             "The subtitles"));
             });
}
