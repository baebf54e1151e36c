/*
 * Leads from the menu item to an imported recording through a chain of callbacks. The click asks
 * for the log, then for the video, and openDialog() creates the dialog that does the work. That
 * dialog knows neither the recording nor the commands; it reaches them through the two functions
 * set here, one asking about unsaved entries before the import and one adopting the result after
 * it.
 */
#include "app/main/ImportCommands.h"

#include "app/main/ImportLogDialog.h"
#include "recording/RecordingControl.h"

#include <QAction>
#include <QMenu>

namespace {

const char* const logFilter = "Logs (*.log *.txt *.csv);;All files (*)";
const char* const videoFilter =
    "Videos (*.mp4 *.mkv *.avi *.mov *.mts *.webm *.wmv);;All files (*)";

}  // namespace

ImportCommands::ImportCommands(RecordingControl& recording, RecordingCommands& commands,
                               RecordingCommands::AskFile askFile,
                               RecordingCommands::ShowMessage showMessage, QWidget* window)
    : QObject(window),
      recording_(recording),
      commands_(commands),
      askFile_(std::move(askFile)),
      showMessage_(std::move(showMessage)),
      window_(window)
{ }

ImportLogDialog* ImportCommands::dialog() const
{
    return dialog_;
}

QAction* ImportCommands::addMenuItem(QMenu* file)
{
    QAction* item = file->addAction(QStringLiteral("&Import log..."), this,
                                    &ImportCommands::mnuFileImport_Click);
    item->setObjectName(QStringLiteral("mnuFileImport"));
    return item;
}

void ImportCommands::mnuFileImport_Click()
{
    if (commands_.refusedWhileLoading())
        return;
    // One import at a time: a second click brings the open dialog forward instead of asking for
    // files again.
    if (dialog_) {
        dialog_->raise();
        return;
    }
    askFile_({logTitle, "log", logFilter, {}}, FileDialogMode::Open,
             [this](const std::string& log) {
                 // Asked only once a log was chosen, with the recording's present video as the
                 // suggestion.
                 askFile_({videoTitle, "mp4", videoFilter, recording_.videoFileName()},
                          FileDialogMode::Open,
                          [this, log](const std::string& video) { openDialog(log, video); });
             });
}

void ImportCommands::openDialog(const std::string& log, const std::string& video)
{
    auto* dialog =
        new ImportLogDialog(QString::fromStdString(log), QString::fromStdString(video), window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Dropping `proceed` without calling it is how the import is refused, and the dialog then
    // stays as it is. The loading check is repeated here because a load may have begun since the
    // menu click.
    dialog->whenEntriesSafe = [this](std::function<void()> proceed) {
        // The recording being loaded would replace the imported one.
        if (commands_.refusedWhileLoading())
            return;
        commands_.whenEntriesSafe(importQuestion, std::move(proceed));
    };
    dialog->imported = [this](Recording recording, const std::string& videoFile,
                              const std::string& summary) {
        recording_.adoptImported(std::move(recording), videoFile);
        showMessage_(QString::fromStdString(summary), false, {});
    };
    // A QPointer, which turns null when the closed dialog deletes itself, so the next click starts
    // afresh.
    dialog_ = dialog;
    // open() returns at once, so the dialog's functions run later, from the event loop.
    dialog->open();
}
