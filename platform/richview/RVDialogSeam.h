#pragma once

#include <QString>

#include <functional>

class QDialog;
class QPrinter;
class QWidget;

// The editor layer's modal dialogs go through here, so that tests can answer
// them instead of a person.
namespace RVDialogSeam {

// Runs the dialog modally; returns its result (QDialog::Accepted or Rejected).
int exec(QDialog &dialog);
using DialogRunner = std::function<int(QDialog &)>;
void setDialogRunner(DialogRunner runner);

enum class FileMode { Open, Save };
struct FileRequest {
    FileMode mode = FileMode::Open;
    QString caption;
    QString fileName;     // proposed (save) or starting folder (open)
    QString filters;      // ";;"-separated
    QString selectedFilter;
};
// The chosen file name, empty when cancelled; *selectedFilter gets the filter used.
QString chooseFile(const FileRequest &request, QString *selectedFilter, QWidget *parent = nullptr);
using FileChooser = std::function<QString(const FileRequest &, QString *selectedFilter)>;
void setFileChooser(FileChooser chooser);

} // namespace RVDialogSeam
