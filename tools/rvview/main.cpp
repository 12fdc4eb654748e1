// Shows a stored document body in the paged view:
//   rvview BODYFILE [--edit] [--zoom PERCENT] [--shot PNG]
// Without a file it shows a built-in sample with a link, a table and a picture.
// --shot writes a picture of the window and quits.
#include "platform/richview/SRichViewEdit.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStatusBar>
#include <QMainWindow>
#include <QTimer>

#include "platform/richview/RVLanguage.h"

namespace {

// Builds the built-in sample through RVDocument and returns it in the stored body form, so the
// viewer loads it the same way it loads a file.
QByteArray sampleBody()
{
    RVDocument doc;
    doc.addText("Zákon o archivnictví", RVStyle::tsSubheading, RVStyle::psCentered);
    // The checkpoint is attached to item 0, the centred heading.
    doc.setCheckpoint(0, {"Začátek", {}, false});
    doc.addText("", RVStyle::tsNormal, RVStyle::psLeft);
    doc.addText("Tento dokument ukazuje stránky editoru: odstavce, ", RVStyle::tsNormal, RVStyle::psLeft);
    doc.addText("odkaz na jiný dokument", RVStyle::tsJumpArial, -1, "1:17\\Odstavec 1");
    doc.addText(", tabulku a obrázek.", RVStyle::tsNormal, -1);
    doc.addText("     ", RVStyle::tsNormal, RVStyle::psLeft);
    doc.addBullet(28, RVStyle::psLeft);
    doc.addText("Složka s dokumenty", RVStyle::tsJumpArial, -1, "0:5\\Složka");
    doc.addText("Výpis lhůt", RVStyle::tsCourier, RVStyle::psLeftIndent);
    RVTable table(3, 3);
    const QStringList cells = {"Lhůta", "Úkon", "Odpovídá", "15 dní", "Podání žádosti", "Žadatel",
                               "30 dní", "Rozhodnutí", "Úřad"};
    // The nine strings fill table.cells in list order. The first three get Courier and a grey
    // background; the rest use the normal style.
    for (int i = 0; i < cells.size(); ++i) {
        RVItem it;
        it.text = cells[i];
        it.paraNo = RVStyle::psCentered;
        it.textStyle = i < 3 ? RVStyle::tsCourier : RVStyle::tsNormal;
        table.cells[i].items = {it};
        if (i < 3)
            table.cells[i].color = QColor(230, 230, 230);
    }
    doc.addTable(table, RVStyle::psCentered);
    QImage img(160, 90, QImage::Format_RGB32);
    img.fill(QColor(70, 120, 180));
    QPainter p(&img);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, "Příloha 1");
    p.end();
    doc.addPicture(img, RVStyle::psCentered);
    doc.addBreak();
    // Sixty long paragraphs, each repeating one sentence four times, make the document run over
    // several pages.
    for (int i = 0; i < 60; ++i)
        doc.addText(QStringLiteral("Odstavec %1. ").arg(i + 1)
                        + QString("Povinnosti správce dokumentů stanoví tento předpis v rozsahu nutném pro evidenci. ").repeated(4),
                    RVStyle::tsNormal, RVStyle::psLeft);
    doc.addBreak(2);
    return doc.saveBody();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // mid(1) drops the program name. Any argument that is not a recognised option is read as the
    // body file, so a later readable file replaces an earlier one and an unreadable file is
    // ignored. --zoom or --shot given as the last argument has no value after it and is tried as a
    // file name.
    const QStringList args = app.arguments().mid(1);
    QByteArray body;
    bool edit = false;
    double zoom = 100;
    QString shot;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--edit") {
            edit = true;
        } else if (args[i] == "--zoom" && i + 1 < args.size()) {
            // A value that is not a number gives 0.
            zoom = args[++i].toDouble();
        } else if (args[i] == "--shot" && i + 1 < args.size()) {
            shot = args[++i];
        } else {
            QFile f(args[i]);
            if (f.open(QIODevice::ReadOnly))
                body = f.readAll();
        }
    }
    // The sample is also used when the given file is empty.
    if (body.isEmpty())
        body = sampleBody();

    QMainWindow window;
    auto *view = new SRichViewEdit;
    window.setCentralWidget(view);
    // The language is set before the status line formats its texts.
    RVLanguage::setCurrent("Czech");
    // Shows the scrolled-to page, then the current page and the page count. It runs on both view
    // signals and once after the window is shown.
    auto status = [&] {
        window.statusBar()->showMessage(
            RVLanguage::format(RVLanguage::Text::ViewPage, {view->scrolledPage()}) + "    "
            + RVLanguage::format(RVLanguage::Text::PageOfPages, {view->currentPage(), view->pageCount()}));
    };
    QObject::connect(view, &SRichViewEdit::pageCountChanged, &window, status);
    QObject::connect(view, &SRichViewEdit::pageScrolled, &window, status);
    QObject::connect(view, &SRichViewEdit::jump, &window, [&](const RVItemRef &ref) {
        window.statusBar()->showMessage("Jump: " + view->document().itemTag(ref.item, ref.path));
    });
    view->loadBody(body);
    view->setEditMode(edit);
    view->setZoomPercent(zoom);
    window.resize(1300, 950);
    window.show();
    status();
    if (!shot.isEmpty()) {
        // The 500 ms delay lets the window lay out and paint before grab() renders it. save()
        // picks the image format from the file name.
        QTimer::singleShot(500, &window, [&] {
            window.grab().save(shot);
            app.quit();
        });
    }
    return app.exec();
}
