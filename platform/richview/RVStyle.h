#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <Qt>

// One text style of the style sheet: items name it by its index.
struct RVTextStyle {
    QString name;
    QString fontFamily = QStringLiteral("Arial");
    double sizePt = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;
    QColor backColor; // invalid: transparent
    bool jump = false; // a hyperlink style: its items raise the jump event when clicked
    enum VAlign : quint8 { Normal = 0, Subscript = 1, Superscript = 2 };
    VAlign vAlign = Normal;
    int charSpacing = 0; // extra space between characters, twips (may be negative)
    int vShift = 0;      // baseline offset, percent of the font size (positive raises)
    bool hidden = false;
    bool protect = false; // the text cannot be changed in the editor
    bool smallCaps = false;
    bool doubleUnderline = false; // with underline: drawn single, kept for other programs

    bool operator==(const RVTextStyle &) const = default;
    // Same look and behaviour; the name does not count.
    bool sameFormat(const RVTextStyle &other) const;
};

// A paragraph border: drawn around the paragraph when width > 0.
struct RVBorder {
    int width = 0; // pixels
    QColor color = Qt::black;
    int padding = 0; // twips between the border and the text
    bool operator==(const RVBorder &) const = default;
};

// A tab stop, in twips from the left edge of the text area (the page's left
// margin or a cell's left edge), as the ruler shows it.
struct RVTabStop {
    enum Align : quint8 { Left = 0, Center = 1, Right = 2, Decimal = 3 };
    int position = 0;
    Align align = Left;
    bool operator==(const RVTabStop &) const = default;

    // More stops than this, or stops beyond this position, are never a real paragraph's.
    static constexpr int kMaxCount = 64;
    static constexpr int kMaxPosition = 22 * 1440;
    // Sorted by position, one stop per position, within 0..kMaxPosition, at most kMaxCount.
    static QList<RVTabStop> tidy(QList<RVTabStop> stops);
};

// Between stops (and after the last) text jumps to the next multiple of this.
constexpr int kDefaultTabTwips = 720;

// One paragraph style; indents and spacing in twips.
struct RVParaStyle {
    QString name;
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0;
    int firstIndent = 0;
    int rightIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 100; // percent of single spacing
    // Or a height of its own: lines at least, or exactly, lineTwips high.
    enum LineRule : quint8 { Multiple = 0, AtLeast = 1, Exactly = 2 };
    LineRule lineRule = Multiple;
    int lineTwips = 0;
    bool keepTogether = false;
    QColor backColor; // invalid: none
    RVBorder border;
    int listNo = -1; // list style of a bulleted or numbered paragraph; -1 none
    int listLevel = 0;
    QList<RVTabStop> tabs; // tidy (see RVTabStop::tidy)

    bool operator==(const RVParaStyle &) const = default;
    bool sameFormat(const RVParaStyle &other) const;
};

// A list (bullets or numbering). Paragraphs whose style names the same list
// number are counted together in document order, whatever lies between them.
struct RVListStyle {
    enum Kind : quint8 { Bullet = 0, Decimal = 1, LowerAlpha = 2, UpperAlpha = 3, LowerRoman = 4, UpperRoman = 5 };
    Kind kind = Bullet;
    int indent = 360; // twips per level
    int startFrom = 1;
    bool operator==(const RVListStyle &) const = default;
};

// The style sheet: text and paragraph styles by index. The first baseTextCount()
// text styles and baseParaCount() paragraph styles are the program's fixed sheet
// (documents and generated pages refer to them by number) and are never deleted.
class RVStyle
{
public:
    // Text style numbers the program writes by number.
    enum TextStyleNo { tsNormal = 0, tsHeading = 1, tsSubheading = 2, tsCourier = 3, tsJumpArial = 4 };
    enum ParaStyleNo { psLeft = 0, psLeftIndent = 1, psCentered = 2 };

    // The program's sheet: text 0 "Normal", 1 "Heading", 2 "Subheading", 3 "Courier",
    // 4 "Jump Arial"; paragraph 0 "Left", 1 "Left Indent", 2 "Centered".
    static RVStyle standard();

    QList<RVTextStyle> &textStyles() { return m_text; }
    const QList<RVTextStyle> &textStyles() const { return m_text; }
    QList<RVParaStyle> &paraStyles() { return m_para; }
    const QList<RVParaStyle> &paraStyles() const { return m_para; }
    QList<RVListStyle> &listStyles() { return m_lists; }
    const QList<RVListStyle> &listStyles() const { return m_lists; }

    // Out-of-range numbers read as style 0 (or a default style for an empty sheet).
    const RVTextStyle &textStyle(int no) const;
    const RVParaStyle &paraStyle(int no) const;
    bool isJump(int textStyleNo) const;

    int baseTextCount() const { return m_baseText; }
    int baseParaCount() const { return m_basePara; }
    void setBaseCounts(int text, int para);

    // Index of a text style with the same format, appended when there is none.
    int findOrAddTextStyle(const RVTextStyle &style);
    int findOrAddParaStyle(const RVParaStyle &style);
    int findOrAddListStyle(const RVListStyle &style);
    // The hyperlink style made from base text style baseNo (-1: style 0): the base's
    // font with the jump flag, blue and underlined; found or appended.
    int findOrAddHyperlinkStyle(int baseNo = -1);

    bool operator==(const RVStyle &) const = default;

private:
    QList<RVTextStyle> m_text;
    QList<RVParaStyle> m_para;
    QList<RVListStyle> m_lists;
    int m_baseText = 0;
    int m_basePara = 0;
};
