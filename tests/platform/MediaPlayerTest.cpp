/*
 * Plays short generated clips through MediaPlayer and checks the states, positions and failures it
 * reports. Playback runs asynchronously, so signal spies collect what the player emits while
 * QTest::qWaitFor keeps the event loop turning until a condition holds or a timeout ends the wait.
 * One parameterised case plays a clip to its end for each codec; two single cases cover a replay
 * in mid-clip and a file that does not exist.
 */
#include "platform/MediaPlayer.h"

#include "support/TestVideo.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

struct VideoCase {
    const char* name;
    const char* codec;
};

class MediaPlayerTest : public testing::TestWithParam<VideoCase> { };

TEST_P(MediaPlayerTest, PlaysToTheEndWithARisingPositionAndReportsTheStop)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString video = makeVideo(folder, GetParam().name, GetParam().codec);
    ASSERT_FALSE(video.isEmpty());

    MediaPlayer player;
    player.show();
    QSignalSpy states(&player, &MediaPlayer::playStateChanged);
    QSignalSpy failures(&player, &MediaPlayer::playbackFailed);
    std::vector<double> positions;
    QObject::connect(player.player(), &QMediaPlayer::positionChanged, &player,
                     [&] { positions.push_back(player.position()); });

    player.play(video.toStdString());
    const bool stopped = QTest::qWaitFor(
        [&] {
            // Searches all recorded states, not just the latest, so a stop still ends the wait if
            // another state follows it.
            return std::any_of(states.begin(), states.end(), [](const QList<QVariant>& args) {
                return args.at(0).value<PlayState>() == PlayState::Stopped;
            });
        },
        20000);

    EXPECT_EQ(failures.count(), 0) << failures.value(0).value(0).toString().toStdString();
    ASSERT_TRUE(stopped) << "no stop within 20 s";
    // The first and last states are checked separately below, so at least two entries are needed.
    ASSERT_GE(states.count(), 2);
    EXPECT_EQ(states.first().at(0).value<PlayState>(), PlayState::Playing);
    EXPECT_EQ(states.last().at(0).value<PlayState>(), PlayState::Stopped);
    // Must stay an ASSERT: on an empty list max_element returns end(), which must not be
    // dereferenced.
    ASSERT_GE(positions.size(), 5u) << "the position was reported while playing";
    // Equal neighbours pass, a step back does not: 0.4, 0.4, 0.6 is sorted, 0.4, 0.2 is not.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    const double furthest = *std::max_element(positions.begin(), positions.end());
    EXPECT_GT(furthest, 2.5);
    EXPECT_LE(furthest, 3.2);
}

INSTANTIATE_TEST_SUITE_P(Videos, MediaPlayerTest,
                         testing::Values(VideoCase{"clip.wmv", "wmv2"},
                                         VideoCase{"clip.mp4", "mpeg4"}),
                         [](const testing::TestParamInfo<VideoCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in this
                             // suffix, so the codec serves and "clip.wmv" with its dot would not.
                             return std::string(info.param.codec);
                         });

TEST(MediaPlayerRestartTest, PlayingAgainStartsOverWithoutReportingAStop)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString video = makeVideo(folder, QStringLiteral("clip.wmv"), QStringLiteral("wmv2"));
    ASSERT_FALSE(video.isEmpty());
    MediaPlayer player;
    player.play(video.toStdString());
    // Getting past 1.0 first gives the later wait its meaning: a position below 1.0 can then only
    // come from starting over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.position() > 1.0; }, 10000));

    // Connected after the first play(), so only states caused by the second one are recorded.
    QSignalSpy states(&player, &MediaPlayer::playStateChanged);
    player.play(video.toStdString());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return player.position() > 0.2 && player.position() < 1.0; }, 10000))
        << "position " << player.position();
    for (const QList<QVariant>& args : states)
        EXPECT_NE(args.at(0).value<PlayState>(), PlayState::Stopped);
}

TEST(MediaPlayerFailureTest, MissingFileReportsTheFailureAndStops)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    MediaPlayer player;
    // Both spies are connected before play(), so a failure reported from inside the call would be
    // caught as well.
    QSignalSpy states(&player, &MediaPlayer::playStateChanged);
    QSignalSpy failures(&player, &MediaPlayer::playbackFailed);

    player.play(folder.filePath(QStringLiteral("missing.wmv")).toStdString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return failures.count() > 0; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return player.player()->playbackState() == QMediaPlayer::StoppedState; }, 10000));
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.last().at(0).value<PlayState>(), PlayState::Stopped);
    EXPECT_EQ(player.position(), 0);
}

}  // namespace
