/*
 * Lets the user line a log up with a video and then imports it. On opening, two things run
 * independently: the probe looks for the video's start and the worker scans the log. Whichever
 * ends last makes the counts and the Import button available, through setIdle() and showCounts().
 * Changing the start or the offset only counts again from the held scan_, while changing the time
 * zone choice scans the log anew. Both scan and import go through runInWorker(), which keeps the
 * widgets on the window's thread and gives the worker copies of their values.
 */
#include "app/main/ImportLogDialog.h"

#include "app/main/BackgroundJob.h"
#include "platform/QtLocalTimeZone.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Qt::UTC keeps the text independent of the computer's zone, so the literal 'UTC' in the format is
// true.
QString utcText(std::int64_t millis)
{
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz 'UTC'"));
}

QLabel* plainLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Packets come from the air: never rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// What the worker thread makes for the dialog, read only after the thread finished.
struct ImportLogDialog::Work {
    // Each run gets its own Work: a scan fills this member, an import the other one.
    LogScan scan;
    LogImportResult result;
};

ImportLogDialog::ImportLogDialog(const QString& logFile, const QString& videoFile, QWidget* parent)
    : QDialog(parent),
      logFile_(logFile),
      videoFile_(videoFile),
      zone_(std::make_unique<QtLocalTimeZone>()),
      probe_(new VideoStartProbe(this)),
      job_(new BackgroundJob(this))
{
    setObjectName(QStringLiteral("ImportLogDialog"));
    setWindowTitle(QStringLiteral("Import log"));

    auto* files = plainLabel(this, "importFiles");
    files->setText(QStringLiteral("Log: %1\nVideo: %2")
                       .arg(QFileInfo(logFile).fileName(), QFileInfo(videoFile).fileName()));

    videoStartSource_ = plainLabel(this, "videoStartSource");
    videoStart_ = new QDateTimeEdit(this);
    videoStart_->setObjectName(QStringLiteral("videoStart"));
    // The field is read back with toMSecsSinceEpoch(), so a typed time has to count as UTC, not as
    // local time.
    videoStart_->setTimeSpec(Qt::UTC);
    videoStart_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz 'UTC'"));
    offset_ = new QDoubleSpinBox(this);
    offset_->setObjectName(QStringLiteral("offset"));
    offset_->setRange(-1e7, 1e7);
    offset_->setDecimals(3);
    offset_->setSuffix(QStringLiteral(" s"));
    offset_->setToolTip(QStringLiteral(
        "Added to the video's start: how far the camera's clock was behind the log's."));
    localTime_ = new QCheckBox(QStringLiteral("Times without a zone are &local time"), this);
    localTime_->setObjectName(QStringLiteral("localTime"));
    logTimes_ = plainLabel(this, "logTimes");
    inside_ = plainLabel(this, "packetsInside");

    packetNumber_ = new QSpinBox(this);
    packetNumber_->setObjectName(QStringLiteral("packetNumber"));
    // Packets are numbered from 1 for the user; the upper end is set when a scan ends.
    packetNumber_->setRange(1, 1);
    packetText_ = plainLabel(this, "packetText");
    packetMoment_ = new QDoubleSpinBox(this);
    packetMoment_->setObjectName(QStringLiteral("packetMoment"));
    packetMoment_->setRange(0, 1e7);
    packetMoment_->setDecimals(3);
    packetMoment_->setSuffix(QStringLiteral(" s"));
    align_ = new QPushButton(QStringLiteral("&Align"), this);
    align_->setObjectName(QStringLiteral("alignPacket"));

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("importProgress"));
    progress_->setRange(0, 1000);
    status_ = plainLabel(this, "importStatus");
    import_ = new QPushButton(QStringLiteral("&Import"), this);
    import_->setObjectName(QStringLiteral("importButton"));
    import_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Video start:"), videoStart_);
    form->addRow(QString(), videoStartSource_);
    form->addRow(QStringLiteral("Offset:"), offset_);
    form->addRow(QString(), localTime_);
    auto* moment = new QHBoxLayout;
    moment->addWidget(packetNumber_);
    moment->addWidget(new QLabel(QStringLiteral("was at video moment"), this));
    moment->addWidget(packetMoment_);
    moment->addWidget(align_);
    form->addRow(QStringLiteral("Packet:"), moment);
    form->addRow(QString(), packetText_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progress_, 1);
    buttons->addWidget(import_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(files);
    layout->addWidget(logTimes_);
    layout->addLayout(form);
    layout->addWidget(inside_);
    layout->addWidget(status_);
    layout->addLayout(buttons);

    connect(probe_, &VideoStartProbe::finished, this, &ImportLogDialog::videoProbed);
    connect(videoStart_, &QDateTimeEdit::dateTimeChanged, this, &ImportLogDialog::showCounts);
    connect(offset_, &QDoubleSpinBox::valueChanged, this, &ImportLogDialog::showCounts);
    // The choice changes the packets' times themselves, so a recount of the old scan would not do.
    // The box is disabled during a run, because startScan() ignores calls while busy.
    connect(localTime_, &QCheckBox::toggled, this, &ImportLogDialog::startScan);
    connect(packetNumber_, &QSpinBox::valueChanged, this, &ImportLogDialog::showPacket);
    connect(align_, &QPushButton::clicked, this, &ImportLogDialog::alignPacketToMoment);
    connect(import_, &QPushButton::clicked, this, [this] {
        if (whenEntriesSafe)
            whenEntriesSafe([self = QPointer(this)] {
                // The question may be answered after this dialog was closed and deleted, hence the
                // guarded pointer instead of `this`.
                if (self)
                    self->startImport();
            });
        else
            startImport();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // The button has two meanings: during a run it stops only the work and leaves the dialog
        // open; otherwise it closes the dialog.
        if (busy())
            cancelWork();
        else
            reject();
    });
    connect(job_, &BackgroundJob::progressed, progress_, &QProgressBar::setValue);

    // Started last, when the widgets that the results are written to exist and the signals are
    // connected.
    probe_->probe(videoFile_);
    startScan();
}

