#pragma once

#include "platform/richview/RVDocument.h"

#include <QList>
#include <QString>

// The named paper formats of the page-format commands, portrait sizes in twips.
namespace RVPageFormats {

struct Format {
    QString name;
    int width = 0;
    int height = 0;
};

// A4, A5, A6, Letter, Legal and the custom 80,0 x 100,0 mm, in that order.
const QList<Format> &all();
constexpr int kA4 = 0;
constexpr int kCustom = 5;

// The paper of format `index`, keeping the page's orientation and margins.
// An index out of range changes nothing.
void apply(RVPageSetup &page, int index);
// Index of the format whose paper the page has (either orientation); -1 for none.
int find(const RVPageSetup &page);

// Whether the margins leave room for text; otherwise a short reason.
bool isUsable(const RVPageSetup &page, QString *reason = nullptr);

} // namespace RVPageFormats
