/*
 * Checks the splash and about windows as live widgets: their fixed texts, the splash timer and the
 * ways each window closes. A window is mostly held through a QPointer, which turns null once the
 * object is destroyed, so a closed window can be told from a deleted one. After a click or key has
 * closed a window, the test delivers the posted DeferredDelete events by hand, because no event
 * loop runs between the statements.
 */
#include "app/dialogs/frmAbout.h"
#include "app/dialogs/frmSplash.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(StatusWindowTest, LoadShowsVersionAndOkAndArmsFiveSeconds)
{
    QPointer<frmSplash> splash = new frmSplash;
    EXPECT_EQ(splash->Status->text(), QStringLiteral("Please Wait"));
    EXPECT_EQ(splash->Status->textFormat(), Qt::PlainText);
    EXPECT_EQ(splash->lblVersion->text(), QStringLiteral("Version 1.0.81"));
    EXPECT_EQ(splash->lblProductName->text(), QStringLiteral("Harlune"));
    EXPECT_EQ(splash->lblCompanyProduct->text(), QStringLiteral("Quorrimet"));
    EXPECT_EQ(splash->Command1->text(), QStringLiteral("OK"));
    // isHidden() is asked because the splash has not been shown yet: isVisible() would be false
    // for any child of it, whatever the button's own state.
    EXPECT_FALSE(splash->Command1->isHidden());
    EXPECT_EQ(splash->findChild<QTimer*>("Timer1"), splash->Timer1);
    EXPECT_TRUE(splash->Timer1->isActive());
    EXPECT_EQ(splash->Timer1->interval(), 5000);

    // Hidden first, so that the check after OK_Button() proves that the call itself brings the
    // button back.
    splash->Command1->hide();
    splash->OK_Button();
    EXPECT_FALSE(splash->Command1->isHidden());
    EXPECT_EQ(splash->Timer1->interval(), 7000);
    EXPECT_TRUE(splash->Timer1->isActive());
    EXPECT_GT(splash->Timer1->remainingTime(), 5000);
    delete splash;
}

TEST(StatusWindowTest, ClosesItselfWhenItsTimerFires)
{
    // The two numbers stand in for the default 5000 and 7000 ms. Only the first, 30 ms, matters
    // here; the 3000 ms are just the limit of the wait.
    QPointer<frmSplash> splash = new frmSplash(nullptr, {30, 60});
    splash->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 3000));
}

TEST(StatusWindowTest, OkButtonRestartsTheTimerWithTheLongerInterval)
{
    QPointer<frmSplash> splash = new frmSplash(nullptr, {50, 400});
    splash->show();
    QElapsedTimer sinceOk;
    // Started before OK_Button(), so the measured time cannot come out shorter than the timer's
    // own.
    sinceOk.start();
    splash->OK_Button();
    // It closes by the re-armed timer, never before its longer interval (a coarse timer may
    // fire up to 5 % early); a load on the machine can only make it later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 5000));
    // 400 ms less 5 % is 380 ms.
    EXPECT_GE(sinceOk.elapsed(), 380);
}

TEST(StatusWindowTest, TheOkButtonClosesIt)
{
    QPointer<frmSplash> splash = new frmSplash;
    splash->show();
    QTest::mouseClick(splash->Command1, Qt::LeftButton);
    EXPECT_FALSE(splash->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

TEST(AboutWindowTest, TitleVersionAndButtons)
{
    QPointer<frmAbout> about = new frmAbout;
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Vistrel"));
    EXPECT_EQ(about->lblTitle->text(), QStringLiteral("Vistrel"));
    EXPECT_EQ(about->lblVersion->text(), QStringLiteral("Version 1.0.81"));
    EXPECT_FALSE(about->lblDescription->text().isEmpty());
    EXPECT_FALSE(about->lblDisclaimer->text().isEmpty());
    EXPECT_EQ(about->cmdOK->text(), QStringLiteral("OK"));
    EXPECT_TRUE(about->cmdOK->isDefault());
    EXPECT_EQ(about->cmdSysInfo->text(), QStringLiteral("&System Info..."));

    about->show();
    QTest::keyClick(about, Qt::Key_Escape);
    EXPECT_FALSE(about->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(about.isNull());
}

TEST(AboutWindowTest, SystemInfoShowsThePlatformsOwnInformation)
{
    // This window is never closed in the test, so it can live on the stack; closing it would make
    // it delete itself.
    frmAbout about;
    about.show();
    QTest::mouseClick(about.cmdSysInfo, Qt::LeftButton);
    auto* box = about.findChild<QMessageBox*>("SystemInformation");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_TRUE(box->text().contains(QSysInfo::prettyProductName()));
    EXPECT_TRUE(box->text().contains(QSysInfo::kernelVersion()));
    EXPECT_TRUE(box->text().contains(QString::fromLatin1(qVersion())));
    box->button(QMessageBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(about.findChild<QMessageBox*>("SystemInformation"), nullptr);
}
