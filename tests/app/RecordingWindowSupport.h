#pragma once
// What the record-and-replay window tests share: the dialogs answered on the user's behalf,
// a window with a fast playback tick, and a spy on the lines that reach packet intake.

#include "AppTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* videoTitle = "Please choose the WMV file to load";
constexpr const char* saveTitle = "Please enter full filename to load with VRX extension";
constexpr const char* loadTitle = "Please enter full filename to load";

// Answers the window's file dialogs by their title; a title without an answer is a cancel.
struct DialogAnswers {
    std::map<std::string, std::string> byTitle;
    std::vector<std::string> asked;
    std::vector<std::string> startNames;

    void install(frmMain& window)
    {
        window.askFile = [this](const FileDialogRequest& request, FileDialogMode,
                                frmMain::FileChosen chosen) {
            asked.push_back(request.title);
            startNames.push_back(request.startName);
            const auto answer = byTitle.find(request.title);
            if (answer != byTitle.end())
                chosen(answer->second);
        };
    }
};

// A load reads its file on a worker: waits until the progress bar is gone again, so that the
// load is adopted (or refused) and its message shown.
inline bool waitForLoad(frmMain& window, int timeoutMs = 30000)
{
    auto* bar = window.findChild<QWidget*>(QStringLiteral("loadProgress"));
    return bar && QTest::qWaitFor([bar] { return bar->isHidden(); }, timeoutMs);
}

struct RecordingWindowFixture : WindowFixture {
    // With `answers`, the file dialogs are answered by them; without, the real ones show.
    std::unique_ptr<frmMain> makeWindow(DialogAnswers* answers, int playbackTickMs = 100)
    {
        frmMainOptions o = options();
        o.playbackTickMs = playbackTickMs;
        auto made = std::make_unique<frmMain>(o);
        if (answers)
            answers->install(*made);
        made->show();
        return made;
    }

    std::string path(const char* name) const
    {
        return folder.filePath(QLatin1String(name)).toStdString();
    }

    // A recording file of `records` ("12.5,LINE"), each ended by CR LF.
    bool writeRecording(const char* name, const std::vector<std::string>& records) const
    {
        QFile file(folder.filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        for (const std::string& record : records)
            file.write((record + "\r\n").c_str());
        return true;
    }

    // Presses OK on the window's visible message box; false when none shows.
    static bool closeMessage(frmMain& window)
    {
        for (QMessageBox* box : window.findChildren<QMessageBox*>(QStringLiteral("message"))) {
            if (box->isVisible()) {
                box->button(QMessageBox::Ok)->click();
                return true;
            }
        }
        return false;
    }

    static std::vector<std::string> checkedModes(const frmMain& window)
    {
        std::vector<std::string> checked;
        for (const char* item : {"frmModeLive", "frmModePlayback", "frmModeRecording"})
            if (window.menuItem(QLatin1String(item))->isChecked())
                checked.push_back(item);
        return checked;
    }

    // Every line that enters the pipeline from now on, received or played back, recorded in
    // `lines`; the window's own capture still runs.
    static void spyOnLines(frmMain& window, std::vector<std::string>& lines)
    {
        const auto spy = [&lines](std::string_view line) { lines.emplace_back(line); };
        window.addLineTap(spy);
        window.recording().playbackTap = spy;
    }
};
