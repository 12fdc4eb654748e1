// The filters' dialogs driven as a user would: what they show, what OK
// writes into the registry and that Cancel changes nothing.
#include "filters/FilterByActForm.h"
#include "filters/FilterByActUnit.h"
#include "filters/FilterBySizeForm.h"
#include "filters/FilterByWordForm.h"
#include "filters/FilterManagerForm.h"
#include "filters/filter_ByFilemanagerUnit.h"
#include "store/Data.h"
#include "tests/filters/FilterTestSupport.h"
#include "tests/support/TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {
// Looks a child up by object name only. Qt's findChild gives nullptr when no child of that type
// has the name, and cancelChangesNothing relies on that to type only into dialogs that have a
// "SerchCombo".
template <class T>
T *child(QDialog *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

// The dialog must have a QPushButton with this name, because the result of the lookup is used
// without a check. The update-number and size dialogs name their OK button "OkButton", while the
// word and manager dialogs use "OKButton".
void clickButton(QDialog *dialog, const char *name) { child<QPushButton>(dialog, name)->click(); }

// Builds a new QSettings on every call, for the native format, user scope and this organization
// and application. A test can therefore read back what the dialog stored with a fresh object.
// initTestCase has pointed the user-scope path at the temporary directory.
std::unique_ptr<QSettings> wordSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Kvan", "VELMAR");
}

// Opens the word dialog of a registry, types text and presses OK; returns
// what the dialog showed when it opened.
struct WordDialogView {
    // The combo box's current text when the dialog opened, read before the test types anything.
    QString text;
    // Whether OK was enabled on opening; the word dialog enables it only from two characters.
    bool okEnabled = false;
    // The combo's history items in list order, as loaded when the dialog opened.
    QStringList history;
    // State of the "IndividualWord" box on opening; it can be ticked and still be disabled.
    bool individualWordChecked = false;
    bool individualWordEnabled = false;
};
} // namespace

// Each test function gets its own database, registries and refresh recorder from init, and loses
// them in cleanup. As a result, no applied filter or stored word state carries over between tests,
// except what the settings store keeps outside the "find" group.
class TstFilterDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir settingsDir;
    // These members are created in init and destroyed in cleanup in reverse order, because units
    // and refresh use the global registry that exists only while data is set.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TVelmarData> data;
    std::unique_ptr<FilterUnits> units;
    std::unique_ptr<RefreshRecorder> refresh;

    // Registers the dialog handler first, because GetFilter on filter 2, the word filter, is what
    // opens the modal dialog. The handler records the opening state, then types and clicks.
    // Passing "CancelButton" as button lets a test look at a dialog without applying anything.
    WordDialogView runWordDialog(TFilter &registry, const QString &typed, const char *button = "OKButton")
    {
        WordDialogView view;
        whenModal([&](QDialog *d) {
            auto *combo = child<QComboBox>(d, "SerchCombo");
            view.text = combo->currentText();
            view.okEnabled = child<QPushButton>(d, "OKButton")->isEnabled();
            for (int i = 0; i < combo->count(); ++i)
                view.history.append(combo->itemText(i));
            view.individualWordChecked = child<QCheckBox>(d, "IndividualWord")->isChecked();
            view.individualWordEnabled = child<QCheckBox>(d, "IndividualWord")->isEnabled();
            // Typing happens only after every opening value is recorded, so view shows the dialog
            // as it was loaded and not the new text.
            combo->setEditText(typed);
            clickButton(d, button);
        });
        // A nullptr sender is passed, so a RefreshRecorder sees nullptr as the sender of any
        // refresh this causes.
        registry.GetFilterItemByID(2)->GetFilter(nullptr);
        return view;
    }

