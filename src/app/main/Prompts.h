#pragma once
// The file dialog and message box of the main window, shown without holding up the event
// loop: each reports the user's answer through a callback.

#include "recording/RecordingControl.h"

#include <QString>

#include <functional>
#include <string>

class QWidget;

enum class FileDialogMode { Open, Save };

// Calls `chosen` with the name the user chose; a cancel calls nothing.
void showFileDialog(QWidget* parent, const FileDialogRequest& request, FileDialogMode mode,
                    std::function<void(const std::string& fileName)> chosen);

// A message box with one OK button; `closed`, when given, runs once the user closed it.
// The text is shown as it is, never as markup: it may name devices, files or stations.
void showMessageBox(QWidget* parent, const QString& title, const QString& text, bool warning,
                    std::function<void()> closed = {});
