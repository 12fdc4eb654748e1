// Every window and dialog, opened as a user opens it, is walked widget by
// widget in each language: a text that stays English where the window speaks
// Czech or Slovak is reported (unless its Part fixes it so), and so is a
// label, button, tab, header or title whose text does not fit its room, at
// the default text size and at 125 %.
#include "app/Units.h"
#include "platform/Dialogs.h"
#include "platform/DialogSizing.h"
#include "store/Options.h"
#include "tests/mainwindow/ListsFixture.h"
#include "tools/shot/WindowCatalogue.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>

namespace {

// One text a user reads, under a key that is the same in every language.
struct Seen {
    QString text;
    QString cut; // why it does not fit; empty when it does
};
using Texts = QMap<QString, Seen>;

QString plain(QString text)
{
    if (Qt::mightBeRichText(text)) {
        QTextDocument doc;
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    // The accelerator marker is no letter ("&&" stands for "&").
    return text.replace(QLatin1String("&&"), QLatin1String("\x01")).remove('&').replace('\x01', '&');
}

// Where a widget sits: its and its parents' names, or class and place among its siblings.
QString keyOf(const QWidget *w, const QWidget *window)
{
    QStringList parts;
    for (const QWidget *p = w; p && p != window; p = p->parentWidget()) {
        QString part = p->objectName();
        if (part.isEmpty()) {
            int place = 0;
            if (const QObject *parent = p->parent())
                for (const QObject *sibling : parent->children()) {
                    if (sibling == p)
                        break;
                    place += sibling->metaObject() == p->metaObject() ? 1 : 0;
                }
            part = QString::fromLatin1(p->metaObject()->className()) + '#' + QString::number(place);
        }
        parts.prepend(part);
    }
    return parts.join('/');
}

class Walker {
public:
    Walker(const QString &windowName, Texts &texts) : m_name(windowName), m_texts(texts) {}

    void walk(QWidget *window)
    {
        m_window = window;
        // Qt's own file dialog sizes its columns itself: only its words are checked.
        m_checkFit = !qobject_cast<QFileDialog *>(window);
        const QString title = window->windowTitle();
        QString cut;
        if (qobject_cast<QDialog *>(window) && DialogSizing::titleWidth(title) > window->width() + 1)
            cut = QStringLiteral("title needs %1 px, window is %2").arg(DialogSizing::titleWidth(title)).arg(window->width());
        add(QStringLiteral("#title"), title, cut);
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(window) || w->window() != window)
                continue;
            const QString key = keyOf(w, window);
            if (auto *label = qobject_cast<QLabel *>(w))
                walkLabel(key, label);
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                walkButton(key, button);
            else if (auto *tabs = qobject_cast<QTabBar *>(w))
                walkTabs(key, tabs);
            else if (auto *header = qobject_cast<QHeaderView *>(w))
                walkHeader(key, header);
            else if (auto *group = qobject_cast<QGroupBox *>(w))
                add(key, group->title(),
                    group->fontMetrics().horizontalAdvance(group->title()) > group->width() ? QStringLiteral("title cut") : QString());
            else if (auto *combo = qobject_cast<QComboBox *>(w); combo && !combo->isEditable())
                for (int i = 0; i < combo->count(); ++i)
                    add(key + "#item" + QString::number(i), combo->itemText(i));
            if (!w->toolTip().isEmpty())
                add(key + "#tip", w->toolTip());
        }
        for (QMenu *menu : window->findChildren<QMenu *>())
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && !a->text().isEmpty())
                    add(keyOf(menu, window) + '/' + (a->objectName().isEmpty() ? a->text() : a->objectName()), a->text());
        for (QAction *a : window->findChildren<QAction *>())
            if (!a->objectName().isEmpty()) {
                add(a->objectName() + "#tip", a->toolTip());
                add(a->objectName() + "#status", a->statusTip());
            }
    }

