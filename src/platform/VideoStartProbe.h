#pragma once
// When a video started and how long it runs, read by a media player that shows nothing: the
// creation date the video's own metadata holds, else the file's modification time minus its
// length (a camera closes the file when it stops filming), named as such because it is only
// as good as the file's time stamp.

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

class QMediaPlayer;
class QTimer;

struct VideoStart {
    bool ok = false;
    QString error;  // why the video could not be read
    std::int64_t utcMillis = 0;
    bool fromMetadata = false;   // else the modification time minus the length
    double durationSeconds = 0;  // 0 when the player does not know it
};

class VideoStartProbe final : public QObject {
    Q_OBJECT
public:
    explicit VideoStartProbe(QObject* parent = nullptr);
    ~VideoStartProbe() override;

    // Reads `fileName`; finished() follows once, within about ten seconds. A new probe
    // replaces one still running.
    void probe(const QString& fileName);

    // "the video's creation date" or "the file's modification time minus the video's length".
    static QString sourceText(const VideoStart& start);

signals:
    void finished(const VideoStart& start);

private:
    void finish(VideoStart start);
    void loaded();

    QMediaPlayer* player_ = nullptr;
    QTimer* timeout_ = nullptr;
    QString fileName_;
};
