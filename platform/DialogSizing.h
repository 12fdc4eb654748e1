#pragma once

#include <QObject>

class QDialog;

// Dialogs laid out for one language clip their titles and tabs in another
// (Czech and Slovak texts run longer). Installed on the application, this
// widens every dialog, the first time it is shown, to its title and its
// unclipped tabs, and keeps it within the screen.
class DialogSizing : public QObject {
public:
    using QObject::QObject;
    static void fit(QDialog *dialog);
    // The width a title needs beside the window frame's icon and buttons.
    static int titleWidth(const QString &title);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