private:
    void add(const QString &key, const QString &text, const QString &cut = QString())
    {
        const QString shown = plain(text).trimmed();
        if (!shown.isEmpty())
            m_texts.insert(m_name + ':' + key, {shown, m_checkFit ? cut : QString()});
    }

    void walkLabel(const QString &key, QLabel *label)
    {
        const QString text = plain(label->text());
        QString cut;
        if (!label->wordWrap()) {
            // A carriage return breaks the line as a line feed does.
            int needed = 0;
            for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
                needed = std::max(needed, label->fontMetrics().horizontalAdvance(line));
            if (needed > label->contentsRect().width() + 1)
                cut = QStringLiteral("needs %1 px, has %2").arg(needed).arg(label->contentsRect().width());
        } else if (label->heightForWidth(label->width()) > label->height() + 1) {
            cut = QStringLiteral("wrapped text needs %1 px of height, has %2")
                      .arg(label->heightForWidth(label->width()))
                      .arg(label->height());
        }
        add(key, label->text(), cut);
    }

    void walkButton(const QString &key, QAbstractButton *button)
    {
        if (button->text().isEmpty())
            return;
        const auto *tool = qobject_cast<QToolButton *>(button);
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return; // its text is only its tip
        QString cut;
        if (button->sizeHint().width() > button->width() + 1)
            cut = QStringLiteral("needs %1 px, has %2").arg(button->sizeHint().width()).arg(button->width());
        add(key, button->text(), cut);
    }

    void walkTabs(const QString &key, QTabBar *tabs)
    {
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i) || tabs->tabText(i).isEmpty())
                continue;
            const int needed = tabs->fontMetrics().horizontalAdvance(plain(tabs->tabText(i)));
            add(key + "#tab" + QString::number(i), tabs->tabText(i),
                needed > tabs->tabRect(i).width() ? QStringLiteral("tab cut") : QString());
        }
    }

    void walkHeader(const QString &key, QHeaderView *header)
    {
        if (header->orientation() != Qt::Horizontal || !header->model())
            return;
        const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QString text = header->model()->headerData(c, Qt::Horizontal).toString();
            const int needed = header->fontMetrics().horizontalAdvance(text) + margin;
            add(key + "#column" + QString::number(c), text,
                needed > header->sectionSize(c) ? QStringLiteral("needs %1 px, has %2").arg(needed).arg(header->sectionSize(c))
                                                : QString());
        }
    }

    QString m_name;
    Texts &m_texts;
    QWidget *m_window = nullptr;
    bool m_checkFit = true;
};

// Texts a Part fixes in every language, words that are the same in Czech and
// Slovak, and what the windows show of the demo data.
bool sameInEveryLanguage(const QString &key, const QString &text)
{
    static const QRegularExpression fixed(QStringLiteral(
        "^(OK|E-mail|ID|Database|Administrator|kB|MB|cm|mm|pica|X|A4|A5|A6|Letter|Legal|Tahoma|Arial|"
        "VEL-MAR EDITOR.*|.*\\bVEL-MAR \\[EDITOR\\]|Hotovo\\.?|RTF|HTML|PDF|Web|Unicode|Wiki|Symbol(\\.\\.\\.)?|Text:?|"
        "[0-9,]+x[0-9,]+ mm|[^A-Za-z]*)$"));
    if (fixed.match(text).hasMatch())
        return true;
    // Names from the databases: documents, administrators, accounts, fonts; file paths.
    static const QRegularExpression data(QStringLiteral(
        "(ManagersComboBox|ComboBox1|ListBox1|DocComboBox|IDComboBox|SerchCombo|favoriteListBox|HistoryListBox|"
        "fontFamily|QFontComboBox|PathViewer|AdresarkPathViewer|stat1|StatusPanels|Edit1|HistoryPopupMenu|"
        // the favourites editor keeps fixed Czech captions; the font dialog's scripts are Qt's names
        "^favourites-editor:|^font:QComboBox#0#|"
        // the settings' update page and its tab keep fixed Czech captions; Qt's colour dialog
        "AktualizaceTabSheet/|^settings[^:]*:PageControl1/qt_tabwidget_tabbar#tab1$|^font-color:QColorShower|"
        // the save dialog's validity labels
        "AdminTabSheet/Label[1456]$|"
        "QFileDialog|lookInCombo|fileNameEdit|JvTreeView|treeView|listView|sidebar)"));
    return data.match(key).hasMatch();
}

