/*
 * Supplies 16-pixel icons by numeric index. Most indices map to the current style's standard
 * icons, a few are painted by hand onto a transparent pixmap, and any other index gives a null
 * icon. icon caches each result per index after the first request. images renders indices 0
 * through Find, keeping null icons as empty images.
 */
#include "mainwindow/Glyphs.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace Glyphs {
namespace {

// A few pictures the style does not offer, drawn once.
QIcon drawn(int index)
{
    QPixmap pm(16, 16);
    // The fill comes first because a new QPixmap's contents are undefined.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case Heart:
    case FavoritesRoot: {
        QPainterPath path;
        path.moveTo(8, 14);
        // Two cubic curves run from the bottom tip up to the dip at (8, 4) and back down, mirror
        // images about x = 8.
        path.cubicTo(-4, 6, 4, -2, 8, 4);
        path.cubicTo(12, -2, 20, 6, 8, 14);
        p.fillPath(path, QColor(200, 30, 40));
        break;
    }
    case EditFavorites: {
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        // Three short list lines go on the left, with a smaller heart at the right.
        for (int y : {3, 7, 11})
            p.drawLine(1, y, 8, y);
        QPainterPath heart;
        heart.moveTo(12, 15);
        heart.cubicTo(6, 11, 10, 5, 12, 8);
        heart.cubicTo(14, 5, 18, 11, 12, 15);
        p.fillPath(heart, QColor(200, 30, 40));
        break;
    }
    case Bookmark:
    case Checkpoint:
        p.setBrush(QColor(30, 90, 200));
        p.setPen(Qt::NoPen);
        // This draws a ribbon, a rectangle with a V notch cut into its bottom edge.
        p.drawPolygon(QPolygon({{4, 1}, {12, 1}, {12, 15}, {8, 11}, {4, 15}}));
        break;
    case LinkFrom:
        p.setPen(QPen(QColor(30, 90, 200), 2));
        // Two rings overlap, offset by 6 pixels like chain links.
        p.drawEllipse(QRect(1, 5, 8, 6));
        p.drawEllipse(QRect(7, 5, 8, 6));
        break;
    case Tree:
    case TreeEditor:
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.drawLine(3, 2, 3, 13);
        p.drawLine(3, 7, 8, 7);
        p.drawLine(3, 13, 8, 13);
        p.fillRect(QRect(1, 1, 5, 3), QColor(220, 170, 40));
        p.fillRect(QRect(8, 5, 6, 4), QColor(220, 170, 40));
        p.fillRect(QRect(8, 11, 6, 4), QColor(90, 140, 220));
        break;
    case Login:
    case Logout:
        // Both share one shape, and only the colour tells Login from Logout.
        p.setBrush(index == Login ? QColor(40, 150, 60) : QColor(170, 60, 40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(5, 1, 6, 6));
        p.drawRoundedRect(QRect(3, 8, 10, 7), 3, 3);
        break;
    default:
        // Returning here skips turning the pixmap into an icon, so unknown indices give a null
        // icon.
        return QIcon();
    }
    return QIcon(pm);
}

QIcon make(int index)
{
    QStyle *style = QApplication::style();
    auto std = [style](QStyle::StandardPixmap sp) { return style->standardIcon(sp); };
    switch (index) {
    case NewDocument: return std(QStyle::SP_FileIcon);
    case Folder:
    case FolderNode: return std(QStyle::SP_DirIcon);
    case Save: return std(QStyle::SP_DialogSaveButton);
    case DocumentNode:
    case Document: return std(QStyle::SP_FileIcon);
    case OtherUserDocument: return std(QStyle::SP_FileLinkIcon);
    case SortAscending: return std(QStyle::SP_ArrowUp);
    case SortDescending: return std(QStyle::SP_ArrowDown);
    case SearchResult:
    case Find: return std(QStyle::SP_FileDialogContentsView);
    case SetUp: return std(QStyle::SP_FileDialogDetailedView);
    case HistoryRoot:
    case History: return std(QStyle::SP_BrowserReload);
    case Thumbnails: return std(QStyle::SP_FileDialogListView);
    case PathButton: return std(QStyle::SP_ArrowRight);
    case Back: return std(QStyle::SP_ArrowBack);
    case Forward: return std(QStyle::SP_ArrowForward);
    case UpdateOverview: return std(QStyle::SP_FileDialogInfoView);
    case Edit: return std(QStyle::SP_FileDialogStart);
    case CloseEditing: return std(QStyle::SP_DialogCloseButton);
    case UserDocuments: return std(QStyle::SP_DirHomeIcon);
    case Update: return std(QStyle::SP_BrowserReload);
    case Delete: return std(QStyle::SP_TrashIcon);
    // Indices without a standard picture fall through to the hand-drawn ones.
    default: return drawn(index);
    }
}

} // namespace

QIcon icon(int index)
{
    // The cache is built on first use. Each index is made once, so a later style change does not
    // reach indices already cached.
    static QHash<int, QIcon> cache;
    // Negative indices, such as GetImageIndex's -1 for an unknown kind, give a null icon without
    // touching the cache.
    if (index < 0)
        return QIcon();
    auto it = cache.find(index);
    if (it == cache.end())
        it = cache.insert(index, make(index));
    return *it;
}

} // namespace Glyphs

QList<QImage> Glyphs::images()
{
    QList<QImage> out;
    // There is one entry per index, so an image's position in the list equals its index.
    for (int i = 0; i <= Find; ++i) {
        const QIcon picture = icon(i);
        // A null icon leaves an empty QImage in its place rather than being skipped.
        out.append(picture.isNull() ? QImage() : picture.pixmap(16, 16).toImage());
    }
    return out;
}
