#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;
class TForm1;

// Every window and dialog of the program, each opened the way a user opens it
// (its action, button or filter), so that a picture or a check of it sees
// exactly what the user sees. The screenshot tool and the text checks share it.
namespace WindowCatalogue {

struct Window {
    QString name;                       // also the picture's file name
    std::function<void(TForm1 &)> open; // runs the user's step; a modal dialog blocks inside it
    // Turns the shown window to the page to be seen (a tab), before it is looked at.
    std::function<void(QWidget *)> arrange = {};
    // A page of the main window itself: looked at, never closed.
    bool inMainWindow = false;
};

// In the order a user meets them. Some steps need a logged-in account with
// full rights and an open document in edit mode: Prepare sets that up.
QList<Window> All();
void Prepare(TForm1 &form);

// Runs the window's step and hands the window it shows to look, then closes
// it (and any message box that follows). False when no window showed.
bool Visit(TForm1 &form, const Window &window, const std::function<void(QWidget *)> &look);

} // namespace WindowCatalogue
