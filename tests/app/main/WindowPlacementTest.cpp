// The main window comes back at the next start as the user left it: size, position and the
// grid divider, on a screen that shows it.

#include "AppTestSupport.h"

#include "app/main/GridSplitter.h"
#include "app/main/MainWindowPlacement.h"
#include "app/map/frmMap.h"

#include <QSettings>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct WindowPlacementFixture : WindowFixture {
    void start()
    {
        window = std::make_unique<frmMain>(options());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void stop()
    {
        window->close();
        window.reset();
    }
};

TEST_F(WindowPlacementFixture, SizePositionAndDividerComeBackAfterARestart)
{
    start();
    const QSize firstStart = window->size();
    const int firstDivider = window->gridSplitter->gridPaneHeight();
    const QSize size(firstStart.width() + 120, firstStart.height() + 90);
    window->resize(size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; }));
    window->move(37, 52);
    window->gridSplitter->setGridPaneHeight(firstDivider + 140);
    const int divider = window->gridSplitter->gridPaneHeight();
    ASSERT_GT(divider, firstDivider);
    stop();

    QSettings stored(options().settingsFile, QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("window/width")).toInt(), size.width());
    EXPECT_EQ(stored.value(QStringLiteral("window/divider")).toInt(), divider);

    start();
    EXPECT_EQ(window->size(), size);
    EXPECT_EQ(window->pos(), QPoint(37, 52));
    EXPECT_EQ(window->gridSplitter->gridPaneHeight(), divider);
    stop();
}

TEST_F(WindowPlacementFixture, AWindowLeftOnAScreenThatIsGoneComesBackOnTheScreen)
{
    {
        QSettings stored(options().settingsFile, QSettings::IniFormat);
        stored.setValue(QStringLiteral("window/left"), 2500);
        stored.setValue(QStringLiteral("window/top"), -400);
        stored.setValue(QStringLiteral("window/width"), 900);
        stored.setValue(QStringLiteral("window/height"), 600);
    }
    start();
    const QRect screen(0, 0, 1024, 768);  // the test options' screen
    // Its title strip on the screen, and the window nearly all of it (a frame may stand out).
    EXPECT_TRUE(screen.contains(window->pos())) << window->x() << "," << window->y();
    EXPECT_GE(screen.intersected(window->frameGeometry()).width(), 880);
    EXPECT_GE(screen.intersected(window->frameGeometry()).height(), 580);
    EXPECT_EQ(window->size(), QSize(900, 600));
}

// Settings that cannot be used are told once at start, each with what is used instead, and
// no window opens larger than the screen.
TEST_F(WindowPlacementFixture, UnusableSettingsAreToldAndNoWindowOutgrowsTheScreen)
{
    {
        QSettings stored(options().settingsFile, QSettings::IniFormat);
        stored.setValue(QStringLiteral("aprsis/port"), QStringLiteral("-14580"));
        stored.setValue(QStringLiteral("kiss/port"), QStringLiteral("99999999999"));
        stored.setValue(QStringLiteral("stations/expire"), QStringLiteral("-5"));
        stored.setValue(QStringLiteral("map/width"), QStringLiteral("99999999"));
        stored.setValue(QStringLiteral("map/height"), QStringLiteral("9000"));
        stored.setValue(QStringLiteral("window/left"), 0);
        stored.setValue(QStringLiteral("window/top"), 0);
        stored.setValue(QStringLiteral("window/width"), 5000);
        stored.setValue(QStringLiteral("window/height"), 4000);
        stored.setValue(QStringLiteral("window/divider"), QStringLiteral("low"));
        stored.setValue(QStringLiteral("window/maximized"), 2);
        stored.setValue(QStringLiteral("bridge/port"), QStringLiteral("99999"));
        stored.setValue(QStringLiteral("bridge/publish_interval_ms"), QStringLiteral("soon"));
    }
    start();
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QStringLiteral("Settings: [stations] expire=-5 is not valid, 24 is used instead; "
                             "[map] width=99999999 is not valid, 1260 is used instead; "
                             "[window] divider=low is not valid, the first start's divider is "
                             "used instead; [window] maximized=2 is not valid, 0 is used instead; "
                             "[kiss] port=99999999999 is not valid, 8001 is used "
                             "instead; [aprsis] port=-14580 is not valid, 14580 is used instead; "
                             "[bridge] port=99999 is not valid, 10110 is used instead; "
                             "[bridge] publish_interval_ms=soon is not valid, 1000 is used "
                             "instead"));
    // The test options' screen.
    EXPECT_EQ(window->size(), QSize(1024, 768));

    // Read again when the map opens: nothing new to tell.
    window->statusBar()->clearMessage();
    window->menuItem(QStringLiteral("mnuViewMap"))->trigger();
    auto* map = window->findChild<frmMap*>(QStringLiteral("frmMap"));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->size(), QSize(1260, 1200));  // the default width, the largest height
    EXPECT_EQ(window->statusBar()->currentMessage(), QString());
}

struct PlacementCase {
    QRect stored;
    QRect expected;
};

TEST(MainWindowPlacement, KeepsAWindowWhoseTitleStripAScreenShows)
{
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const PlacementCase cases[] = {
        {QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
        // On the second screen.
        {QRect(2000, 50, 800, 600), QRect(2000, 50, 800, 600)},
        // Partly off the right of the second screen, its title strip still to grab.
        {QRect(3000, 50, 800, 600), QRect(3000, 50, 800, 600)},
        // Right of every screen, above the top, below the bottom: onto the first screen.
        {QRect(4000, 50, 800, 600), QRect(1120, 50, 800, 600)},
        {QRect(100, -300, 800, 600), QRect(100, 0, 800, 600)},
        {QRect(100, 1070, 800, 600), QRect(100, 480, 800, 600)},
        // Larger than the screen it is moved to.
        {QRect(-5000, 0, 2500, 1500), QRect(0, 0, 1920, 1080)},
    };
    for (const PlacementCase& c : cases)
        EXPECT_EQ(MainWindowPlacement::onVisibleScreen(c.stored, screens), c.expected)
            << c.stored.x() << "," << c.stored.y();
}

}  // namespace
