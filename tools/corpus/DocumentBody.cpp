/*
 * Converts a list of BodyBlock values into the editor's stored form by appending each block to an
 * RVDocument in order, then saving its body bytes and plain text. Tables are built from the
 * block's "|" layout and pictures drawn from a number hashed from the block text.
 */
#include "tools/corpus/DocumentBody.h"

#include "platform/richview/RVDocument.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {

RVTable makeTable(const QString &layout)
{
    const QStringList rows = layout.split('\n');
    // The column count is the widest row: for rows of 3, 2 and 3 cells the table is 3 wide, and
    // the short row's third cell is left as RVTable made it.
    int cols = 0;
    for (const QString &r : rows)
        cols = std::max(cols, int(r.split('|').size()));
    RVTable table(int(rows.size()), cols);
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = rows[r].split('|');
        for (int c = 0; c < cells.size(); ++c) {
            RVItem item;
            item.text = cells[c].trimmed();
            item.textStyle = r == 0 ? RVStyle::tsCourier : RVStyle::tsNormal;
            item.paraNo = RVStyle::psCentered;
            RVTableCell &cell = table.cell(r, c);
            cell.items = {item};
            if (r == 0)
                cell.color = QColor(240, 240, 240);
        }
    }
    return table;
}

// Shapes only: text would need fonts, which a console tool does not have.
QImage makePicture(int seed)
{
    QImage img(160, 90, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 160, 90);
    g.setColorAt(0, QColor(40, 90, 160));
    g.setColorAt(1, QColor(150, 200, 240));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    p.setBrush(QColor(250, 200, 60));
    // The sun is shifted from x = 40 by seed % 80, so different texts place it differently; the
    // hill never moves.
    p.drawEllipse(QPoint(40 + seed % 80, 45), 18, 18);
    p.setBrush(QColor(60, 140, 70));
    const QPoint hill[3] = {{70, 90}, {120, 35}, {160, 90}};
    p.drawPolygon(hill, 3);
    return img;
}

} // namespace

StoredBody makeBody(const QList<BodyBlock> &blocks)
{
    RVDocument doc;
    QString pendingCheckpoint;
    for (const BodyBlock &b : blocks) {
        int item = -1;
        switch (b.kind) {
        case BodyBlock::Heading: item = doc.addText(b.text, RVStyle::tsSubheading, RVStyle::psCentered); break;
        case BodyBlock::Paragraph: item = doc.addText(b.text, RVStyle::tsNormal, RVStyle::psLeft); break;
        case BodyBlock::Link: item = doc.addText(b.text, RVStyle::tsJumpArial, RVStyle::psLeftIndent, b.tag); break;
        // A checkpoint adds no item; its name waits and is attached to the next block's item. Two
        // checkpoints in a row keep only the second, and one at the end of the list is dropped.
        case BodyBlock::Checkpoint: pendingCheckpoint = b.tag; continue;
        case BodyBlock::Rule: item = doc.addBreak(); break;
        case BodyBlock::Table: item = doc.addTable(makeTable(b.text), RVStyle::psCentered); break;
        case BodyBlock::Picture: item = doc.addPicture(makePicture(int(qHash(b.text))), RVStyle::psCentered); break;
        }
        if (!pendingCheckpoint.isEmpty()) {
            doc.setCheckpoint(item, {pendingCheckpoint, {}, false});
            pendingCheckpoint.clear();
        }
    }
    StoredBody out;
    out.body = doc.saveBody();
    out.plainText = doc.plainText();
    return out;
}
