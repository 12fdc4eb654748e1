/*
 * Holds the named paper sizes in twips and lets a page setup take one of them, be matched back to
 * one, or be checked for room for text. apply and find both read the portrait sizes from all();
 * apply restores the page's orientation afterwards, and find compares shorter and longer sides, so
 * landscape pages match too.
 */
#include "platform/richview/RVPageFormats.h"

#include "platform/richview/RVUnits.h"

#include <QCoreApplication>

#include <cmath>
#include <utility>

namespace RVPageFormats {
namespace {
// Each size is rounded to the nearest whole twip, so the table holds ints.
int mm(double value) { return int(std::lround(RVUnits::toTwips(value, RVUnit::Millimeters))); }
int inches(double value) { return int(std::lround(RVUnits::toTwips(value, RVUnit::Inches))); }
// Two twips either way: sizes read back from other programs are rounded.
bool near(int a, int b) { return std::abs(a - b) <= 2; }
} // namespace

const QList<Format> &all()
{
    // Built once, on first use; kA4 and kCustom in the header index into this order.
    static const QList<Format> formats = {
        {QStringLiteral("A4"), mm(210), mm(297)},        {QStringLiteral("A5"), mm(148), mm(210)},
        {QStringLiteral("A6"), mm(105), mm(148)},        {QStringLiteral("Letter"), inches(8.5), inches(11)},
        {QStringLiteral("Legal"), inches(8.5), inches(14)}, {QStringLiteral("80,0x100,0 mm"), mm(80), mm(100)},
    };
    return formats;
}

void apply(RVPageSetup &page, int index)
{
    if (index < 0 || index >= all().size())
        return;
    // The formats are portrait, so the orientation is read before the sizes are overwritten and
    // set again after, so that a landscape page stays landscape.
    const bool landscape = page.isLandscape();
    page.width = all()[index].width;
    page.height = all()[index].height;
    page.setLandscape(landscape);
}

int find(const RVPageSetup &page)
{
    // Short side against width and long side against height: a page turned to landscape still
    // finds its format.
    const int shortSide = std::min(page.width, page.height);
    const int longSide = std::max(page.width, page.height);
    for (int i = 0; i < all().size(); ++i)
        if (near(all()[i].width, shortSide) && near(all()[i].height, longSide))
            return i;
    return -1;
}

bool isUsable(const RVPageSetup &page, QString *reason)
{
    // Writes the translated reason only when one is asked for, and returns false, so each check
    // below ends in one return.
    auto fail = [reason](const char *text) {
        if (reason)
            *reason = QCoreApplication::translate("RVPageFormats", text);
        return false;
    };
    // 1 cm of text at least, so that every line still finds a place.
    constexpr int kMinText = 567;
    if (page.width < kMinText || page.height < kMinText || page.width > 20 * 1440 * 10 || page.height > 20 * 1440 * 10)
        return fail("The paper size is out of range.");
    if (page.leftMargin < 0 || page.rightMargin < 0 || page.topMargin < 0 || page.bottomMargin < 0
        || page.headerDistance < 0 || page.footerDistance < 0)
        return fail("Margins cannot be negative.");
    // Run only once the margins are known to be non-negative, so this measures the real text area
    // against the same minimum.
    if (page.width - page.leftMargin - page.rightMargin < kMinText
        || page.height - page.topMargin - page.bottomMargin < kMinText)
        return fail("The margins leave no room for text on this paper.");
    // Integer division: an odd height's half is rounded down before comparing.
    if (page.headerDistance >= page.height / 2 || page.footerDistance >= page.height / 2)
        return fail("The header or footer distance is larger than half the page.");
    return true;
}

} // namespace RVPageFormats
