#pragma once

#include <QApplication>

// The application object: exceptions of the program that reach the event
// loop are shown in an error box and the loop goes on (the default error
// dialog of the old platform).
class VelmarApplication : public QApplication {
public:
    VelmarApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Shows an exception's text; used by notify and by code that runs outside the loop.
    static void showException(const std::exception &e);
};
