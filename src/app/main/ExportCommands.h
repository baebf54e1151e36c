#pragma once
// File > Export: the recording written as the stations' tracks (GPX) or as subtitles for
// its video (SRT), each after a save dialog; a file that cannot be written is reported.

#include "app/main/Prompts.h"
#include "recording/RecordingControl.h"

#include <QList>
#include <QObject>

#include <functional>
#include <string>

class QAction;
class QMenu;

class ExportCommands final : public QObject {
    Q_OBJECT
public:
    using FileChosen = std::function<void(const std::string& fileName)>;
    using AskFile = std::function<void(const FileDialogRequest&, FileDialogMode, FileChosen)>;

    ExportCommands(const RecordingControl& recording, AskFile askFile,
                   std::function<void(const RecordingFileResult&)> report, QObject* parent);

    // Adds the Export submenu to `file`; returns its named items (mnuFileExport, the
    // submenu itself, then mnuFileExportTracks and mnuFileExportSubtitles).
    QList<QAction*> addMenu(QMenu* file);

    void mnuFileExportTracks_Click();
    void mnuFileExportSubtitles_Click();

    static constexpr const char* tracksTitle = "Export the recorded tracks as GPX";
    static constexpr const char* subtitlesTitle = "Export the recorded lines as subtitles";

private:
    // The recording's file name with `suffix` in place of its own; empty when untitled.
    std::string startName(const char* suffix) const;

    const RecordingControl& recording_;
    AskFile askFile_;
    std::function<void(const RecordingFileResult&)> report_;
};
