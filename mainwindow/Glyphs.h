#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

// The window's 16-pixel pictures by their index (bullets of generated pages,
// tree nodes, list rows, menus and tool bars use these numbers).
namespace Glyphs {

enum : int {
    NewDocument = 0,
    Folder = 1,
    Save = 2,
    SortAscending = 3,
    SortDescending = 4,
    DocumentNode = 5,
    FolderNode = 7,
    SearchResult = 8,
    SetUp = 9,
    HistoryRoot = 11,
    FavoritesRoot = 12,
    Bookmark = 13,
    SearchHit = 13,
    OtherUserDocument = 15,
    Thumbnails = 19,
    Document = 28,
    PathButton = 76,
    Checkpoint = 121,
    Tree = 122,
    LinkFrom = 123,
    Back = 124,
    Forward = 125,
    History = 126,
    UpdateOverview = 127,
    Edit = 128,
    CloseEditing = 129,
    TreeEditor = 133,
    UserDocuments = 135,
    Heart = 137,
    Login = 138,
    Logout = 139,
    Update = 141,
    Delete = 142,
    Find = 143,
    EditFavorites = 144, // the favourites editor: a list with a small heart, unlike "add to favourites"
};

// An empty icon for an index without a picture (-1 included).
QIcon icon(int index);
// Every picture by index as 16-pixel images (bullets of generated pages).
QList<QImage> images();

} // namespace Glyphs
