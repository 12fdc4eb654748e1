#include "tests/richview/RichViewFixture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

QByteArray fixtureJpeg()
{
    QImage img(24, 16, QImage::Format_RGB32);
    img.fill(QColor(200, 60, 40));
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
    link.newPara = false;
    link.paraNo = RVStyle::psCentered;
    link.tag = "9:3\\show";
    table.cell(0, 0).items = {a, link};
    table.cell(0, 0).color = QColor(240, 240, 240);
    table.cell(0, 0).bestWidth = 80;
    RVItem b;
    b.text = "beta cell";
    b.checkpoint = RVCheckpoint{"InCell", "", false};
    table.cell(1, 1).items = {b};
    doc.addTable(table);

    doc.addText("", RVStyle::tsNormal, RVStyle::psLeft);
    const int linkStyle = doc.style().findOrAddHyperlinkStyle(RVStyle::tsCourier);
    doc.addText("Last words here", linkStyle, RVStyle::psLeft, "http://www.example.cz");
    return doc;
}
