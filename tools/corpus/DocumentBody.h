#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A document body as stored: the editor's body bytes and the plain-text copy.
struct StoredBody {
    QByteArray body;
    QString plainText;
};

// One block of a generated document.
struct BodyBlock {
    enum Kind { Heading, Paragraph, Link, Checkpoint, Rule, Table, Picture } kind = Paragraph;
    // Heading, paragraph and link: the text. Table: rows on lines, cells split
    // by "|", the first row a header. Picture: seeds the drawing.
    QString text;
    QString tag; // link target tag or checkpoint name
};

// Builds the stored form of a generated document. A checkpoint marks the block
// that follows it.
StoredBody makeBody(const QList<BodyBlock> &blocks);
