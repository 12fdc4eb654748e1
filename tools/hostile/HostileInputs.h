#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QMimeData;

// Crafted documents an attacker (or a broken program) could hand the editor:
// each shape that once crashed it or held its window, and some more. Made in
// memory, at a scale: 1 is the full size the bench measures (up to tens of
// megabytes), the tests use a small fraction.
namespace HostileInputs {

enum class Format { Rtf, Html, Body, Text };

struct Input {
    QString name;      // "rtf_cellx_edges", ... (the bench line's name)
    Format format;
    QByteArray bytes;  // the file as it would be on disk (HTML as UTF-8)
    QString extension; // "rtf", "html", "rvf", "txt"
};

// Every shape, made at the scale (0 < scale <= 1); `only` picks names.
QList<Input> all(double scale, const std::function<bool(const QString &name)> &only = {});

// The input as a clipboard would hold it, and the paste special format it is
// pasted as (RVEditCommands::PasteFormat): RTF as RTF, HTML as HTML, the rest
// as plain text.
QMimeData *clipboardOf(const Input &input, int *pasteFormat);

// A PNG of a few dozen bytes whose header declares side x side pixels.
QByteArray tinyPngDeclaring(quint32 side);

} // namespace HostileInputs
