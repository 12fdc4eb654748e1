#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a handler when Enter is pressed in a widget (and keeps the key from it).
// Lives as the widget's child.
class TEnterKeyHook : public QObject {
public:
    TEnterKeyHook(QWidget *target, std::function<void()> handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_handler;
};
