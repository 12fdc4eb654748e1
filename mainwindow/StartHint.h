#pragma once

#include <QLabel>

class QAbstractScrollArea;

// A few words over the empty editor before anything is opened, so the start
// screen is not a blank page: where the documents are and how to search.
class TStartHint : public QLabel {
public:
    explicit TStartHint(QAbstractScrollArea *editor);
    // Shown only while the editor holds nothing at all.
    void Follow(bool nothingOpen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
};
