#pragma once
// File > Import log...: the log and its video chosen in two open dialogs, then the import
// dialog; a finished import replaces the recording (after the question about unsaved
// entries) and its counts are shown.

#include "app/main/Prompts.h"
#include "app/main/RecordingCommands.h"

#include <QObject>
#include <QPointer>

class ImportLogDialog;
class QAction;
class QMenu;
class RecordingControl;

class ImportCommands final : public QObject {
    Q_OBJECT
public:
    ImportCommands(RecordingControl& recording, RecordingCommands& commands,
                   RecordingCommands::AskFile askFile, RecordingCommands::ShowMessage showMessage,
                   QWidget* window);

    // Adds "&Import log..." (mnuFileImport) to `file`.
    QAction* addMenuItem(QMenu* file);
    void mnuFileImport_Click();
    // The dialog while it is open.
    ImportLogDialog* dialog() const;

    static constexpr const char* logTitle = "Choose the log to import";
    static constexpr const char* videoTitle = "Choose the video the log belongs to";
    static constexpr std::string_view importQuestion =
        "The recording holds entries that are not saved. Save them before importing a log?";

private:
    void openDialog(const std::string& log, const std::string& video);

    RecordingControl& recording_;
    RecordingCommands& commands_;
    RecordingCommands::AskFile askFile_;
    RecordingCommands::ShowMessage showMessage_;
    QWidget* window_;
    QPointer<ImportLogDialog> dialog_;
};