// The job, a child, asks the worker to stop at its next megabyte and waits for it.
ImportLogDialog::~ImportLogDialog() = default;

bool ImportLogDialog::busy() const
{
    return job_->busy();
}

LogTimes ImportLogDialog::times() const
{
    return {localTime_->isChecked(), zone_.get()};
}

VideoAlignment ImportLogDialog::alignment() const
{
    // The length is 0 until the probe has answered. The start is in milliseconds, the length and
    // the offset in seconds.
    return {videoStart_->dateTime().toMSecsSinceEpoch(), videoKnown_ ? video_.durationSeconds : 0,
            offset_->value()};
}

// Runs `job` on the worker and then `done` on the window's thread with the same Work. The result
// of start() is not looked at, so callers check busy() first.
void ImportLogDialog::runInWorker(std::function<void(Work&, const LogProgress&)> job,
                                  std::function<void(Work&)> done)
{
    // Shared by both functions, so it lives until the later one is gone. No lock is needed: `job`
    // has ended before `done` reads it.
    auto work = std::make_shared<Work>();
    job_->start(
        [work, job = std::move(job)](BackgroundJob::Progress& progress) {
            job(*work, [&progress](std::uint64_t bytesDone, std::uint64_t bytesTotal) {
                // The returned false after a cancel is the only way the job learns that it should
                // stop.
                return progress.report(bytesDone, bytesTotal);
            });
        },
        [work, done = std::move(done)] { done(*work); });
}

void ImportLogDialog::cancelWork()
{
    job_->cancel();
}

// Cancel stays enabled, as it is what ends the run early. The start and offset fields stay
// editable too, because a run works on copies taken at its start.
void ImportLogDialog::setBusy(const QString& what)
{
    status_->setText(what);
    progress_->setValue(0);
    import_->setEnabled(false);
    localTime_->setEnabled(false);
    align_->setEnabled(false);
}

void ImportLogDialog::setIdle(const QString& status)
{
    status_->setText(status);
    localTime_->setEnabled(true);
    // videoKnown_ means that the probe has answered, not that it found a start. After a failed
    // probe the import is still offered, with the start typed in by hand.
    const bool ready = scan_.ok && videoKnown_;
    import_->setEnabled(ready && !scan_.packets.empty());
    align_->setEnabled(ready && !scan_.packets.empty());
}

void ImportLogDialog::startScan()
{
    if (busy())
        return;
    setBusy(QStringLiteral("Reading the log..."));
    // Widgets may be read only on the window's thread, so the values are taken here and captured
    // by copy.
    const std::string log = logFile_.toStdString();
    const LogTimes logTimes = times();
    runInWorker(
        [log, logTimes](Work& work, const LogProgress& progress) {
            work.scan = scanLog(log, logTimes, progress);
        },
        [this](Work& work) {
            if (work.scan.cancelled) {
                setIdle(QStringLiteral("Reading the log was cancelled."));
                return;
            }
            // Stored before the steps below, since showCounts(), showPacket() and setIdle() all
            // read scan_. Even setRange() can call showPacket() at once, when it has to change the
            // current number.
            scan_ = std::move(work.scan);
            // The poll timer has stopped by now and may have missed the last report, so the bar is
            // filled by hand.
            progress_->setValue(progress_->maximum());
            // An empty log keeps the range 1 to 1, and showPacket() then finds no packet for index
            // 0. If 7 was chosen and the new scan holds 5 packets, the number becomes 5.
            packetNumber_->setRange(1, std::max<int>(1, int(scan_.packets.size())));
            if (!scan_.ok) {
                logTimes_->setText(QString::fromStdString(scan_.message));
            } else if (scan_.packets.empty()) {
                logTimes_->setText(QStringLiteral("The log holds no packet with a time."));
            } else {
                logTimes_->setText(QStringLiteral("The log holds %1 packets from %2 to %3.")
                                       .arg(scan_.packets.size())
                                       .arg(utcText(scan_.packets.front().utcMillis),
                                            utcText(scan_.packets.back().utcMillis)));
            }
            showCounts();
            // Called explicitly, because an unchanged number emits no valueChanged although the
            // packet behind it may be another one.
            showPacket();
            setIdle(QString());
        });
}

