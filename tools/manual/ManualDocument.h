#pragma once

#include <QString>
#include <QTextDocument>

#include <memory>

// The user manual of one language: Markdown with screenshots beside it,
// laid out once for the help viewer's HTML and for the printed PDF.
class ManualDocument {
public:
    // markdownFile: the source; its images are found relative to its folder.
    explicit ManualDocument(const QString &markdownFile);

    bool isValid() const { return m_valid; }
    // Screenshots the source shows that do not exist.
    QStringList missingImages() const { return m_missing; }
    QString error() const { return m_error; }

    // Writes index.html into folder and copies the screenshots it shows
    // beside it, under the same relative names.
    bool writeHtml(const QString &folder);
    // Writes an A4 PDF with the contents after the title and page numbers.
    bool writePdf(const QString &file);

private:
    void fitImages(double maxWidth);

    std::unique_ptr<QTextDocument> m_doc;
    QString m_folder;
    QStringList m_images;
    QStringList m_missing;
    bool m_valid = false;
    QString m_error;
};
