/*
 * Sends modal dialogs and file choosing through replaceable function objects kept in
 * function-local statics: once a runner or chooser is set, it answers instead of Qt's dialog, and
 * an empty one falls back to QDialog::exec or QFileDialog.
 */
#include "platform/richview/RVDialogSeam.h"

#include <QDialog>
#include <QFileDialog>

namespace RVDialogSeam {
namespace {
DialogRunner &runner()
{
    static DialogRunner r;
    return r;
}
FileChooser &chooser()
{
    static FileChooser c;
    return c;
}
} // namespace

int exec(QDialog &dialog) { return runner() ? runner()(dialog) : dialog.exec(); }

void setDialogRunner(DialogRunner r) { runner() = std::move(r); }

QString chooseFile(const FileRequest &request, QString *selectedFilter, QWidget *parent)
{
    if (chooser())
        return chooser()(request, selectedFilter);
    // The chooser is never given parent; the Qt dialog starts on the request's filter and hands
    // back the one picked.
    QString filter = request.selectedFilter;
    const QString name = request.mode == FileMode::Open
        ? QFileDialog::getOpenFileName(parent, request.caption, request.fileName, request.filters, &filter)
        : QFileDialog::getSaveFileName(parent, request.caption, request.fileName, request.filters, &filter);
    if (selectedFilter)
        *selectedFilter = filter;
    return name;
}

void setFileChooser(FileChooser c) { chooser() = std::move(c); }

} // namespace RVDialogSeam
