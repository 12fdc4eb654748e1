#pragma once

#include <QList>
#include <QString>

#include <stop_token>

class RVDocument;
struct RVCuts;

// Documents as files: open and save in the editor's formats, export.
namespace RVFileIO {

enum class Format { Rtf, Rvf, Html, Text, Pdf };

// The format for a file name by its extension; fallback when it has none we know.
Format formatOf(const QString &fileName, Format fallback = Format::Rtf);

// Reads an RTF, RVF (our body), HTML or text file into doc. The format is taken
// from the content (RTF and our body are recognised by their start), then from
// the extension (.htm, .html), anything else is text. False, with a reason
// naming the file, on any failure; doc is then untouched. What went beyond the
// editor's limits is cut down as it is read; *cuts says what. A stop asked for
// through stop (Esc while a file is read) ends the reading soon: false, with
// *error saying it was stopped, doc untouched.
bool load(const QString &fileName, RVDocument &doc, QString *error = nullptr, RVCuts *cuts = nullptr,
          std::stop_token stop = {});

// Writes doc in the format (the file is replaced only when fully written). HTML
// writes its pictures beside it; PDF needs the bullet pictures of the view.
bool save(const RVDocument &doc, const QString &fileName, Format format, QString *error = nullptr,
          const QString &title = QString());

} // namespace RVFileIO