private Q_SLOTS:
    // Runs once before all tests. It points both the native and the INI user-scope paths at the
    // temporary directory, which lives as long as the test object.
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    }
    // The order matters here. The global VelmarData is set before FilterUnits is built, and the
    // RefreshRecorder can only attach to *DocFilter once FilterUnits exists. Removing the "find"
    // group clears the word dialog's stored history and options, so each test starts with none.
    void init()
    {
        env = std::make_unique<TestEnv>(TestEnv::Corpus::Demo);
        data = env->connect();
        VelmarData = data.get();
        units = std::make_unique<FilterUnits>();
        refresh = std::make_unique<RefreshRecorder>(*DocFilter);
        wordSettings()->remove("find");
    }
    // Tears down in reverse order of init. VelmarData is cleared before the data object it points
    // to is destroyed.
    void cleanup()
    {
        refresh.reset();
        units.reset();
        VelmarData = nullptr;
        data.reset();
        env.reset();
    }

    // Manager 4 has an empty first name, so the name joins title, empty first name, surname and
    // title with single blanks, which gives the double blank in "Bc.  Nový DiS.". Manager 5 owns
    // only the deleted documents and shows "0", while manager 4 owns no documents at all and shows
    // an empty count. Rows come back ordered by id.
    void managerCountsAndNames()
    {
        execSql(data->ZConnection1, "insert into Spravci (IdSpravci, TitulPred, Jmeno, Prijmeni, TitulZa) "
                                    "values (4, 'Bc.', '', 'Nový', 'DiS.')");
        execSql(data->ZConnection1, "insert into Spravci (IdSpravci, Jmeno, Prijmeni) values (5, 'Zdeněk', 'Malý')");
        execSql(data->ZConnection1, "update Dokumenty set IdSpravci=5 where Smazano=1");
        const QList<TManagerDocCount> rows = ReadManagerDocumentCounts(data->ZConnection1);
        QStringList shown;
        for (const TManagerDocCount &r : rows)
            shown.append(QString::number(r.IdSpravci) + "|" + r.Name + "|" + r.DocumentCount);
        QCOMPARE(shown, (QStringList{"1|Ing. Jana Dvořáková|9", "2|Mgr. Petr Svoboda|9", "3|Eva Černá|9",
                                     "4|Bc.  Nový DiS.|", "5|Zdeněk Malý|0"}));
    }

    // Row 2 is ticked before row 0, yet the condition and description read "1,3". This shows that
    // the ids follow the list order, not the order of ticking. Only the three demo managers are
    // listed, because init rebuilds the database for every test.
    void managerDialogTicksGiveIdsInListOrder()
    {
        QString title;
        QStringList headers, firstRow;
        int rows = 0, ticked = 0;
        whenModal([&](QDialog *d) {
            title = d->windowTitle();
            auto *list = child<QTreeWidget>(d, "JvListView1");
            rows = list->topLevelItemCount();
            for (int c = 0; c < 3; ++c) {
                headers.append(list->headerItem()->text(c));
                firstRow.append(list->topLevelItem(0)->text(c));
            }
            for (int i = 0; i < rows; ++i)
                ticked += list->topLevelItem(i)->checkState(0) == Qt::Checked;
            list->topLevelItem(2)->setCheckState(0, Qt::Checked);
            list->topLevelItem(0)->setCheckState(0, Qt::Checked);
            clickButton(d, "OKButton");
        });
        DocFilter->GetFilterItemByID(6)->GetFilter(nullptr);
        QCOMPARE(title, QString("File manager"));
        QCOMPARE(headers, (QStringList{"Manager", "Documents count", "ID"}));
        QCOMPARE(firstRow, (QStringList{"Ing. Jana Dvořáková", "9", "1"}));
        QCOMPARE(rows, 3);
        QCOMPARE(ticked, 0);
        QCOMPARE(DocFilter->fAndScript, QString("d.smazano=0 and spravci.idSpravci in (1,3)"));
        QCOMPARE(DocFilter->GetFilterItemByID(6)->fNoTranslateDescription, QString(": 1,3"));
        QCOMPARE(DocFilter->fActiveFilter->fID, 6);
        QCOMPARE(refresh->senders, QList<QObject *>{nullptr});
    }

    // Covers the manager (6), word (2), update number (1) and size (3) dialogs. All four name
    // their cancel button "CancelButton", even though their OK buttons are named differently.
    void cancelChangesNothing_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("cancelButton");
        QTest::newRow("manager") << 6 << "CancelButton";
        QTest::newRow("word") << 2 << "CancelButton";
        QTest::newRow("update number") << 1 << "CancelButton";
        QTest::newRow("size") << 3 << "CancelButton";
    }
    // Filter 5, all deleted documents, is applied first so there is a known state to compare
    // against: "d.smazano=1", no join, active filter 5 and one refresh. After Cancel, that state,
    // the filter's descriptions, both find texts and the refresh count of 1 must all be unchanged.
    void cancelChangesNothing()
    {
        QFETCH(int, id);
        QFETCH(QString, cancelButton);
        DocFilter->GetFilterItemByID(5)->GetFilter(nullptr);
        TFilterItem *filter = DocFilter->GetFilterItemByID(id);
        const QString description = filter->fDescription;
        bool shown = false;
        whenModal([&](QDialog *d) {
            shown = true;
            if (auto *combo = child<QComboBox>(d, "SerchCombo"))
                combo->setEditText("typed but cancelled");
            clickButton(d, qPrintable(cancelButton));
        });
        filter->GetFilter(nullptr);
        QVERIFY(shown);
        QVERIFY(DocFilter->fJoinScript.isEmpty());
        QCOMPARE(DocFilter->fAndScript, QString("d.smazano=1"));
        QCOMPARE(DocFilter->fActiveFilter->fID, 5);
        QVERIFY(filter->fNoTranslateDescription.isEmpty());
        QCOMPARE(filter->fDescription, description);
        QVERIFY(DocFilter->fFindText.isEmpty());
        QVERIFY(LastSearchText.isEmpty());
        QCOMPARE(refresh->count(), 1);
    }

    // OK stays disabled after "z" and becomes enabled after "za". The four option boxes follow the
    // "ShowResultCheckBox": they are disabled at start, enabled when it is ticked, and disabled
    // again when it is unticked. "DifferentChar" is ticked while enabled and keeps its tick
    // through the untick, and "show" is ticked again before OK. That is why fShowResult and
    // fDiferentChar are both set, and why the condition has the case-sensitive form without Upper.
    // fDownDirection is set without the test touching the direction.
    void wordDialogEnablesOkFromTwoCharacters()
    {
        QString caption, label;
        bool okAtStart = true, okAfterOne = true, okAfterTwo = false;
        bool optionsAtStart = true, optionsAfterTick = false, optionsAfterUntick = true;
        whenModal([&](QDialog *d) {
            caption = d->windowTitle();
            label = child<QLabel>(d, "FindLabel")->text();
            auto *ok = child<QPushButton>(d, "OKButton");
            auto *edit = child<QComboBox>(d, "SerchCombo")->lineEdit();
            auto *show = child<QCheckBox>(d, "ShowResultCheckBox");
            auto *caseSensitive = child<QCheckBox>(d, "DifferentChar");
            okAtStart = ok->isEnabled();
            optionsAtStart = caseSensitive->isEnabled();
            QTest::keyClicks(edit, "z");
            okAfterOne = ok->isEnabled();
            QTest::keyClicks(edit, "a");
            okAfterTwo = ok->isEnabled();
            show->click();
            optionsAfterTick = caseSensitive->isEnabled() && child<QCheckBox>(d, "IndividualWord")->isEnabled() &&
                               child<QCheckBox>(d, "CompleteWord")->isEnabled() &&
                               child<QCheckBox>(d, "OnlyFirstRecCheck")->isEnabled();
            caseSensitive->click();
            show->click();
            optionsAfterUntick = caseSensitive->isEnabled();
            show->click();
            ok->click();
        });
        QObject owner;
        DocFilter->GetFilterItemByID(2)->GetFilter(&owner);
        QCOMPARE(caption, QString("Search"));
        QCOMPARE(label, QString("Search text"));
        QVERIFY(!okAtStart);
        QVERIFY(!okAfterOne);
        QVERIFY(okAfterTwo);
        QVERIFY(!optionsAtStart);
        QVERIFY(optionsAfterTick);
        QVERIFY(!optionsAfterUntick);
        QCOMPARE(DocFilter->fAndScript, QString("d.smazano=0 and  (d.plaintext like '%za%')"));
        QCOMPARE(DocFilter->fFindText, QString("za"));
        QVERIFY(DocFilter->fShowResult);
        QVERIFY(DocFilter->fDiferentChar);
        QVERIFY(DocFilter->fDownDirection);
        QCOMPARE(DocFilter->GetFilterItemByID(2)->fDescription, QString("Filtr by word search: za"));
        QCOMPARE(refresh->senders, QList<QObject *>{&owner});
    }

    // The first run stores "Zákon". The second opening shows it as the current text, and typing
    // "zÁKON" adds no second history entry, because entries that differ only in case count as one
    // and the first spelling is kept. The third opening shows the last typed text, "zÁKON", as the
    // current text. The store then holds "Zákon" and the third run's "lhůta".
    void wordHistoryKeepsEachTextOnceRegardlessOfCase()
    {
        runWordDialog(*DocFilter, "Zákon");
        const WordDialogView second = runWordDialog(*DocFilter, "zÁKON");
        QCOMPARE(second.text, QString("Zákon"));
        QVERIFY(second.okEnabled);
        QCOMPARE(second.history, QStringList{"Zákon"});
        const WordDialogView third = runWordDialog(*DocFilter, "lhůta");
        QCOMPARE(third.text, QString("zÁKON"));
        QCOMPARE(third.history, QStringList{"Zákon"});
        QCOMPARE(wordSettings()->value("find/FilterByWordForm/SerchCombo.Items").toStringList(),
                 (QStringList{"Zákon", "lhůta"}));
    }

    // The values are stored as the strings "N", "Y" and "TRUE", which the dialog reads as false,
    // true and true. The ticked "DifferentChar" gives the case-sensitive form, and
    // "IndividualWord" splits "ab cd" into two conditions joined by or.
    void wordStoredOptionsAreRestoredAndUsed()
    {
        // A state stored with the old store's spellings: each word ticked
        // while the result box is not, so the box shows ticked but disabled.
        auto s = wordSettings();
        s->setValue("find/FilterByWordForm/ShowResultCheckBox.Checked", "N");
        s->setValue("find/FilterByWordForm/IndividualWord.Checked", "Y");
        s->setValue("find/FilterByWordForm/DifferentChar.Checked", "TRUE");
        s->sync();
        const WordDialogView view = runWordDialog(*DocFilter, "ab cd");
        QVERIFY(view.individualWordChecked);
        QVERIFY(!view.individualWordEnabled);
        QCOMPARE(DocFilter->fAndScript, QString("d.smazano=0 and ( (d.plaintext like '%ab%') or (d.plaintext like '%cd%'))"));
        QVERIFY(DocFilter->fIndividualWord);
        QVERIFY(!DocFilter->fShowResult);
    }

    // The clicks on "ShowResultCheckBox" and "CompleteWord" are stored even though the dialog is
    // cancelled. The direction, which is never touched, is stored with item index 1. With Cancel,
    // no refresh happens.
    void wordStateIsStoredAfterCancelToo()
    {
        whenModal([](QDialog *d) {
            child<QCheckBox>(d, "ShowResultCheckBox")->click();
            child<QCheckBox>(d, "CompleteWord")->click();
            clickButton(d, "CancelButton");
        });
        DocFilter->GetFilterItemByID(2)->GetFilter(nullptr);
        auto s = wordSettings();
        QVERIFY(s->value("find/FilterByWordForm/ShowResultCheckBox.Checked").toBool());
        QVERIFY(s->value("find/FilterByWordForm/CompleteWord.Checked").toBool());
        QCOMPARE(s->value("find/FilterByWordForm/Direction.ItemIndex").toInt(), 1);
        QCOMPARE(refresh->count(), 0);
    }

    // The user list's word filter is applied with "evidence" and refreshes its own recorder once.
    // The shared list's word dialog then opens with that text and OK already enabled. Cancelling
    // it leaves the shared registry's find text empty.
    void wordTextOfOneListOpensInTheOther()
    {
        RefreshRecorder userRefresh(*UserDocFilter);
        runWordDialog(*UserDocFilter, "evidence");
        QCOMPARE(userRefresh.count(), 1);
        QCOMPARE(UserDocFilter->fFindText, QString("evidence"));
        const WordDialogView shared = runWordDialog(*DocFilter, "evidence", "CancelButton");
        QCOMPARE(shared.text, QString("evidence"));
        QVERIFY(shared.okEnabled);
        QVERIFY(DocFilter->fFindText.isEmpty());
    }

    // Lines on deleted documents with update number 99 must not raise the range. The spin box's
    // maximum and starting value are both 6, the highest update number among documents that are
    // not deleted in the demo corpus. Choosing 5 writes the right join on Historie together with
    // the numbered condition.
    void updateNumberDialogStartsAtTheHighestNumber()
    {
        // History of a deleted document does not count.
        execSql(data->ZConnection1, "insert into Historie (IdDokumenty, Aktualizace) "
                                    "select IdDokumenty, 99 from Dokumenty where Smazano=1");
        QString title;
        int minimum = 0, maximum = 0, value = 0;
        whenModal([&](QDialog *d) {
            title = d->windowTitle();
            auto *spin = child<QSpinBox>(d, "UpdateNumSpinEdit");
            minimum = spin->minimum();
            maximum = spin->maximum();
            value = spin->value();
            spin->setValue(5);
            clickButton(d, "OkButton");
        });
        DocFilter->GetFilterItemByID(1)->GetFilter(nullptr);
        QCOMPARE(title, QString("Filter by update number"));
        QCOMPARE(minimum, 1);
        QCOMPARE(maximum, 6);
        QCOMPARE(value, 6);
        QCOMPARE(DocFilter->GetFilterItemByID(1)->fNoTranslateDescription, QString(": 5"));
        QCOMPARE(DocFilter->fJoinScript, QString("right join Historie on d.idDokumenty=Historie.idDokumenty"));
        QCOMPARE(DocFilter->fAndScript, QString("(d.smazano=0) and (Historie.Aktualizace =5)"));
        QCOMPARE(refresh->senders, QList<QObject *>{nullptr});
    }

    // With the Historie table empty, ReadMaxUpdateNumber returns 0, yet the spin box keeps 1 as
    // both its maximum and its value.
    void updateNumberWithoutHistory()
    {
        execSql(data->ZConnection1, "delete from Historie");
        QCOMPARE(ReadMaxUpdateNumber(data->ZConnection1), 0);
        int maximum = -1, value = -1;
        whenModal([&](QDialog *d) {
            auto *spin = child<QSpinBox>(d, "UpdateNumSpinEdit");
            maximum = spin->maximum();
            value = spin->value();
            clickButton(d, "OkButton");
        });
        DocFilter->GetFilterItemByID(1)->GetFilter(nullptr);
        // The spin box cannot go below its lower bound: it offers 1 alone.
        QCOMPARE(maximum, 1);
        QCOMPARE(value, 1);
        // Pressing OK on the only value offered applies update number 1, not 0.
        QCOMPARE(DocFilter->fAndScript, QString("(d.smazano=0) and (Historie.Aktualizace =1)"));
    }

    // The modal dialog is the size form, so it is cast to TForm2 to reach its controls directly.
    // It opens on "at least" (BigRadioButton), 1 and "byte". ValueRow is 0 while Big is chosen and
    // 1 while Small is chosen. Small with 2 kB gives 2 × 1024 = 2048 and the "<=" comparison.
    void sizeDialogComparisonValueAndUnit()
    {
        QString title, unitAtStart;
        int valueAtStart = 0, rowAtStart = -1, rowAfterSmall = -1, rowAfterBig = -1;
        bool bigAtStart = false;
        whenModal([&](QDialog *d) {
            auto *form = static_cast<TForm2 *>(d);
            title = d->windowTitle();
            bigAtStart = form->BigRadioButton->isChecked();
            valueAtStart = form->SpinEdit1->value();
            unitAtStart = form->JednotkaComboBox->currentText();
            rowAtStart = form->ValueRow();
            form->SmallRadioButton->click();
            rowAfterSmall = form->ValueRow();
            form->BigRadioButton->click();
            rowAfterBig = form->ValueRow();
            form->SmallRadioButton->click();
            form->SpinEdit1->setValue(2);
            form->JednotkaComboBox->setCurrentText("kB");
            clickButton(d, "OkButton");
        });
        DocFilter->GetFilterItemByID(3)->GetFilter(nullptr);
        QCOMPARE(title, QString("Document size"));
        QVERIFY(bigAtStart);
        QCOMPARE(valueAtStart, 1);
        QCOMPARE(unitAtStart, QString("byte"));
        QCOMPARE(rowAtStart, 0);
        QCOMPARE(rowAfterSmall, 1);
        QCOMPARE(rowAfterBig, 0);
        QCOMPARE(DocFilter->fAndScript, QString("d.smazano=0 and (char_length(d.rtf) <=2048)"));
        QCOMPARE(DocFilter->GetFilterItemByID(3)->fNoTranslateDescription, QString(": <=2048"));
        QCOMPARE(refresh->senders, QList<QObject *>{nullptr});
    }

    // Combo index 2 is the megabyte unit. 999999999 × 1048576 = 1048575998951424, which needs 64
    // bits. The opening state, "at least", stays chosen, which gives ">=".
    void sizeDialogLargestValueInMegabytes()
    {
        whenModal([](QDialog *d) {
            auto *form = static_cast<TForm2 *>(d);
            form->SpinEdit1->setValue(999999999);
            form->JednotkaComboBox->setCurrentIndex(2);
            clickButton(d, "OkButton");
        });
        DocFilter->GetFilterItemByID(3)->GetFilter(nullptr);
        QCOMPARE(DocFilter->fAndScript, QString("d.smazano=0 and (char_length(d.rtf) >=1048575998951424)"));
    }
};

QTEST_MAIN(TstFilterDialogs)
#include "tst_filterdialogs.moc"
