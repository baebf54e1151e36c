/*
 * Builds a Qt dialog on the heap, shows it with open() and returns at once, so the caller's code
 * runs on before the user has answered. The answer comes later through a Qt signal that calls the
 * given callback, and each dialog deletes itself when it closes.
 */
#include "app/main/Prompts.h"

#include <QFileDialog>
#include <QMessageBox>

void showFileDialog(QWidget* parent, const FileDialogRequest& request, FileDialogMode mode,
                    std::function<void(const std::string& fileName)> chosen)
{
    auto* dialog = new QFileDialog(parent, QString::fromStdString(request.title),
                                   QString::fromStdString(request.startName),
                                   QString::fromStdString(request.nameFilter));
    dialog->setObjectName(QStringLiteral("CommonDialog1"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(mode == FileDialogMode::Save ? QFileDialog::AcceptSave
                                                       : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet; opening insists on an existing file.
    dialog->setFileMode(mode == FileDialogMode::Save ? QFileDialog::AnyFile
                                                     : QFileDialog::ExistingFile);
    dialog->setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
    // fileSelected is emitted only when the dialog is accepted, which is why a cancel never
    // reaches the callback.
    QObject::connect(
        dialog, &QFileDialog::fileSelected, dialog,
        [chosen = std::move(chosen)](const QString& file) { chosen(file.toStdString()); });
    dialog->open();
}

void showMessageBox(QWidget* parent, const QString& title, const QString& text, bool warning,
                    std::function<void()> closed)
{
    auto* box = new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Information, title,
                                text, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("message"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // finished covers OK, Escape and the window's close button alike. An empty function is not
    // connected, since calling it would throw.
    if (closed)
        QObject::connect(box, &QMessageBox::finished, box, std::move(closed));
    box->open();
}
