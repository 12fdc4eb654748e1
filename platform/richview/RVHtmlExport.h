#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class RVDocument;

// HTML export: text with its style, paragraphs, tables (merged cells as
// rowspan/colspan), rules, pictures written as files beside the page with their
// sizes, checkpoints as named anchors and hyperlink tags as link targets.
namespace RVHtmlExport {

struct Options {
    QString imagePrefix = QStringLiteral("img"); // picture files: prefix + number + extension
    bool overrideImages = true;                  // an existing picture file is replaced
    bool imageSizes = true;                      // width and height on every picture
    bool checkpointNames = true;                 // anchors named after the checkpoints
    QString title;
};

// Writes the page to fileName and the pictures into its folder. False, with a
// reason, when a file cannot be written; a picture file that exists and may not
// be replaced gets the next free number.
bool exportFile(const RVDocument &doc, const QString &fileName, const Options &options, QString *error = nullptr);
// The page alone; pictures named as exportFile names them, their bytes handed to save.
QString toHtml(const RVDocument &doc, const Options &options,
               const std::function<QString(const QByteArray &data, const QByteArray &format)> &savePicture);

} // namespace RVHtmlExport
