#pragma once

#include <Qt>

// Shows a wait cursor for the guard's lifetime; every exit path restores it.
class CursorGuard {
public:
    explicit CursorGuard(Qt::CursorShape shape = Qt::WaitCursor);
    ~CursorGuard();
    CursorGuard(const CursorGuard &) = delete;
    CursorGuard &operator=(const CursorGuard &) = delete;

    // Number of guards alive (tests check that every path restored the cursor).
    static int depth();

private:
    bool m_set = false;
};