void ImportLogDialog::videoProbed(const VideoStart& start)
{
    video_ = start;
    // Set for a failed probe as well; otherwise the dialog would wait for ever and never enable
    // Import.
    videoKnown_ = true;
    if (start.ok) {
        videoStartSource_->setText(QStringLiteral("From %1; length %2 s.")
                                       .arg(VideoStartProbe::sourceText(start))
                                       .arg(start.durationSeconds));
        videoStart_->setDateTime(QDateTime::fromMSecsSinceEpoch(start.utcMillis, Qt::UTC));
    } else {
        // The start can still be typed in; the length stays unknown.
        videoStartSource_->setText(start.error +
                                   QStringLiteral(" Enter the video's start by hand."));
    }
    // During a run the buttons must stay disabled, and the run's own end calls setIdle(). When
    // idle, the present status text is passed back so that it is kept.
    if (!busy())
        setIdle(status_->text());
    // Needed besides the dateTimeChanged signal, which does not come when the probe failed or
    // found the time already shown.
    showCounts();
}

void ImportLogDialog::showCounts()
{
    if (!scan_.ok || !videoKnown_) {
        inside_->clear();
        return;
    }
    // Works on the packets already scanned, without reading the log again, so it can follow each
    // change of the start or the offset.
    inside_->setText(
        QString::fromStdString(importSummary(scan_.counts, scan_.window(alignment()))));
}

void ImportLogDialog::showPacket()
{
    const auto index = std::size_t(packetNumber_->value() - 1);
    // Covers both a failed scan and a log without packets, where number 1 gives index 0 and the
    // size is 0.
    if (!scan_.ok || index >= scan_.packets.size()) {
        packetText_->clear();
        return;
    }
    const LoggedPacket& packet = scan_.packets[index];
    // The text is fetched from the log file by the packet's offset, under the same zone choice as
    // the scan.
    const std::string text =
        packetAt(logFile_.toStdString(), scan_.direWolfCsv, packet.fileOffset, times());
    packetText_->setText(utcText(packet.utcMillis) + QStringLiteral("  ") +
                         QString::fromLatin1(text.data(), qsizetype(text.size())));
}

// Computes the offset that puts the chosen packet at the typed video moment. The start field keeps
// its value; only the offset changes, and its signal refreshes the counts.
void ImportLogDialog::alignPacketToMoment()
{
    const auto index = std::size_t(packetNumber_->value() - 1);
    if (index >= scan_.packets.size())
        return;
    // The packet's time minus the moment is when the video really started.
    const double started = double(scan_.packets[index].utcMillis) / 1000 - packetMoment_->value();
    // A packet at 12:00:50 seen at moment 20 means a start at 12:00:30. If the field shows
    // 12:00:27.5, the offset becomes 2.5 s. The spin box rounds to three decimals and holds the
    // value within its range.
    offset_->setValue(started - double(videoStart_->dateTime().toMSecsSinceEpoch()) / 1000);
}

void ImportLogDialog::startImport()
{
    // Checked again although the button was enabled, since the answer about unsaved entries can
    // come later, when a new scan may be running.
    if (busy() || !scan_.ok)
        return;
    setBusy(QStringLiteral("Importing..."));
    const std::string log = logFile_.toStdString();
    const LogTimes logTimes = times();
    // Fixed for the whole run, so later edits in the dialog do not shift packets halfway through.
    const VideoAlignment aligned = alignment();
    runInWorker(
        [log, logTimes, aligned](Work& work, const LogProgress& progress) {
            work.result = importLog(log, logTimes, aligned, progress);
        },
        [this](Work& work) {
            if (work.result.cancelled) {
                // True because the worker fills only its own Work; the recording is handed over
                // further down, after a complete import. The dialog stays open for another try.
                setIdle(QStringLiteral("The import was cancelled; the recording is unchanged."));
                return;
            }
            if (!work.result.ok) {
                setIdle(QString::fromStdString(work.result.message));
                return;
            }
            progress_->setValue(progress_->maximum());
            const std::string summary = importSummary(work.result.counts, work.result.window);
            if (imported)
                imported(std::move(work.result.recording), videoFile_.toStdString(), summary);
            // Last, so that the receiver has the recording and its summary before the dialog
            // closes. A failed import returns earlier and keeps the dialog open with the message.
            accept();
        });
}
