#pragma once

// A main window on copies of the demo (or empty) databases, with the
// process-wide lists and records reset for each test case.
#include "lang/LANG_Lokalize.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/DocTreeModel.h"
#include "mainwindow/Fronta.h"
#include "mainwindow/MainUnit.h"
#include "store/Data.h"
#include "tests/support/TestEnv.h"

#include <memory>

class MainWindowFixture {
public:
    explicit MainWindowFixture(TestEnv::Corpus corpus = TestEnv::Corpus::Demo) : env(corpus)
    {
        data = env.connect();
        VelmarData = data.get();
        DataFolder = env.dataFolder();
        ProgramOptions->LoadOption(env.dataFolder() + "Option.ini"); // the defaults
        ProgramOptions->fLanguage = QStringLiteral("English (US)");   // the texts the tests compare
        HeartList->ClearAllItems();
        HistoryList->ClearAllItems();
        NavigationQueue->fList.clear();
        NavigationQueue->fPosition = -1;
        delete CurrentDocInfo;
        CurrentDocInfo = new TDocInfo_;
        LoadingDocument = false;
        RightsLevel = 0;
        LoggedUserID = -1;
        LoggedUserName.clear();
        SetCurrentLanguage(QStringLiteral("English (US)"));
        form = std::make_unique<TForm1>();
        form->SetStartupOnShow(false); // the fixture is the start-up
        form->WireEditorActions();
        form->RefreshTree(form->VirtualStringTree1);
    }
    ~MainWindowFixture()
    {
        form.reset();
        VelmarData = nullptr;
    }

    TDocTreeModel *tree() const { return form->VirtualStringTree1->treeModel(); }
    // The first top-level node whose caption is Caption.
    QModelIndex topLevel(const QString &caption) const
    {
        for (int r = 0; r < tree()->rowCount(); ++r) {
            const QModelIndex i = tree()->index(r, 0);
            if (tree()->NodeData(i)->fText == caption)
                return i;
        }
        return {};
    }
    int queryInt(const QString &sql) const { return ::queryInt(data->ZConnection1, sql); }

    TestEnv env;
    std::unique_ptr<TVelmarData> data;
    std::unique_ptr<TForm1> form;
};
