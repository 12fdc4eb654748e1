#pragma once

// The editor layer: documents of numbered items, their stored body, plain text,
// search, and the paged view.
//
// API summary
// -----------
// RVStyle        style sheet by index. RVStyle::standard(): text 0 "Normal",
//                1 "Heading", 2 "Subheading", 3 "Courier", 4 "Jump Arial" (a jump
//                style); paragraph 0 "Left", 1 "Left Indent", 2 "Centered".
//                findOrAddTextStyle, findOrAddHyperlinkStyle(base), isJump(no).
// RVItem         one item: kind (text, picture, bullet, break, table), textStyle,
//                paraNo + newPara (paragraph start), text, tag, checkpoint, name;
//                styleNo() gives rvsBreak/rvsPicture/rvsBullet/rvsTable (-60) for
//                the others; offsets: text 1..len+1, others 0..1.
// RVTable        rows x cols cells, each an item list with best width and colour.
// RVDataPath     the level of items (document, or table cell chain); RVItemRef
//                and RVSelection (item/offset bounds, normalized() or as made).
// RVDocument     model without widgets: style(), pageSetup() (twips, A4 default),
//                items(path), addText/addBullet/addPicture/addBreak/addTable,
//                itemText/itemTag/setItemTag, offsBeforeItem/offsAfterItem,
//                checkpoint/setCheckpoint/removeCheckpoint/checkpointItems/
//                findCheckpointByName, deleteUnusedStyles, saveBody/loadBody
//                (RVBodyFormat), plainText() (stored plain-text export).
// RVSearch       RVSearch(text, {matchCase, wholeWord}).findNext(doc, from) /
//                findAll(doc); contextBefore/contextAfter/selectedText of a hit.
// RVUnit/RVUnits inches, cm, mm, picas, pixels, points (list order) and twips.
// SRichViewEdit  the paged view widget: loadBody/saveBody/plainText/clear,
//                document() (model, synced after edits), documentForChange() +
//                format(), setEditMode / setReadOnly / margin frame / caret /
//                checkpoints / page breaks, isModified/setModified, undo/redo,
//                zoomPercent/zoomMode (custom, page width, full page), units,
//                setDefaultPageProperties, pageCount/currentPage/scrolledPage,
//                selectionBounds/setSelectionBounds/selectedText, caretItem/
//                topLevelPath, scrollToItem, setItemTagEd in begin/endUndoGroup,
//                applyTextStyle, currentCheckpoint/setCurrentCheckpointInfo/
//                removeCurrentCheckpoint, setReadHyperlinkHandler, setImageList;
//                signals jump(item), itemHint(item, &hint), changed,
//                modifiedChanged, zoomChanged, pageCountChanged,
//                currentPageChanged, pageScrolled, caretMoved(line, col).
// RVLanguage     the layer's language names and switch; text()/format() of its
//                status, zoom and unit texts.
#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVDocument.h"
#include "platform/richview/RVItem.h"
#include "platform/richview/RVLanguage.h"
#include "platform/richview/RVPosition.h"
#include "platform/richview/RVSearch.h"
#include "platform/richview/RVStyle.h"
#include "platform/richview/RVUnits.h"
#include "platform/richview/SRichViewEdit.h"
