#pragma once

#include <QMainWindow>
#include <QString>

#include <cstdint>

class QStatusBar;
class QTabWidget;
class QSplitter;
class QWidget;

// Run-time state of the main window, read and written across the program.
extern QString DataFolder;     // per-user data folder, with a trailing "/"
extern QString ProgramFolder;  // the executable's folder, with a trailing "/"
extern std::uint8_t RightsLevel; // 1 = full rights
extern int LoggedUserID;       // -1 = nobody
extern QString LoggedUserName;
extern bool LoadingDocument;
extern bool SearchAborted;

// The folder of the running executable with a trailing "/".
QString ExecutableFolder();
// The per-user data folder: documents folder + "VEL-MAR/", created when missing.
QString MakeDataFolder();

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The start-up steps run when the window is first shown; false when the
    // databases could not be opened (the window then closes).
    bool FormShow();
    // Saves the lists and options; false when the user cancelled the close.
    bool FormClose();
    void mitExitClick();

    // Asks whether to keep unsaved edits before the window closes: true when
    // closing may go on. The editor issue answers this; until then nothing is unsaved.
    bool QueryUnsavedChanges();

    bool StartupCompleted() const { return m_startupCompleted; }

    QTabWidget *PageControl1 = nullptr;
    QStatusBar *stat1 = nullptr;

    // Start-up steps whose subsystems are not built yet; each is a named no-op.
    void SetRights(int userId);
    void Lokalize();
    void WireEditorActions();
    void SetMeasuringUnits();
    void InstallApplicationHint();
    void SRichViewEditZoomChanged();
    void RefreshTree();
    void UpdatePopMenu();
    void WriteStyleSheetSnapshot();
    void SetEditMode(bool edit);
    void DisableEditDocAction();
    void AutoLogin();
    void ShowLoginInfo();
    void LoadOptionsAndLists();
    void SaveOptionsAndLists();
    void LoadManagers();
    void ClearManagers();
    void ClearTree();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();

    bool m_shown = false;
    bool m_startupCompleted = false;
    bool m_closing = false;
};

extern TForm1 *Form1;

void MainUnit_Initialization();
void MainUnit_Finalization();
