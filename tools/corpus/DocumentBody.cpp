#include "tools/corpus/DocumentBody.h"

// Plain paragraphs until the editor layer's body format is available here.
StoredBody makeBody(const QList<BodyBlock> &blocks)
{
    StoredBody out;
    QStringList lines;
    for (const BodyBlock &b : blocks) {
        switch (b.kind) {
        case BodyBlock::Rule: lines.append(QString(80, '-')); break;
        case BodyBlock::Checkpoint: break;
        default: lines.append(b.text); break;
        }
    }
    out.plainText = lines.join("\r\n");
    out.body = out.plainText.toUtf8();
    return out;
}
