/*
 * Reads documents from files and writes them out in the editor's formats. load reads the whole
 * file (at most 512 MiB), picks the reader by content first and by extension second (the stored
 * body, RTF, HTML, else plain text), and parses into a fresh document that gets doc's style and
 * page setup. Every failure or stop returns before doc is assigned, so doc changes only when the
 * read fully succeeds. Cut counts gather in a local RVCuts and are copied out only on success.
 * save dispatches on the format, and the RTF, body and text writers go through QSaveFile.
 */
#include "platform/richview/RVFileIO.h"

#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVDocument.h"
#include "platform/richview/RVHtmlExport.h"
#include "platform/richview/RVHtmlReader.h"
#include "platform/richview/RVLimits.h"
#include "platform/richview/RVPagedText.h"
#include "platform/richview/RVPrinter.h"
#include "platform/richview/RVRtfReader.h"
#include "platform/richview/RVRtfWriter.h"
#include "platform/richview/RVStyleLimits.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace RVFileIO {
namespace {
// Compared with the file's size before anything is read, because readAll keeps the whole file in
// memory.
constexpr qint64 kMaxFileSize = 512LL * 1024 * 1024;

// Builds "name: reason" from the file name without its directory and always returns false, so
// callers can write return fail(...) or ok || fail(...).
bool fail(QString *error, const QString &fileName, const QString &reason)
{
    if (error)
        *error = QFileInfo(fileName).fileName() + QStringLiteral(": ") + reason;
    return false;
}

bool writeAll(const QString &fileName, const QByteArray &bytes, QString *error)
{
    QSaveFile f(fileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit; a short write
    // also counts as a failure.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return fail(error, fileName, f.errorString());
    return true;
}

QString decodeText(const QByteArray &bytes)
{
    // UTF-8 first; on any decoding error the whole byte array is decoded again as windows-1250, or
    // as Latin-1 when that codec is not available.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1250("windows-1250");
    return cp1250.isValid() ? cp1250(bytes) : QString::fromLatin1(bytes);
}

// HTML by its name, or by its first tag when the name says nothing.
bool isHtml(const QString &fileName, const QByteArray &bytes)
{
    if (formatOf(fileName, Format::Text) == Format::Html)
        return true;
    // Only the first 512 bytes are looked at; a UTF-8 byte-order mark is dropped and the rest
    // trimmed and lowercased, so "  <!DOCTYPE HTML" also matches.
    QByteArray head = bytes.left(512);
    if (head.startsWith("\xef\xbb\xbf"))
        head.remove(0, 3);
    head = head.trimmed().toLower();
    return head.startsWith("<!doctype html") || head.startsWith("<html");
}

// By the byte-order mark or the charset the page declares, else as text.
QString decodeHtml(const QByteArray &bytes)
{
    // decoderForHtml goes by a byte-order mark or a declared charset; with neither, or with errors
    // while decoding, the text falls back to decodeText.
    QStringDecoder declared = QStringDecoder::decoderForHtml(bytes);
    if (declared.isValid()) {
        const QString text = declared(bytes);
        if (!declared.hasError())
            return text;
    }
    return decodeText(bytes);
}
} // namespace

Format formatOf(const QString &fileName, Format fallback)
{
    // The suffix is lowercased, so "Report.HTM" gives Html; a file without a known suffix gets
    // fallback.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("rtf"))
        return Format::Rtf;
    if (ext == QLatin1String("rvf"))
        return Format::Rvf;
    if (ext == QLatin1String("htm") || ext == QLatin1String("html"))
        return Format::Html;
    if (ext == QLatin1String("txt"))
        return Format::Text;
    if (ext == QLatin1String("pdf"))
        return Format::Pdf;
    return fallback;
}

bool load(const QString &fileName, RVDocument &doc, QString *error, RVCuts *cuts, std::stop_token stop)
{
    const auto stopped = [&] {
        return fail(error, fileName, QCoreApplication::translate("RVFileIO", "Reading was stopped."));
    };
    RVCuts made;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, fileName, f.errorString());
    if (f.size() > kMaxFileSize)
        return fail(error, fileName, QCoreApplication::translate("RVFileIO", "The file is too large."));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return fail(error, fileName, f.errorString());
    if (stop.stop_requested())
        return stopped();
    // Parsing into a separate document keeps doc untouched until the very end.
    RVDocument loaded(doc.style());
    loaded.pageSetup() = doc.pageSetup();
    // The stored body is recognised first, by its content. Oversized still loads and counts as one
    // clamped value; any other status other than Loaded fails.
    if (RVBodyFormat::isBody(bytes)) {
        RVBodyFormat::LoadStatus status = RVBodyFormat::LoadStatus::Loaded;
        loaded.loadBody(bytes, &status);
        if (status == RVBodyFormat::LoadStatus::Oversized)
            ++made.valuesClamped;
        else if (status != RVBodyFormat::LoadStatus::Loaded)
            return fail(error, fileName, QCoreApplication::translate("RVFileIO", "The document is damaged or incomplete."));
        if (stop.stop_requested())
            return stopped();
        made += limitStoredBody(loaded.items(), loaded.style());
    } else if (bytes.startsWith("{\\rtf") || formatOf(fileName, Format::Text) == Format::Rtf) {
        QString reason;
        // When a stop was asked for, a failing reader is reported as stopped rather than with its
        // own reason.
        if (!RVRtfReader::read(bytes, loaded, &reason, &made, stop))
            return stop.stop_requested() ? stopped() : fail(error, fileName, reason);
    } else if (isHtml(fileName, bytes)) {
        // Any failure of the HTML reader that is not a stop is reported as a file that is too
        // large.
        if (!RVHtmlReader::read(decodeHtml(bytes), loaded, &made, stop))
            return stop.stop_requested() ? stopped()
                                         : fail(error, fileName, QCoreApplication::translate("RVFileIO", "The file is too large."));
    } else {
        loaded.clear();
        const QString text = decodeText(bytes);
        // CRLF becomes LF before the split. The empty piece after a final newline is skipped, so
        // "a\nb\n" gives two paragraphs and an empty file gives none.
        const QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            // The stop is checked once every 4096 lines (i & 0xfff is 0), which keeps the check
            // cheap on large files.
            if ((i & 0xfff) == 0 && stop.stop_requested())
                return stopped();
            if (i + 1 < lines.size() || !lines[i].isEmpty())
                loaded.addText(lines[i], 0, 0);
        }
        made.paragraphsSplit += RVLimits::splitLongParagraphs(loaded.items());
    }
    // A stop asked for after parsing still leaves doc as it was.
    if (stop.stop_requested())
        return stopped();
    if (cuts)
        *cuts = made;
    doc = std::move(loaded);
    return true;
}

bool save(const RVDocument &doc, const QString &fileName, Format format, QString *error, const QString &title)
{
    switch (format) {
    case Format::Rtf: return writeAll(fileName, RVRtfWriter::write(doc), error);
    case Format::Rvf: return writeAll(fileName, doc.saveBody(), error);
    case Format::Text: return writeAll(fileName, doc.plainText().toUtf8(), error);
    case Format::Html: {
        RVHtmlExport::Options options;
        options.title = title;
        QString reason;
        // The HTML and PDF writers report through reason; || turns their false into the failure
        // message.
        return RVHtmlExport::exportFile(doc, fileName, options, &reason) || fail(error, fileName, reason);
    }
    case Format::Pdf: {
        QString reason;
        return RVPrinter::exportPdf(RVPagedText(doc), fileName, title, &reason) || fail(error, fileName, reason);
    }
    }
    // Reached only with a value outside the enum.
    return false;
}

} // namespace RVFileIO
