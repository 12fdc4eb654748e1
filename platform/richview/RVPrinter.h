#pragma once

#include <QString>

#include <functional>

class QIODevice;
class QPrinter;
class RVPagedText;

// Paper and PDF output of the print layout, page for page.
namespace RVPrinter {

// Called before each page with the pages painted so far and in all; false
// stops the output (it then fails, and a file is left as it was).
using PageCallback = std::function<bool(int done, int total)>;

// Prints the printer's page range (all pages when it has none) in its number of
// copies; the document name becomes the print job's title. False, with a
// reason, when the printer cannot be painted on.
bool print(const RVPagedText &text, QPrinter &printer, const QString &title, QString *error = nullptr,
           const PageCallback &onPage = {});

// Writes a PDF of every page to the device (vector text, pages of the page setup).
bool writePdf(const RVPagedText &text, QIODevice &device, const QString &title, QString *error = nullptr,
              const PageCallback &onPage = {});
// The same into a file, replacing it only when the whole PDF was written.
bool exportPdf(const RVPagedText &text, const QString &fileName, const QString &title, QString *error = nullptr,
               const PageCallback &onPage = {});

} // namespace RVPrinter
