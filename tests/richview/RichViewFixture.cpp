/*
 * Builds the shared inputs of the RichView tests. A small JPEG is drawn in memory, and two
 * documents are assembled item by item. fixtureDocument holds landscape page setup, styled
 * paragraphs, checkpoints, jump links with tag strings, a bullet, a picture, a break, a 2×2 table
 * and a hyperlink style. richFixtureDocument sets every text and paragraph attribute and adds list
 * numbering, a page break, a footnote and an endnote, merged and rotated table cells, a
 * background, a header and a footer. fixtureNote builds a one-paragraph note. readFile and
 * writeFile are small file helpers.
 */
#include "tests/richview/RichViewFixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>

// The image is drawn in code, so no file on disk is needed. Its 24×16 size matches the width and
// height the fixtures give the picture.
QByteArray fixtureJpeg()
{
    QImage img(24, 16, QImage::Format_RGB32);
    img.fill(QColor(200, 60, 40));
    // The temporary QPainter is destroyed at the semicolon, which ends its painting before the
    // image is saved.
    QPainter(&img).fillRect(4, 4, 8, 8, Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPEG", 85);
    return bytes;
}

RVDocument fixtureDocument()
{
    RVDocument doc;
    doc.pageSetup().setLandscape(true);
    doc.pageSetup().leftMargin = doc.pageSetup().rightMargin = 567;
    doc.addText("Title", RVStyle::tsSubheading, RVStyle::psCentered);
    // The index counts the items added so far. 0 is "Title", and 5 further down is the picture
    // (Title, paragraph, link, bullet, Folder, picture).
    doc.setCheckpoint(0, {"Top", "t0", false});
    doc.addText("Plain paragraph with words.", RVStyle::tsNormal, RVStyle::psLeft);
    doc.addText("link", RVStyle::tsJumpArial, -1, "1:17\\Intro");
    doc.addBullet(28, RVStyle::psLeftIndent);
    doc.addText("Folder", RVStyle::tsJumpArial, -1, "0:5\\Folder");
    RVPicture pic;
    pic.format = "jpeg";
    pic.data = fixtureJpeg();
    pic.width = 24;
    pic.height = 16;
    doc.addPicture(pic, RVStyle::psLeft);
    doc.setCheckpoint(5, {"Pic", "", true});
    doc.addBreak(2);

    RVDocument cell00;
    RVTable table(2, 2);
    RVItem a;
    a.text = "Cell alpha";
    a.paraNo = RVStyle::psCentered;
    RVItem link;
    link.text = "go";
    link.textStyle = RVStyle::tsJumpArial;
    // With newPara false the link continues the paragraph of "Cell alpha", and both items carry
    // the same centred style.
    link.newPara = false;
    link.paraNo = RVStyle::psCentered;
    link.tag = "9:3\\show";
    // Only cells (0,0) and (1,1) get content. The other two cells stay empty.
    table.cell(0, 0).items = {a, link};
    table.cell(0, 0).color = QColor(240, 240, 240);
    table.cell(0, 0).bestWidth = 80;
    RVItem b;
    b.text = "beta cell";
    b.checkpoint = RVCheckpoint{"InCell", "", false};
    table.cell(1, 1).items = {b};
    doc.addTable(table);

    doc.addText("", RVStyle::tsNormal, RVStyle::psLeft);
    // The returned index is a hyperlink style based on Courier, created only if no such style
    // exists yet.
    const int linkStyle = doc.style().findOrAddHyperlinkStyle(RVStyle::tsCourier);
    doc.addText("Last words here", linkStyle, RVStyle::psLeft, "http://www.example.cz");
    return doc;
}

RVDocument richFixtureDocument()
{
    RVDocument doc;
    RVTextStyle t;
    t.name = "Styled";
    t.fontFamily = "Times New Roman";
    t.sizePt = 13;
    t.bold = t.italic = t.underline = t.strikeOut = true;
    t.color = Qt::red;
    t.backColor = Qt::yellow;
    t.vAlign = RVTextStyle::Superscript;
    t.charSpacing = 20;
    t.vShift = 30;
    t.hidden = true;
    const int styled = doc.style().findOrAddTextStyle(t);

    RVParaStyle p;
    p.name = "Boxed";
    p.alignment = Qt::AlignRight;
    p.leftIndent = 300;
    p.rightIndent = 200;
    p.firstIndent = -100;
    p.spaceBefore = 120;
    p.spaceAfter = 60;
    p.lineSpacing = 150;
    p.keepTogether = true;
    p.backColor = QColor(230, 230, 250);
    p.border = {2, Qt::darkGreen, 40};
    // One tab stop of each of the four kinds, at increasing positions.
    p.tabs = {{1000, RVTabStop::Left}, {2000, RVTabStop::Center}, {3000, RVTabStop::Right}, {4000, RVTabStop::Decimal}};
    const int boxed = doc.style().findOrAddParaStyle(p);

    RVParaStyle listPara;
    listPara.name = "Numbered";
    // The list style is stored in the paragraph style by its index, so every paragraph using
    // "Numbered" is numbered.
    listPara.listNo = doc.style().findOrAddListStyle({RVListStyle::Decimal, 360, 1});
    const int numbered = doc.style().findOrAddParaStyle(listPara);

    doc.addText("Styled ", styled, boxed);
    doc.addText("numbered", 0, numbered);
    // items().last() is the "numbered" text added just above, so the page break falls before it.
    doc.items().last().pageBreakBefore = true;
    RVPicture pic;
    pic.format = "jpeg";
    pic.data = fixtureJpeg();
    pic.width = 24;
    pic.height = 16;
    doc.addPicture(pic, -1);
    doc.items().last().vAlign = RVVAlign::Middle;
    doc.addText("after", 0, numbered);
    RVNote foot;
    foot.items.append(RVItem{});
    foot.items.last().text = "Note text";
    doc.addNote(foot, 0);
    // The copy keeps foot's single item, and only its text and the endnote flag are changed.
    RVNote end = foot;
    end.endnote = true;
    end.items.last().text = "End text";
    doc.addNote(end, 0);

    RVTable table(3, 3);
    table.borderColor = Qt::blue;
    // (0,0) spans two rows and two columns. The three cells it covers get spans of 0, and column 2
    // and row 2 keep their normal cells.
    table.cell(0, 0).rowSpan = table.cell(0, 0).colSpan = 2;
    for (auto [r, c] : {std::pair{0, 1}, {1, 0}, {1, 1}})
        table.cell(r, c).rowSpan = table.cell(r, c).colSpan = 0;
    table.cell(0, 0).items.append(RVItem{});
    table.cell(0, 0).items.last().text = "Merged";
    RVTableCell &rotated = table.cell(0, 2);
    rotated.rotation = 90;
    rotated.vAlign = Qt::AlignVCenter;
    // The flags are combined with a bitwise OR, so this cell has left and top borders only.
    rotated.borders = rvcsLeft | rvcsTop;
    rotated.items.append(RVItem{});
    rotated.items.last().text = "Up";
    doc.addTable(table);

    doc.setBackground(QColor(220, 235, 255));
    doc.header().append(RVItem{});
    doc.header().last().text = "Head";
    doc.footer().append(RVItem{});
    doc.footer().last().text = "Foot";
    return doc;
}

RVNote fixtureNote(const QString &text, bool endnote)
{
    RVNote note;
    note.endnote = endnote;
    note.items.append(RVItem{});
    note.items.last().text = text;
    return note;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An empty array comes back both for an empty file and for one that could not be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only if the file opened and every byte was written. Opening with WriteOnly truncates
    // any existing file.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
