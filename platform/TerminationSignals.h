#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into the Qt signal Received on the thread that made
// the object (the handler only writes a byte to a pipe that a QSocketNotifier
// watches). Install after the first database connection: the engine's client
// library puts handlers of its own in place when it loads, and they would
// swallow the signals. One object at a time; its destruction puts the previous
// handlers back.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    bool Install(); // false when the pipe or a handler could not be set up

Q_SIGNALS:
    void Received(int signalNumber);

private:
    void readPipe();
    void restore();

    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
};
