#pragma once

#include "platform/richview/RVUnits.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QPrinter;
class SRichViewEdit;

// The editor's action module: the editing commands of the paged editor that
// menus, tool bars and the pop-up menu share. Commands the editor layer does
// not offer yet exist as disabled actions marked as not available.
class TsrvActionsResource : public QObject {
    Q_OBJECT
public:
    explicit TsrvActionsResource(QObject *parent = nullptr);

    // Binds the actions to the editor whose commands they run.
    void setEditor(SRichViewEdit *editor);
    // Captions in the editor layer's current language.
    void localize();
    // Enables what the editor's state allows (edit mode, undo stack, selection).
    void updateStates();

    QAction *rvActionUndo1 = nullptr, *rvActionRedo1 = nullptr, *rvActionCut1 = nullptr, *rvActionCopy1 = nullptr,
            *rvActionPaste1 = nullptr, *rvActionSelectAll1 = nullptr;
    // Not offered by the editor layer yet.
    QAction *rvActionNew1 = nullptr, *rvActionOpen1 = nullptr, *rvActionSave1 = nullptr,
            *rvActionSaveAs1 = nullptr, *rvActionExport1 = nullptr, *srvActionPrint1 = nullptr,
            *srvActionPreview1 = nullptr, *rvActionFind1 = nullptr, *rvActionFindNext1 = nullptr,
            *rvActionReplace1 = nullptr, *rvActionFonts1 = nullptr, *rvActionFontEx1 = nullptr,
            *rvActionColor1 = nullptr, *rvActionParaColor1 = nullptr, *rvActionFontColor1 = nullptr,
            *rvActionFontBackColor1 = nullptr, *rvActionInsertPicture1 = nullptr,
            *rvActionInsertHyperlink1 = nullptr, *rvActionInsertSymbol1 = nullptr, *rvActionInsertHLine1 = nullptr,
            *srvActionThumbnails1 = nullptr, *srvActionPageSetup1 = nullptr;
    QList<QAction *> PageFormats; // A4, A5, A6, Letter, Legal, custom
    // Page, view, file and paper commands (dmActionsSRVAlpha_Pages.cpp).
    QAction *srvActionPortrait1 = nullptr, *srvActionLandscape1 = nullptr, *srvActionShowPageBreaks1 = nullptr,
            *srvActionLayoutDraft1 = nullptr, *srvActionLayoutWeb1 = nullptr, *srvActionLayoutPrint1 = nullptr,
            *srvActionQuickPrint1 = nullptr;

    // The shared settings of the commands (the control panel).
    struct ControlPanel {
        QString DefaultFileName = QStringLiteral("Soubor.rtf");
        QString DefaultExt = QStringLiteral("rtf");
        QString DefaultFileFormat = QStringLiteral("rtf");
        double DefaultMargin = 10;
        RVUnit DisplayUnits = RVUnit::Centimeters;
    } RVAControlPanel1;

    // Notifications the main window installs at its first showing.
    std::function<void(const QString &fileName)> OnDocumentFileChange; // rvActionSave1
    std::function<void()> OnNew;                                       // rvActionNew1
    std::function<void(bool checked)> OnThumbnailsExecuted;            // srvActionThumbnails1
    QObject *PageScroll = nullptr;                                     // srvActionThumbnails1's thumbnails
    // Quick print without a default printer (tests: a PDF printer).
    std::function<std::unique_ptr<QPrinter>()> QuickPrinterFactory;

    // The page commands, callable without their actions.
    void applyPageFormat(int index);
    void setLandscape(bool landscape);
    bool executePageSetup();
    // File commands; false when cancelled or failed (a failure is reported, the
    // editor's document then stays as it was).
    bool executeOpen();
    bool executeSave();
    bool executeSaveAs();
    bool executeExport();
    QString FileName; // the file the editor's document belongs to; empty for none
    // Asked before a file replaces the editor's document; false keeps it.
    std::function<bool()> OnQueryUnsaved;

    // Printing the editor's print layout; false when cancelled or failed (a failure is reported).
    bool executePrint();
    bool executeQuickPrint();
    void executePreview();
    // The print job's title: the file name given by the last file change, else the default file name.
    QString printTitle(const QAction *printAction) const;

    QList<QAction *> allActions() const { return m_all; }

private:
    void makePageActions();
    void wirePageActions();
    void updatePageStates();
    void localizePageActions();
    // Marks an action as offered by the editor layer (no "not available" hint).
    void offer(QAction *action);
    QAction *make(QAction *&field, const char *name, const QString &text, bool offered);

    SRichViewEdit *m_editor = nullptr;
    QList<QAction *> m_all;
    QList<QAction *> m_offered;
};

extern TsrvActionsResource *srvActionsResource;
