#pragma once

#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

// The path bar above the document: the elements of one tree path as buttons
// separated by "\", a button that cycles through alternative paths and a
// drop-down button that lists them all.
class TPathViewer : public QWidget {
    Q_OBJECT
public:
    explicit TPathViewer(QWidget *parent = nullptr);

    void setPath(const QString &path); // elements joined by "\"
    QString path() const { return m_elements.join('\\'); }
    QStringList elements() const { return m_elements; }
    QString elementText(int index) const { return m_elements.value(index); }

    // The alternative-paths button is shown only when the document has several paths.
    void setButtonVisible(bool visible);
    bool buttonVisible() const;
    void setButtonHints(const QString &nextPath, const QString &allPaths);

    int Tag = 0;

    // What a user's click on each part does (tests call these too).
    void clickButton() { Q_EMIT BtnClick(); }
    void clickDropButton() { Q_EMIT DropBtnClick(); }
    void clickElement(int index) { Q_EMIT PathClick(index); }
    // A path typed into the bar's edit; PathEdit only fires while editing is on.
    void editPath(const QString &text)
    {
        if (!m_editing)
            return;
        QString path = text;
        Q_EMIT PathEdit(path);
    }
    void setEditing(bool on) { m_editing = on; }
    bool editing() const { return m_editing; }

Q_SIGNALS:
    void BtnClick();
    void DropBtnClick();
    void PathClick(int pathIndex);
    void PathEdit(QString &path); // handlers may change the path (direct connections only)

private:
    void rebuild();

    QStringList m_elements;
    bool m_editing = false; // the bar's settings keep editing off
    QHBoxLayout *m_elementsLayout = nullptr;
    QToolButton *m_nextButton = nullptr;
    QToolButton *m_dropButton = nullptr;
};
