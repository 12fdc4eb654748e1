#pragma once

#include <QMainWindow>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;

// The help viewer: the manual's HTML with its contents (the headings) and a
// search that lists the sections holding every word typed.
class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    // texts: the language's message table (lang/).
    HelpWindow(const char16_t *const *texts, QWidget *parent = nullptr);

    bool open(const QString &htmlFile);

    // Sections (heading titles) whose text holds every word, in document order.
    QStringList search(const QString &words);
    // Shows the section whose heading is title.
    bool showSection(const QString &title);
    // The search page with words searched and the first section found shown.
    void searchFor(const QString &words);

    QTreeWidget *contents() const { return m_contents; }
    QTextBrowser *browser() const { return m_browser; }
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QListWidget *hits() const { return m_hits; }

private:
    struct Section {
        QString title;
        int level;
        int start; // document positions
        int end;
    };
    void fillContents();
    void runSearch();

    QTabWidget *m_tabs = nullptr;

    const char16_t *const *m_texts;
    QTreeWidget *m_contents;
    QTextBrowser *m_browser;
    QLineEdit *m_searchEdit;
    QListWidget *m_hits;
    QList<Section> m_sections;
    QString m_lastWords;
};
