/*
 * Loads one HTML manual into a text browser, turns its headings into a contents tree and a section
 * list, and searches those sections by word. open calls fillContents, which stores each heading's
 * title, level and position range in m_sections. search, showSection and searchFor all work from
 * that list, so they find nothing before a file is open. The last words searched are kept so
 * showSection can mark the first one.
 */
#include "tools/help/HelpWindow.h"

#include "lang/LangMessages.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

HelpWindow::HelpWindow(const char16_t *const *texts, QWidget *parent)
    : QMainWindow(parent), m_texts(texts), m_contents(new QTreeWidget), m_browser(new QTextBrowser),
      m_searchEdit(new QLineEdit), m_hits(new QListWidget)
{
    auto text = [this](TLangMessageID id) { return QString::fromUtf16(m_texts[id]); };
    setWindowTitle(text(Help_Title));
    m_contents->setHeaderHidden(true);
    m_searchEdit->setPlaceholderText(text(Help_SearchPrompt));
    m_searchEdit->setClearButtonEnabled(true);
    auto *searchPage = new QWidget;
    auto *searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addWidget(m_searchEdit);
    searchLayout->addWidget(m_hits);
    auto *tabs = m_tabs = new QTabWidget;
    tabs->addTab(m_contents, text(Help_Contents));
    // searchFor reaches this page by its index, 1.
    tabs->addTab(searchPage, text(Help_Search));
    m_browser->setOpenExternalLinks(true);
    auto *splitter = new QSplitter;
    splitter->addWidget(tabs);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 740});
    setCentralWidget(splitter);
    resize(1000, 700);

    connect(m_contents, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { showSection(item->text(0)); });
    connect(m_contents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { showSection(item->text(0)); });
    connect(m_searchEdit, &QLineEdit::returnPressed, this, &HelpWindow::runSearch);
    // Disabled items are the "nothing found" note, so activating it does nothing.
    connect(m_hits, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        if (item->flags() & Qt::ItemIsEnabled)
            showSection(item->text());
    });
    connect(m_hits, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (item->flags() & Qt::ItemIsEnabled)
            showSection(item->text());
    });
}

bool HelpWindow::open(const QString &htmlFile)
{
    // On a missing file, the sections and tree of any earlier file stay as they were.
    if (!QFileInfo(htmlFile).isFile()) {
        m_browser->setPlainText(QString::fromUtf16(m_texts[Help_Missing]) + htmlFile);
        return false;
    }
    m_browser->setSource(QUrl::fromLocalFile(htmlFile));
    fillContents();
    return true;
}

void HelpWindow::fillContents()
{
    m_sections.clear();
    m_contents->clear();
    QList<QTreeWidgetItem *> parents;
    const QTextDocument *doc = m_browser->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const int level = b.blockFormat().headingLevel();
        if (level == 0)
            continue;
        // A section ends where the next heading of any level begins, the last at the character
        // count. Headings at 0 and 120 give the first section 0 to 120, so it stops at its first
        // subheading.
        if (!m_sections.isEmpty())
            m_sections.last().end = b.position();
        m_sections.append({b.text().trimmed(), level, b.position(), doc->characterCount()});
        // The title (level 1) is the root; each level nests under the last shallower heading.
        while (!parents.isEmpty() && parents.last()->data(0, Qt::UserRole).toInt() >= level)
            parents.removeLast();
        // For levels 1, 2, 3, 2 the last 2 pops the 3 and the first 2 and nests under the 1.
        auto *item = parents.isEmpty() ? new QTreeWidgetItem(m_contents) : new QTreeWidgetItem(parents.last());
        item->setText(0, m_sections.last().title);
        item->setData(0, Qt::UserRole, level);
        parents.append(item);
    }
    m_contents->expandToDepth(0);
}

QStringList HelpWindow::search(const QString &words)
{
    // Words are case-insensitive substrings. A blank query returns before m_lastWords is set, so
    // the earlier words stay marked.
    const QStringList wanted = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList found;
    if (wanted.isEmpty())
        return found;
    const QTextDocument *doc = m_browser->document();
    for (const Section &s : std::as_const(m_sections)) {
        QString body;
        for (QTextBlock b = doc->findBlock(s.start); b.isValid() && b.position() < s.end; b = b.next())
            body += b.text() + QLatin1Char('\n');
        const bool all = std::all_of(wanted.cbegin(), wanted.cend(),
                                     [&](const QString &w) { return body.contains(w, Qt::CaseInsensitive); });
        if (all)
            found.append(s.title);
    }
    m_lastWords = words;
    return found;
}

void HelpWindow::runSearch()
{
    m_hits->clear();
    const QStringList found = search(m_searchEdit->text());
    for (const QString &title : found)
        m_hits->addItem(title);
    // The disabled note appears only for non-blank text with no hits.
    if (found.isEmpty() && !m_searchEdit->text().trimmed().isEmpty()) {
        auto *none = new QListWidgetItem(QString::fromUtf16(m_texts[Help_NothingFound]), m_hits);
        none->setFlags(Qt::NoItemFlags);
    }
}

bool HelpWindow::showSection(const QString &title)
{
    // The first section whose title matches exactly wins, so a repeated heading always shows its
    // first occurrence.
    for (const Section &s : std::as_const(m_sections)) {
        if (s.title != title)
            continue;
        QTextCursor c(m_browser->document());
        c.setPosition(s.start);
        m_browser->setTextCursor(c);
        // The heading at the top of the view, not just somewhere on it.
        m_browser->verticalScrollBar()->setValue(m_browser->verticalScrollBar()->maximum());
        // After scrolling to the bottom, ensureCursorVisible scrolls up only until the heading
        // line shows, leaving it at the top edge.
        m_browser->ensureCursorVisible();
        // A search's first word is marked in the section.
        const QString first = m_lastWords.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        // find searches forward from the heading. A match past the section's end puts the cursor
        // back on the heading.
        if (!first.isEmpty() && m_browser->find(first) && m_browser->textCursor().position() > s.end)
            m_browser->setTextCursor(c);
        return true;
    }
    return false;
}

void HelpWindow::searchFor(const QString &words)
{
    m_tabs->setCurrentIndex(1);
    m_searchEdit->setText(words);
    runSearch();
    // The first hit is shown only if it is a section, not the disabled note.
    if (m_hits->count() > 0 && (m_hits->item(0)->flags() & Qt::ItemIsEnabled)) {
        m_hits->setCurrentRow(0);
        showSection(m_hits->item(0)->text());
    }
}