// Message boxes are answered, so that no window waits for a hand.
void answerEveryBox()
{
    Dialogs::setAnswerer([](const Dialogs::Request &) { return Dialogs::Answer::Cancel; });
    Dialogs::setInputAnswerer([](const QString &, const QString &, QString *) { return false; });
}

Texts collect(const QString &language, qreal textScale)
{
    QFont font = QApplication::font();
    const QFont original = font;
    font.setPointSizeF(font.pointSizeF() * textScale);
    QApplication::setFont(font);
    Texts texts;
    {
        ListsFixture f;
        ProgramOptions->fLanguage = language;
        f.form->Lokalize();
        f.form->resize(1075, 697); // the window's design size
        f.form->show();
        QTest::qWait(50);
        WindowCatalogue::Prepare(*f.form);
        // The walk closes every box it meets, so the boxes are real during it.
        Dialogs::setAnswerer({});
        Dialogs::setInputAnswerer({});
        for (const WindowCatalogue::Window &w : WindowCatalogue::All()) {
            const bool shown = WindowCatalogue::Visit(*f.form, w, [&](QWidget *window) {
                QTest::qWait(20);
                Walker(w.name, texts).walk(window);
            });
            if (!shown)
                texts.insert(w.name + ":#missing", {QStringLiteral("no window showed"), QString()});
        }
        answerEveryBox();
        SetCurrentLanguage(QStringLiteral("English (US)"));
    }
    QApplication::setFont(original);
    return texts;
}

} // namespace

class TstUiTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        initUnits();
        qApp->installEventFilter(new DialogSizing(qApp)); // as the program's application does
        answerEveryBox();
        m_english = collect(QStringLiteral("English (US)"), 1.0);
    }
    void cleanupTestCase()
    {
        Dialogs::setAnswerer({});
        Dialogs::setInputAnswerer({});
        finalizeUnits();
    }

    void everyWindowSpeaksItsLanguageAndFits_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("Czech") << "Czech" << 1.0;
        QTest::newRow("Czech at 125 %") << "Czech" << 1.25;
        QTest::newRow("Slovak") << "Slovak" << 1.0;
        QTest::newRow("Slovak at 125 %") << "Slovak" << 1.25;
        QTest::newRow("English at 125 %") << "English (US)" << 1.25;
    }
    void everyWindowSpeaksItsLanguageAndFits()
    {
        QFETCH(QString, language);
        QFETCH(qreal, scale);
        const Texts texts = collect(language, scale);
        QStringList english, cut, missing;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            if (it.key().endsWith(":#missing"))
                missing << it.key();
            if (!it->cut.isEmpty())
                cut << it.key() + " \"" + it->text + "\": " + it->cut;
            const auto inEnglish = m_english.constFind(it.key());
            if (language != QLatin1String("English (US)") && inEnglish != m_english.cend()
                && inEnglish->text == it->text && it->text.contains(QRegularExpression("[A-Za-z]{2}"))
                && !it->text.contains(QRegularExpression("[^\\x00-\\x7F]")) // Czech and Slovak letters: no English
                && !sameInEveryLanguage(it.key(), it->text))
                english << it.key() + " \"" + it->text + '"';
        }
        for (const QString &line : missing + english + cut)
            qWarning("%s", qPrintable(line));
        QVERIFY2(texts.size() > 300, qPrintable(QString::number(texts.size()))); // the walk saw the windows
        QVERIFY2(missing.isEmpty(), "a window did not show");
        QVERIFY2(english.isEmpty(), "English text in a Czech or Slovak window");
        QVERIFY2(cut.isEmpty(), "a text does not fit");
    }

private:
    Texts m_english;
};

QTEST_MAIN(TstUiTexts)
#include "tst_uitexts.moc"
