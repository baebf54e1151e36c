/*
 * Checks the Qt-backed adapters for settings, locale texts and time zones against fixed expected
 * values. The settings tests, except the one on the default file name, work on files in temporary
 * folders and compare either the raw bytes written or the texts read back. The zone tests switch
 * the TZ variable of the whole process, call tzset so that the C library follows, and put the old
 * value back so that later tests see the machine's own zone. The locale tests name their locale
 * outright and so do not depend on the machine's language.
 */
#include "base/DateValue.h"
#include "base/LocaleTexts.h"
#include "platform/QtLocalTimeZone.h"
#include "platform/QtLocaleTexts.h"
#include "platform/QtSettingsStore.h"
#include "platform/TimeZoneBias.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>
#include <ostream>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file shows up as a failed text
// comparison in the caller.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Makes the folder first, since opening a QFile does not create missing folders. The ASSERT leaves
// this helper only: the calling test is marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

// Looks at the file name alone; no value is read from or written to the user's own settings.
TEST(QtSettingsStoreTest, TheUsersStoreIsTheHarluneFile)
{
    EXPECT_TRUE(QtSettingsStore().fileName().endsWith(QStringLiteral("/Harlune/Harlune.conf")))
        << QtSettingsStore().fileName().toStdString();
}

TEST(QtSettingsStoreTest, MissingValuesReadAsTheirDefaultAndReadingWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Harlune/Harlune.conf"));
    {
        QtSettingsStore store(path);
        EXPECT_EQ(store.read("serial", "port", "1"), "1");
        EXPECT_EQ(store.read("serial", "speed", "9600"), "9600");
        EXPECT_EQ(store.read("modem", "port", ""), "");
    }
    // Checked after the store is gone, so a write put off until its destruction would be noticed
    // too.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(QtSettingsStoreTest, WritesPlainTextsUnderTheirSection)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Harlune/Harlune.conf"));
    {
        QtSettingsStore store(path);
        store.write("serial", "port", "2");
        store.write("serial", "speed", "4800");
        store.write("modem", "port", "1");
        // The second write to the same key replaces the 2 in place: the file must hold port=3
        // once, directly followed by speed.
        store.write("serial", "port", "3");
    }
    const QByteArray text = readFile(path);
    EXPECT_TRUE(text.contains("[serial]\nport=3\nspeed=4800\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("[modem]\nport=1\n")) << text.toStdString();
}

// A file this process has never opened is what a fresh start of the program reads: every
// value comes back as the text in the file, whatever it looks like.
TEST(QtSettingsStoreTest, AFreshReadGivesTexts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Harlune/Harlune.conf"));
    // Awkward values on purpose: the bare commas must not cut the line value short, the quotes
    // around "a, b" belong to the file and not to the text, and 0012 must keep its zeros instead
    // of coming back as the number 12.
    writeFile(path, "[serial]\nport=3\nspeed=19200\nline=9600,N,8,1\n"
                    "[modem]\nport=\"a, b\"\nspeed=0012\n");
    const QtSettingsStore store(path);
    EXPECT_EQ(store.read("serial", "port", "1"), "3");
    EXPECT_EQ(store.read("serial", "speed", "9600"), "19200");
    EXPECT_EQ(store.read("serial", "line", ""), "9600,N,8,1");
    EXPECT_EQ(store.read("modem", "port", ""), "a, b");
    EXPECT_EQ(store.read("modem", "speed", ""), "0012");
    EXPECT_EQ(store.read("modem", "missing", "x"), "x");
}

TEST(QtSettingsStoreTest, TextsWithCommasAndBlanksSurviveAFreshRead)
{
    QTemporaryDir dir;
    const QString written = dir.filePath(QStringLiteral("first/Harlune.conf"));
    {
        QtSettingsStore store(written);
        store.write("serial", "line", "9600,N,8,1");
        // A blank at the front is easily lost in an INI file, where space around an unquoted value
        // does not count.
        store.write("serial", "name", " leading blank");
    }
    // A copy under another name has not been seen by this process's settings cache.
    const QString copy = dir.filePath(QStringLiteral("second/Harlune.conf"));
    writeFile(copy, readFile(written));
    const QtSettingsStore store(copy);
    EXPECT_EQ(store.read("serial", "line", ""), "9600,N,8,1");
    EXPECT_EQ(store.read("serial", "name", ""), " leading blank");
}

// A zone, a moment in it and the bias expected there. Only the year, month, day and hour of the
// moment are used.
struct BiasCase {
    const char* zone;
    CivilTime momentUtc;
    // Minutes to add to local standard time to get UTC, so zones east of Greenwich are negative:
    // Berlin is -60, New York 300.
    std::int32_t expected;
};

// Called by GoogleTest to show the parameter in its messages, in place of a dump of its bytes.
void PrintTo(const BiasCase& c, std::ostream* out)
{
    *out << c.zone << " " << c.momentUtc.year << "-" << c.momentUtc.month;
}

class TimeZoneBiasTest : public testing::TestWithParam<BiasCase> {
protected:
    void SetUp() override { savedTz_ = qgetenv("TZ"); }
    void TearDown() override
    {
        // qgetenv gives a null array for a variable that was not set. It has to be unset again,
        // because an empty TZ is a setting of its own and does not mean the machine's zone.
        if (savedTz_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", savedTz_);
        tzset();
    }
    QByteArray savedTz_;
};

TEST_P(TimeZoneBiasTest, IsTheStandardTimeBias)
{
    const BiasCase& c = GetParam();
    qputenv("TZ", c.zone);
    tzset();
    // Makes sure that Qt has taken up the new TZ; otherwise the checks below would measure the
    // machine's zone.
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray(c.zone));
    const QDateTime moment(QDate(c.momentUtc.year, c.momentUtc.month, c.momentUtc.day),
                           QTime(c.momentUtc.hour, 0), Qt::UTC);
    // Daylight saving must not count: Berlin is two hours ahead of UTC in July, yet the July case
    // expects -60 just like the January one.
    EXPECT_EQ(timeZoneBiasAt(QTimeZone::systemTimeZone(), moment), c.expected);
    // The start-up read gives the same, whatever today's date (these zones never changed
    // their standard offset).
    EXPECT_EQ(systemTimeZoneBias(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Zones, TimeZoneBiasTest,
                         testing::Values(BiasCase{"Europe/Berlin", {2024, 7, 15, 12}, -60},
                                         BiasCase{"Europe/Berlin", {2024, 1, 15, 12}, -60},
                                         BiasCase{"America/New_York", {2024, 7, 15, 12}, 300},
                                         BiasCase{"America/New_York", {2024, 1, 15, 12}, 300},
                                         BiasCase{"Asia/Kolkata", {2024, 7, 15, 12}, -330},
                                         BiasCase{"UTC", {2024, 7, 15, 12}, 0}));

struct LocaleCase {
    const char* locale;
    CivilTime time;
    const char* expected;
};

void PrintTo(const LocaleCase& c, std::ostream* out)
{
    *out << c.locale << " " << c.expected;
}

class QtLocaleTextsDateTest : public testing::TestWithParam<LocaleCase> { };

TEST_P(QtLocaleTextsDateTest, GeneralDateForm)
{
    const LocaleCase& c = GetParam();
    const QtLocaleTexts texts{QLocale(QString::fromLatin1(c.locale))};
    EXPECT_EQ(texts.generalDate(dateValueFromCivil(c.time)), c.expected);
}

// At exactly midnight the time is left out, while one second later it is shown, as 12:00:01 AM.
// The German form pads day, month and hour to two digits; the US form does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, QtLocaleTextsDateTest,
    testing::Values(LocaleCase{"en_US", {2003, 12, 14, 13, 42, 7}, "12/14/2003 1:42:07 PM"},
                    LocaleCase{"en_US", {2003, 12, 14, 0, 0, 0}, "12/14/2003"},
                    LocaleCase{"en_US", {2004, 1, 5, 0, 0, 1}, "1/5/2004 12:00:01 AM"},
                    LocaleCase{"en_US", {1999, 12, 31, 12, 0, 0}, "12/31/1999 12:00:00 PM"},
                    LocaleCase{"de_DE", {2003, 12, 14, 13, 42, 7}, "14.12.2003 13:42:07"},
                    LocaleCase{"de_DE", {2003, 12, 14, 0, 0, 0}, "14.12.2003"},
                    LocaleCase{"de_DE", {2004, 1, 5, 9, 5, 3}, "05.01.2004 09:05:03"}));

TEST(QtLocaleTextsTest, NumbersUseTheLocaleDecimalSeparator)
{
    const QtLocaleTexts german{QLocale(QStringLiteral("de_DE"))};
    const QtLocaleTexts english{QLocale(QStringLiteral("en_US"))};
    EXPECT_EQ(german.generalNumber(52.5), "52,5");
    EXPECT_EQ(german.generalNumber(-0.5), "-0,5");
    // Rounded to 15 significant digits: two before the comma and thirteen after it.
    EXPECT_EQ(german.generalNumber(200.0 / 9), "22,2222222222222");
    EXPECT_EQ(german.generalNumber(12), "12");
    // No grouping separators, even in the millions.
    EXPECT_EQ(german.generalNumber(1234567), "1234567");
    EXPECT_EQ(english.generalNumber(52.5), "52.5");
    EXPECT_EQ(english.generalNumber(1234567.25), "1234567.25");
}

// The core's tests use the fixed English form; the desktop's Qt form must be the same text.
TEST(QtLocaleTextsTest, EnglishFormEqualsTheCoresFixedForm)
{
    const QtLocaleTexts qt{QLocale(QStringLiteral("en_US"))};
    const EnglishUsLocaleTexts core;
    for (const double value : {37969.5709143518, 37969.0, 36525.999988426, 45000.25, 0.5})
        EXPECT_EQ(qt.generalDate(value), core.generalDate(value)) << value;
    // Compared as text, so a different digit count or another way of writing very small numbers
    // such as 1e-7 fails.
    for (const double value : {0.1, -72.0291666666667, 49.0583333333333, 1e-7, 123456789012.5})
        EXPECT_EQ(qt.generalNumber(value), core.generalNumber(value)) << value;
}

TEST(QtLocalTimeZoneTest, ReadsLocalLogTimesAcrossADaylightSavingChange)
{
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    {
        // Created after TZ was switched, and gone before it is put back.
        const QtLocalTimeZone berlin;
        const auto utcOf = [&](int month, int day, int hour, int minute) {
            // The clock reading is turned into milliseconds as if it were UTC, and utcFromLocal
            // then takes off the zone's offset for that time.
            return berlin.utcFromLocal(millisFromCivil({2026, month, day, hour, minute, 0, 0}));
        };
        // Before and after the clocks went forward at 02:00 on 29 March 2026, and the same
        // hour asked again after another one.
        EXPECT_EQ(utcOf(3, 29, 1, 30), millisFromCivil({2026, 3, 29, 0, 30, 0, 0}));
        EXPECT_EQ(utcOf(3, 29, 3, 30), millisFromCivil({2026, 3, 29, 1, 30, 0, 0}));
        // Follows a summer question on the same day: an offset kept from 03:30 would give 23:45 of
        // the day before instead of 00:45.
        EXPECT_EQ(utcOf(3, 29, 1, 45), millisFromCivil({2026, 3, 29, 0, 45, 0, 0}));
        EXPECT_EQ(utcOf(12, 31, 23, 59), millisFromCivil({2026, 12, 31, 22, 59, 0, 0}));
        // Two hours of summer time carry this one back over the end of a month.
        EXPECT_EQ(utcOf(7, 1, 0, 30), millisFromCivil({2026, 6, 30, 22, 30, 0, 0}));
    }
    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    tzset();
}
