/*
 * Runs the record, play, save and load commands as chains of callbacks, so that no command blocks
 * while the user decides. A step that needs an answer hands the rest of the work to a file dialog,
 * a message box or the question about unsaved entries. Record and load are refused while a
 * recording is being loaded. The loader's result comes back here and is shown as a message, or in
 * the status bar after a cancel.
 */
#include "app/main/RecordingCommands.h"

#include "app/main/RadioLinks.h"
#include "app/main/RecordingLoader.h"
#include "recording/RecordingControl.h"

#include <QMessageBox>
#include <QWidget>

RecordingCommands::RecordingCommands(RecordingControl& recording, const RadioLinks& links,
                                     QWidget* window, AskFile askFile, ShowMessage showMessage)
    : QObject(window),
      recording_(recording),
      links_(links),
      window_(window),
      askFile_(std::move(askFile)),
      showMessage_(std::move(showMessage)),
      loader_(new RecordingLoader(recording, this))
{
    loader_->finished = [this](const RecordingFileResult& result, bool cancelled) {
        // A cancel is no error: told in the status bar, not in a message box.
        if (cancelled && showStatus)
            showStatus(QString::fromStdString(result.message));
        else if (!cancelled)
            report(result);
    };
}

BackgroundJob& RecordingCommands::loadJob()
{
    return loader_->job();
}

bool RecordingCommands::loading() const
{
    return loader_->loading();
}

// True tells the caller to stop: a load is running, and the status bar has been told if
// `showStatus` is installed.
bool RecordingCommands::refusedWhileLoading()
{
    if (!loading())
        return false;
    if (showStatus)
        showStatus(QString::fromUtf8(loadingRefusal.data(), qsizetype(loadingRefusal.size())));
    return true;
}

void RecordingCommands::record()
{
    // Entries recorded now would be thrown away by the recording being loaded.
    if (refusedWhileLoading())
        return;
    // Replay goes on until a video is chosen: a cancelled Record changes nothing.
    const auto chooseVideo = [this] {
        askFile_(recording_.videoDialog(), FileDialogMode::Open, [this](const std::string& video) {
            // The question is asked only when this video starts a new recording; otherwise
            // recording begins at once.
            if (!recording_.recordStartsNewRecording(video)) {
                recording_.record(video);
                return;
            }
            whenEntriesSafe(RecordingControl::newRecordingQuestion,
                            [this, video] { recording_.record(video); });
        });
    };
    if (links_.anySwitchedOn()) {
        chooseVideo();
        return;
    }
    // The reminder is read first: the dialog opens when it is closed.
    showMessage_(QString::fromUtf8(RecordingControl::agwpeWarning.data(),
                                   qsizetype(RecordingControl::agwpeWarning.size())),
                 true, chooseVideo);
}

void RecordingCommands::play()
{
    if (!recording_.videoFileName().empty()) {
        recording_.play(recording_.videoFileName());
        return;
    }
    askFile_(recording_.videoDialog(), FileDialogMode::Open,
             [this](const std::string& video) { recording_.play(video); });
}

void RecordingCommands::save()
{
    askFile_(recording_.saveDialog(), FileDialogMode::Save,
             [this](const std::string& name) { report(recording_.save(name)); });
}

void RecordingCommands::load()
{
    if (refusedWhileLoading())
        return;
    // Nothing more is captured while the user answers; a Cancel puts the mode back.
    const RecordingMode before = recording_.mode();
    if (before == RecordingMode::Recording)
        recording_.setMode(RecordingMode::Live);
    whenEntriesSafe(
        RecordingControl::loadQuestion,
        [this] {
            askFile_(recording_.loadDialog(), FileDialogMode::Open,
                     [this](const std::string& name) { startLoad(name); });
        },
        [this, before] { recording_.setMode(before); });
}

void RecordingCommands::startLoad(const std::string& fileName)
{
    // Checked again because the question and the file dialog leave the event loop running, so
    // another load may have begun since the command was chosen.
    if (!refusedWhileLoading())
        loader_->start(fileName);
}

// A result without a message shows nothing; with one, a failure makes the box a warning.
void RecordingCommands::report(const RecordingFileResult& result)
{
    if (!result.message.empty())
        showMessage_(QString::fromStdString(result.message), !result.ok, {});
}

// Runs `proceed` at once when nothing is unsaved, otherwise after Discard or a successful Save.
// The callbacks may run long after this function has returned, so they must hold copies of the
// local values they need, as load does with `before`.
void RecordingCommands::whenEntriesSafe(std::string_view question, std::function<void()> proceed,
                                        std::function<void()> cancelled)
{
    if (!recording_.hasUnsavedEntries()) {
        proceed();
        return;
    }
    // One question at a time: a second request brings the open box forward and is itself treated
    // as cancelled, so load puts back the mode it has just changed. The first request's callbacks
    // stay in force.
    if (unsavedQuestion_) {
        unsavedQuestion_->raise();
        if (cancelled)
            cancelled();
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::Question, window_->windowTitle(),
                        QString::fromUtf8(question.data(), qsizetype(question.size())),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window_);
    box->setObjectName(QStringLiteral("unsavedQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::Save);
    unsavedQuestion_ = box;
    connect(box, &QMessageBox::finished, this,
            [this, box, proceed = std::move(proceed), cancelled = std::move(cancelled)] {
                // Escape and the window's close button end up with Cancel, since whatever is
                // neither Discard nor Save falls to the last branch.
                const QMessageBox::StandardButton answer =
                    box->standardButton(box->clickedButton());
                if (answer == QMessageBox::Discard) {
                    proceed();
                } else if (answer == QMessageBox::Save) {
                    askFile_(recording_.saveDialog(), FileDialogMode::Save,
                             [this, proceed](const std::string& name) {
                                 // The outcome is reported either way, but `proceed` runs only
                                 // after a successful save: a failed one must not let the entries
                                 // be replaced.
                                 const RecordingFileResult result = recording_.save(name);
                                 report(result);
                                 if (result.ok)
                                     proceed();
                             });
                } else if (cancelled) {
                    cancelled();
                }
            });
    // Returns at once with the box shown; the answer arrives through the finished handler above.
    box->open();
}
