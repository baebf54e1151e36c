#pragma once
// The main window's recording commands as the user meets them: Record (a reminder when no
// radio link is on, then the video dialog), Play, Save and Load, and the question about
// unsaved entries that stands before anything that would lose them. Each waits for the user
// through callbacks, never in a loop of its own.

#include "app/main/Prompts.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

class BackgroundJob;
class QMessageBox;
class QWidget;
class RadioLinks;
class RecordingLoader;
class RecordingControl;
struct RecordingFileResult;

class RecordingCommands final : public QObject {
    Q_OBJECT
public:
    using FileChosen = std::function<void(const std::string& fileName)>;
    using AskFile = std::function<void(const FileDialogRequest&, FileDialogMode, FileChosen)>;
    using ShowMessage =
        std::function<void(const QString& text, bool warning, std::function<void()> closed)>;

    RecordingCommands(RecordingControl& recording, const RadioLinks& links, QWidget* window,
                      AskFile askFile, ShowMessage showMessage);

    void record();
    void play();
    void save();
    // Reads the chosen file and its replay index on a worker; the recording in use stays as it
    // is (and goes on playing) until the load is complete, and stays for good when it fails
    // or is cancelled.
    void load();

    // The load on its worker: its progress, its Cancel, whether one runs.
    BackgroundJob& loadJob();
    bool loading() const;
    // Shown instead of a command that would change the recording while a load runs.
    static constexpr std::string_view loadingRefusal =
        "Please wait: a recording is being loaded (Cancel beside the progress bar stops it).";
    // True, after telling the user in the status bar, while a load runs.
    bool refusedWhileLoading();
    // The status bar's text; not installed, nothing is shown.
    std::function<void(const QString&)> showStatus;

    // Runs `proceed` at once when no recorded entries would be lost, else after the user
    // chose to discard them or saved them; `cancelled` runs when the user kept them.
    void whenEntriesSafe(std::string_view question, std::function<void()> proceed,
                         std::function<void()> cancelled = {});

private:
    void report(const RecordingFileResult& result);
    void startLoad(const std::string& fileName);

    RecordingControl& recording_;
    const RadioLinks& links_;
    QWidget* window_;
    AskFile askFile_;
    ShowMessage showMessage_;
    QPointer<QMessageBox> unsavedQuestion_;
    RecordingLoader* const loader_;
};
