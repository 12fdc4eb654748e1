/*
 * A floating tool window for finding text in the paged editor. The constructor builds a grid with
 * the search text, three option boxes, Find and Close buttons and a status line. findNext reads
 * the boxes into RVEditCommands::FindOptions, asks RVEditCommands::findNext to search the editor,
 * and shows the outcome on the status line. Nothing is searched until setEditor has given it an
 * editor.
 */
#include "platform/richview/RVSearchToolWindow.h"

#include "platform/richview/RVEditCommands.h"
#include "platform/richview/RVLanguage.h"
#include "platform/richview/RVPageLanguage.h"

#include <QCheckBox>
#include <QShowEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

RVSearchToolWindow::RVSearchToolWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool), m_what(new QLabel), m_text(new QLineEdit), m_matchCase(new QCheckBox),
      m_wholeWord(new QCheckBox), m_up(new QCheckBox), m_find(new QPushButton), m_close(new QPushButton),
      m_status(new QLabel)
{
    setObjectName(QStringLiteral("srvtwSearch"));
    m_what->setObjectName(QStringLiteral("srvtwSearchWhat"));
    m_what->setBuddy(m_text);
    m_status->setObjectName(QStringLiteral("srvtwSearchStatus"));
    m_matchCase->setObjectName(QStringLiteral("srvtwSearchMatchCase"));
    m_wholeWord->setObjectName(QStringLiteral("srvtwSearchWholeWord"));
    m_up->setObjectName(QStringLiteral("srvtwSearchUp"));
    m_find->setObjectName(QStringLiteral("srvtwSearchFind"));
    m_close->setObjectName(QStringLiteral("srvtwSearchClose"));
    // Makes Find the window's default button.
    m_find->setDefault(true);
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_what, 0, 0);
    grid->addWidget(m_text, 0, 1, 1, 2);
    grid->addWidget(m_matchCase, 1, 1);
    grid->addWidget(m_wholeWord, 2, 1);
    grid->addWidget(m_up, 3, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_find);
    buttons->addWidget(m_close);
    buttons->addStretch();
    // The button column sits in column 2 and spans rows 1 to 3, beside the three option boxes.
    grid->addLayout(buttons, 1, 2, 3, 1);
    grid->addWidget(m_status, 4, 0, 1, 3);
    connect(m_text, &QLineEdit::returnPressed, this, &RVSearchToolWindow::findNext);
    // Editing the search text clears the previous "not found" line, so the status never describes
    // an older text.
    connect(m_text, &QLineEdit::textChanged, m_status, &QLabel::clear);
    connect(m_find, &QPushButton::clicked, this, &RVSearchToolWindow::findNext);
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
    // Escape only hides the window, like Close. The widgets keep their text and options for the
    // next showing.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::hide);
    localize();
}

void RVSearchToolWindow::setEditor(SRichViewEdit *editor) { m_editor = editor; }

void RVSearchToolWindow::localize()
{
    using RVLanguage::Text;
    setWindowTitle(RVPageLanguage::text(RVPageLanguage::Text::SearchCaption));
    m_what->setText(RVLanguage::text(Text::FindWhat));
    m_matchCase->setText(RVLanguage::text(Text::MatchCase));
    m_wholeWord->setText(RVLanguage::text(Text::WholeWord));
    m_up->setText(RVLanguage::text(Text::Up));
    m_find->setText(RVLanguage::text(Text::FindNext));
    m_close->setText(RVLanguage::text(Text::Close));
    m_status->clear();
}

// With no editor or an empty text it returns false without searching, and the status line is left
// as it was.
bool RVSearchToolWindow::findNext()
{
    const QString text = m_text->text();
    if (!m_editor || text.isEmpty())
        return false;
    RVEditCommands::FindOptions options;
    options.matchCase = m_matchCase->isChecked();
    options.wholeWord = m_wholeWord->isChecked();
    options.up = m_up->isChecked();
    const bool found = RVEditCommands::findNext(*m_editor, text, options);
    // A hit clears the status. A miss shows the NotFound text with its "%s" replaced by the
    // searched text.
    m_status->setText(found ? QString()
                            : RVLanguage::text(RVLanguage::Text::NotFound).replace(QLatin1String("%s"), text));
    return found;
}

QString RVSearchToolWindow::status() const { return m_status->text(); }

void RVSearchToolWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_placed limits the centring to the first showing with a parent. Later showings keep
    // wherever the user moved the window.
    if (m_placed || !parentWidget())
        return;
    m_placed = true;
    const QRect over = parentWidget()->window()->frameGeometry();
    // adjustSize runs before width() and height() are read, so the centring uses the laid-out
    // size.
    adjustSize();
    move(over.center() - QPoint(width() / 2, height() / 2));
}
