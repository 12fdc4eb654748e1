/*
 * Loads a Markdown manual into a QTextDocument, shrinks its screenshots to at most 600 pixels
 * wide, and writes it out as an HTML folder with copies of the images and as an A4 PDF. The
 * constructor does all the loading and fitting, and fitImages records which images were found and
 * which are missing. writeHtml and writePdf only read the finished document afterwards. Error text
 * is kept in m_error, and the constructor sets validity from it.
 */
#include "tools/manual/ManualDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QUrl>

namespace {
// Screenshots are shown at most this wide (pixels at 96 dpi: about 16 cm).
constexpr double kMaxImageWidth = 600;
} // namespace

ManualDocument::ManualDocument(const QString &markdownFile) : m_doc(std::make_unique<QTextDocument>())
{
    QFile f(markdownFile);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read %1").arg(markdownFile);
        return;
    }
    m_folder = QFileInfo(markdownFile).absolutePath() + QLatin1Char('/');
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    m_doc->setDefaultFont(font);
    // Relative image names in the Markdown resolve against this URL when the document loads its
    // resources, so images are found next to the source file.
    m_doc->setMetaInformation(QTextDocument::DocumentUrl, QUrl::fromLocalFile(m_folder).toString());
    m_doc->setMarkdown(QString::fromUtf8(f.readAll()), QTextDocument::MarkdownDialectGitHub);
    // Must follow setMarkdown, because it walks the image fragments that the Markdown created.
    fitImages(kMaxImageWidth);
    m_valid = m_error.isEmpty();
}

void ManualDocument::fitImages(double maxWidth)
{
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = frag.charFormat().toImageFormat();
            const QString name = image.name();
            const QImage picture(m_folder + name);
            if (picture.isNull()) {
                // The pictures are made after a first build (make-screenshots.sh).
                m_missing.append(name);
                continue;
            }
            // Names are kept once each, so writeHtml copies each picture a single time even when
            // it appears twice.
            if (!m_images.contains(name))
                m_images.append(name);
            // A 1200×800 screenshot becomes 600 wide and 800*600/1200 = 400 high, while a
            // 300-pixel-wide one keeps its own size.
            const double width = qMin<double>(maxWidth, picture.width());
            image.setWidth(width);
            image.setHeight(picture.height() * width / picture.width());
            // A cursor spanning exactly this fragment replaces its format with the sized image
            // format.
            QTextCursor c(m_doc.get());
            c.setPosition(frag.position());
            c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(image);
        }
    }
}

bool ManualDocument::writeHtml(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &name : std::as_const(m_images)) {
        const QString target = folder + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy does not overwrite an existing file, so an old copy is removed first.
        QFile::remove(target);
        if (!QFile::copy(m_folder + name, target)) {
            m_error = QStringLiteral("cannot copy %1").arg(name);
            return false;
        }
    }
    QFile out(folder + QStringLiteral("/index.html"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Succeeds only when some bytes were actually written.
    return out.write(m_doc->toHtml().toUtf8()) > 0;
}

bool ManualDocument::writePdf(const QString &file)
{
    // An earlier manual left in place must not count as this one written.
    if (QFileInfo::exists(file) && !QFile::remove(file))
        return false;
    QPdfWriter writer(file);
    writer.setCreator(QStringLiteral("VEL-MAR EDITOR"));
    writer.setTitle(m_doc->begin().text());
    writer.setPageSize(QPageSize(QPageSize::A4));
    // QTextDocument::print keeps a 2 cm margin of its own and numbers the pages.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    m_doc->print(&writer);
    // With any old file removed above, a nonzero size here can only come from this print.
    return QFileInfo(file).size() > 0;
}
