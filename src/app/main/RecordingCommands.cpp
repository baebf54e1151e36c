#include "app/main/RecordingCommands.h"

#include "app/main/BackgroundJob.h"
#include "app/main/RadioLinks.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingLoad.h"

#include <QMessageBox>
#include <QThreadPool>
#include <QWidget>

RecordingCommands::RecordingCommands(RecordingControl& recording, const RadioLinks& links,
                                     QWidget* window, AskFile askFile, ShowMessage showMessage)
    : QObject(window),
      recording_(recording),
      links_(links),
      window_(window),
      askFile_(std::move(askFile)),
      showMessage_(std::move(showMessage)),
      loadJob_(std::make_unique<BackgroundJob>(nullptr))
{ }

RecordingCommands::~RecordingCommands() = default;

bool RecordingCommands::loading() const
{
    return loadJob_->busy();
}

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
    if (refusedWhileLoading())
        return;
    pending_ = std::make_shared<LoadedRecording>();
    unsavedAtStart_ = {recording_.hasUnsavedEntries(), recording_.recording().entryCount()};
    LoadedRecording* target = pending_.get();
    loadJob_->start(
        [target, fileName](BackgroundJob::Progress& progress) {
            *target = readRecordingForReplay(fileName,
                                             [&progress](std::uint64_t done, std::uint64_t total) {
                                                 return progress.report(done, total);
                                             });
        },
        [this] { loadFinished(); });
}

void RecordingCommands::loadFinished()
{
    std::shared_ptr<LoadedRecording> loaded = std::move(pending_);
    // The question about unsaved entries was answered before the load began; entries that
    // arrived since (an import finished meanwhile) are not thrown away unasked.
    const bool unsavedSince =
        recording_.hasUnsavedEntries() &&
        (!unsavedAtStart_.first || recording_.recording().entryCount() != unsavedAtStart_.second);
    if (loaded->result.ok && unsavedSince) {
        report({false, "The loaded recording was not used: the recording in memory received "
                       "entries that are not saved while it was read."});
        return;
    }
    const RecordingFileResult result = recording_.adoptLoaded(*loaded);
    const bool cancelled = loaded->cancelled;
    // The recording it replaced goes away on a pool thread: freeing a million lines would
    // hold the window for a while.
    QThreadPool::globalInstance()->start([old = std::move(loaded)]() mutable { old.reset(); });
    if (cancelled) {
        if (showStatus)
            showStatus(QString::fromStdString(result.message));
        return;
    }
    report(result);
}

void RecordingCommands::report(const RecordingFileResult& result)
{
    if (!result.message.empty())
        showMessage_(QString::fromStdString(result.message), !result.ok, {});
}

void RecordingCommands::whenEntriesSafe(std::string_view question, std::function<void()> proceed,
                                        std::function<void()> cancelled)
{
    if (!recording_.hasUnsavedEntries()) {
        proceed();
        return;
    }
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
                const QMessageBox::StandardButton answer =
                    box->standardButton(box->clickedButton());
                if (answer == QMessageBox::Discard) {
                    proceed();
                } else if (answer == QMessageBox::Save) {
                    askFile_(recording_.saveDialog(), FileDialogMode::Save,
                             [this, proceed](const std::string& name) {
                                 const RecordingFileResult result = recording_.save(name);
                                 report(result);
                                 if (result.ok)
                                     proceed();
                             });
                } else if (cancelled) {
                    cancelled();
                }
            });
    box->open();
}
