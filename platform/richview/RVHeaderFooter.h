#pragma once

#include "platform/richview/RVDocument.h"
#include "platform/richview/RVTextBridge.h"

#include <QByteArray>
#include <QImage>
#include <QList>

#include <memory>

class QPainter;
class QTextDocument;

// The header and the footer as the page shows and prints them: each level laid
// out at the page's text width and drawn at its distance from the page's edge,
// kept in the margin.
namespace RVHeaderFooter {

// A level's items (body format) laid out in a column of the width, with no
// margin; nullptr when it is empty.
std::shared_ptr<QTextDocument> layOutLevel(const RVStyle &style, const QByteArray &items, double width,
                                           const QList<QImage> &bulletImages, RVTextBridge::PictureStore &pictures);

// The level's items (body format) laid out for the page; nullptr when it is empty.
std::shared_ptr<QTextDocument> layOut(const RVStyle &style, const QByteArray &items, const RVPageSetup &page,
                                      const QList<QImage> &bulletImages, RVTextBridge::PictureStore &pictures);

// Draws a laid-out header or footer on a page at the painter's origin; its
// page-number fields show pageNo (from 1) and pageCount.
void paint(QPainter &painter, QTextDocument *text, bool footer, const RVPageSetup &page, int pageNo, int pageCount);

// Sets the text of every page-number field of text to the page's numbers.
void fillFields(QTextDocument *text, int pageNo, int pageCount);

} // namespace RVHeaderFooter
