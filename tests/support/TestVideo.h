#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A test picture without sound, `seconds` long, made by ffmpeg in `folder`; empty (and a
// test failure) when ffmpeg is missing or fails.
inline QString makeVideo(const QTemporaryDir& folder, const QString& name, const QString& codec,
                         int seconds = 3)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        ADD_FAILURE() << "ffmpeg is not installed";
        return {};
    }
    const QString path = folder.filePath(name);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i",
                           QStringLiteral("testsrc=duration=%1:size=160x120:rate=25").arg(seconds),
                           "-c:v", codec, path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg failed: " << process.readAll().toStdString();
        return {};
    }
    return path;
}
