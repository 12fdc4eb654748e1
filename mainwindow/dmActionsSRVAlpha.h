#pragma once

#include <QList>
#include <QObject>

class QAction;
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

    QList<QAction *> allActions() const { return m_all; }

private:
    QAction *make(QAction *&field, const char *name, const QString &text, bool offered);

    SRichViewEdit *m_editor = nullptr;
    QList<QAction *> m_all;
    QList<QAction *> m_offered;
};

extern TsrvActionsResource *srvActionsResource;
