// The path bar above the document: alternative paths and the siblings of a
// path element.
#include "mainwindow/Glyphs.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/PathViewer.h"
#include "store/Data.h"
#include "store/DocumentRows.h"
#include "store/TreePaths.h"

#include <QAction>
#include <QLineEdit>
#include <QCursor>
#include <QMenu>

// Drives the path bar from TreePaths, which holds a list of paths and the index of the active one.
// The main button steps to the next path. The drop button lists every path in a popup, and picking
// one makes it active. Clicking a path element lists the rows under that element's parent, ticking
// the one shown; picking one loads its document from the System database. Both popups share
// ItemPopupMenu, which is cleared and refilled each time.
TPathViewer *TForm1::PathBar() const { return static_cast<TPathViewer *>(AdresarkPathViewer); }

void TForm1::connectPathBar()
{
    connect(PathBar(), &TPathViewer::BtnClick, this, [this] { AdresarkPathViewerBtnClick(); });
    connect(PathBar(), &TPathViewer::DropBtnClick, this, [this] { AdresarkPathViewerDropBtnClick(); });
    connect(PathBar(), &TPathViewer::PathClick, this, [this](int index) { AdresarkPathViewerPathClick(index); });
    // The path arrives as a non-const reference, so the slot must run directly inside the emitting
    // call.
    connect(PathBar(), &TPathViewer::PathEdit, this, [this](QString &path) { AdresarkPathViewerPathEdit(path); },
            Qt::DirectConnection);
}

void TForm1::AdresarkPathViewerPathEdit(QString &APath) { SearchEdit->setText(APath); }

void TForm1::AdresarkPathViewerBtnClick()
{
    if (TreePaths->Count() == 0)
        return;
    PathBar()->setPath(TreePaths->GetNextPath());
}

void TForm1::AdresarkPathViewerDropBtnClick()
{
    ItemPopupMenu->clear();
    for (int i = 0; i < TreePaths->Count(); ++i) {
        // A path whose node has a document id other than 0 gets the document icon; the others get
        // the folder icon.
        const bool hasDocument = VelmarData->GetDocIDByStromID(TreePaths->Item(i)->fID) != 0;
        QAction *item = ItemPopupMenu->addAction(Glyphs::icon(hasDocument ? Glyphs::Document : Glyphs::Folder),
                                                 TreePaths->GetPath(i));
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i] { ItemClick(i); });
    }
    ItemPopupMenu->popup(QCursor::pos());
}

void TForm1::ItemClick(int pathIndex)
{
    TreePaths->SetPathIndex(pathIndex);
    PathBar()->setPath(TreePaths->GetActivePath());
}

void TForm1::AdresarkPathViewerPathClick(int PathIdx)
{
    ItemPopupMenu->clear();
    if (TreePaths->Count() == 0)
        return;
    const TTagItem *active = TreePaths->Item(TreePaths->fIndex);
    // value() gives an empty QVariant for an index past the list, so the parent is 0 then.
    const int parent = active->fIndexList.value(PathIdx).toInt();
    const QString name = PathBar()->elementText(PathIdx);
    for (const TreeChildRow &row : ReadTreeSiblings(VelmarData->ZConnection1, parent)) {
        QAction *item = ItemPopupMenu->addAction(row.NAZEV);
        item->setData(row.IDSTROM);
        // The element shown now is ticked instead of getting an icon.
        if (row.NAZEV == name) {
            item->setCheckable(true);
            item->setChecked(true);
        } else {
            item->setIcon(Glyphs::icon(row.IDDokumenty != 0 ? Glyphs::Document : Glyphs::Folder));
        }
        const int strom = row.IDSTROM;
        const QString caption = row.NAZEV;
        connect(item, &QAction::triggered, this, [this, strom, caption] { PathItemClick(strom, caption); });
    }
    ItemPopupMenu->popup(QCursor::pos());
}

void TForm1::PathItemClick(int stromId, const QString &caption)
{
    const int docId = VelmarData->GetDocIDByStromID(stromId);
    // A node without a document gives -1, and nothing is loaded then.
    if (docId != -1)
        LoadFromDatabase(QStringLiteral("System"), docId, stromId, caption, 0, false);
}
