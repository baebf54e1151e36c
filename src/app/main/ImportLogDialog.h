#pragma once
// File > Import log...: the log's packets placed on the video by the video's start, shown
// before anything is imported (the video's start and where it came from, the log's first and
// last times, how many packets fall inside the video) and adjustable, because camera clocks
// drift: an offset in seconds, or "this packet was at this video moment". Reading the log
// and importing it run on a worker thread with a progress bar and Cancel, the window
// answering all the while; the recording is replaced only by a finished import.

#include "platform/VideoStartProbe.h"
#include "recording/LogImport.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class BackgroundJob;
class QCheckBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QtLocalTimeZone;

class ImportLogDialog final : public QDialog {
    Q_OBJECT
public:
    ImportLogDialog(const QString& logFile, const QString& videoFile, QWidget* parent);
    ~ImportLogDialog() override;

    // Asked before the import replaces the recording: runs `proceed` when nothing unsaved
    // would be lost (the user's answer may come later). Proceeds at once when not installed.
    std::function<void(std::function<void()> proceed)> whenEntriesSafe;
    // A finished import, with its counts for the user.
    std::function<void(Recording recording, const std::string& videoFile,
                       const std::string& summary)>
        imported;

    bool busy() const;
    VideoAlignment alignment() const;

private:
    struct Work;

    void startScan();
    void startImport();
    void runInWorker(std::function<void(Work&, const LogProgress&)> job,
                     std::function<void(Work&)> done);
    void cancelWork();
    void videoProbed(const VideoStart& start);
    void showCounts();
    void showPacket();
    void alignPacketToMoment();
    void setBusy(const QString& what);
    void setIdle(const QString& status);
    LogTimes times() const;

    QString logFile_;
    QString videoFile_;
    std::unique_ptr<QtLocalTimeZone> zone_;
    VideoStartProbe* probe_;
    VideoStart video_;
    bool videoKnown_ = false;
    LogScan scan_;

    QLabel* videoStartSource_;
    QDateTimeEdit* videoStart_;
    QDoubleSpinBox* offset_;
    QCheckBox* localTime_;
    QLabel* logTimes_;
    QLabel* inside_;
    QSpinBox* packetNumber_;
    QLabel* packetText_;
    QDoubleSpinBox* packetMoment_;
    QPushButton* align_;
    QProgressBar* progress_;
    QLabel* status_;
    QPushButton* import_;
    QPushButton* cancel_;
    BackgroundJob* job_;
};
