#pragma once

#include <QList>
#include <QString>

// Documents name the fonts of another platform ("Arial", "Times New Roman",
// "Courier New", the dialogs' "Tahoma"). Each is drawn with a free family of
// the same metrics that tools/install-deps.sh installs, so that the view, the
// printer and PDF files break lines and pages the same on every machine.
namespace RVFontFamilies {

struct Substitute {
    QString name;   // as documents and style sheets spell it
    QString family; // the installed family drawn in its place
};

const QList<Substitute> &substitutes();

// Registers the substitutes with QFont; RVStyle runs it when the application
// object is made, in every program that lays out styled text.
void install();

} // namespace RVFontFamilies
