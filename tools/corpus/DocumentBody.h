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
    enum Kind { Heading, Paragraph, Link, Checkpoint, Rule } kind = Paragraph;
    QString text;
    QString tag; // link target tag or checkpoint name
};

// Builds the stored form of a generated document.
StoredBody makeBody(const QList<BodyBlock> &blocks);
