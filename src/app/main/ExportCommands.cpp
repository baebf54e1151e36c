/*
 * Offers the two exports as menu items and runs each in the same way. A click handler passes
 * askFile_ a title, filter and suggested name together with a callback; once a name is chosen, the
 * callback turns the recording into text, writes it and hands the result to report_. The recording
 * is held by reference and must outlive this object.
 */
#include "app/main/ExportCommands.h"

#include "recording/RecordingExport.h"

#include <QAction>
#include <QMenu>

ExportCommands::ExportCommands(const RecordingControl& recording, AskFile askFile,
                               std::function<void(const RecordingFileResult&)> report,
                               QObject* parent)
    : QObject(parent),
      recording_(recording),
      askFile_(std::move(askFile)),
      report_(std::move(report))
{ }

QList<QAction*> ExportCommands::addMenu(QMenu* file)
{
    QMenu* menu = file->addMenu(QStringLiteral("&Export"));
    menu->setObjectName(QStringLiteral("mnuFileExportMenu"));
    menu->menuAction()->setObjectName(QStringLiteral("mnuFileExport"));
    QAction* tracks = menu->addAction(QStringLiteral("&Tracks (GPX)..."), this,
                                      &ExportCommands::mnuFileExportTracks_Click);
    tracks->setObjectName(QStringLiteral("mnuFileExportTracks"));
    QAction* subtitles = menu->addAction(QStringLiteral("&Subtitles (SRT)..."), this,
                                         &ExportCommands::mnuFileExportSubtitles_Click);
    subtitles->setObjectName(QStringLiteral("mnuFileExportSubtitles"));
    return {menu->menuAction(), tracks, subtitles};
}

// For example "trips/run.rec" with "gpx" becomes "trips/run.gpx".
std::string ExportCommands::startName(const char* suffix) const
{
    std::string name = recording_.recording().fileName();
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of("/\\");
    // A dot counts as the start of a suffix only in the last path part: "trips.old/run" keeps its
    // whole name and becomes "trips.old/run.gpx". Both slash kinds are looked for.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name.erase(dot);
    return name.empty() ? name : name + "." + suffix;
}

void ExportCommands::mnuFileExportTracks_Click()
{
    askFile_({tracksTitle, "gpx", "GPX tracks (*.gpx);;All files (*)", startName("gpx")},
             FileDialogMode::Save, [this](const std::string& name) {
                 // The recording is read when the name arrives, not when the dialog is asked for,
                 // so entries added in between are exported too.
                 report_(
                     writeFileAtomically(name, tracksGpx(recording_.recording()), "The tracks"));
             });
}

void ExportCommands::mnuFileExportSubtitles_Click()
{
    askFile_({subtitlesTitle, "srt", "Subtitles (*.srt);;All files (*)", startName("srt")},
             FileDialogMode::Save, [this](const std::string& name) {
                 // The video's duration is likewise taken at this moment.
                 report_(writeFileAtomically(
                     name, subtitlesSrt(recording_.recording(), recording_.videoDuration()),
                     "The subtitles"));
             });
}
