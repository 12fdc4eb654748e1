#pragma once

#include <QObject>

// Records, for as long as it lives, whether Esc was pressed anywhere in the
// application since the last poll. Long loops that let events through poll it.
class TEscapeMonitor : public QObject {
public:
    TEscapeMonitor();
    ~TEscapeMonitor() override;

    // True once per press, when the key is not held down at the moment; a press
    // still held is reported at the first poll after its release.
    bool Poll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_pressed = false;
    bool m_held = false;
};
