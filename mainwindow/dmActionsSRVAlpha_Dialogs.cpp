// The dialogs that the editing commands open (tests replace them, see TEditDialogs).
#include "mainwindow/dmActionsSRVAlpha.h"

#include "platform/Dialogs.h"
#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVLanguage.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using RVEditCommands::PictureProperties;
using RVLanguage::Text;

// Declared ahead because the noteText lambda and the plainText slot in setDefaultDialogs refer to
// it before its definition at the end of the file.
static std::optional<QString> dialogs_plainText(const QString &title, const QString &initial);

namespace {

// Turns menu text into a title by removing the & mnemonic and any ellipsis.
QString caption(Text id) { return RVLanguage::text(id).remove('&').remove(QLatin1String("...")); }

// A dialog with a form and OK / Cancel.
class FormDialog : public QDialog
{
public:
    // Parented to the active window so the dialog opens over it; the helpers below add rows to the
    // form, which sits above the OK/Cancel box.
    explicit FormDialog(Text title) : QDialog(QApplication::activeWindow())
    {
        setObjectName(QStringLiteral("EditCommandDialog"));
        setWindowTitle(caption(title));
        auto *box = new QVBoxLayout(this);
        box->addLayout(form = new QFormLayout);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        box->addWidget(buttons);
    }
    QSpinBox *spin(Text label, int value, int min, int max)
    {
        auto *s = new QSpinBox;
        // The range is set before the value; otherwise a value such as 1440 would first be clamped
        // to the spin box's default range of 0 to 99.
        s->setRange(min, max);
        s->setValue(value);
        form->addRow(RVLanguage::text(label), s);
        return s;
    }
    QCheckBox *check(Text label, bool value)
    {
        auto *c = new QCheckBox(RVLanguage::text(label));
        c->setChecked(value);
        form->addRow(c);
        return c;
    }
    QLineEdit *line(Text label, const QString &value)
    {
        auto *e = new QLineEdit(value);
        form->addRow(RVLanguage::text(label), e);
        return e;
    }
    // Edits the caller's colour in place: the lambdas keep a reference to it, so the QColor must
    // outlive the dialog, as the locals in the border and tableProperties dialogs do.
    QPushButton *colorButton(QColor &color)
    {
        auto *b = new QPushButton(RVLanguage::text(Text::Color));
        // The colour as a swatch beside the caption: a coloured button would hide a dark caption.
        auto show = [b, &color] {
            QPixmap swatch(16, 16);
            // An invalid colour is shown as a transparent swatch.
            swatch.fill(color.isValid() ? color : QColor(Qt::transparent));
            b->setIcon(QIcon(swatch));
        };
        show();
        connect(b, &QPushButton::clicked, this, [this, &color, show] {
            // The picker opens on black when no colour is set yet; cancelling returns an invalid
            // colour, which changes nothing.
            const QColor c = QColorDialog::getColor(color.isValid() ? color : Qt::black, this);
            if (c.isValid())
                color = c, show();
        });
        form->addRow(b);
        return b;
    }
    QFormLayout *form;
};

// The find and replace dialog: stays open while the request is run again and again.
void findDialog(bool replace, const std::function<void(const TEditDialogs::Find &)> &run)
{
    // Modal and blocking until Close is pressed or the window is closed; each action button calls
    // run with the current fields while the dialog stays up.
    QDialog d(QApplication::activeWindow());
    d.setObjectName(replace ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
    d.setWindowTitle(caption(replace ? Text::Replace : Text::Find));
    auto *grid = new QGridLayout(&d);
    auto *what = new QLineEdit;
    what->setObjectName(QStringLiteral("FindText"));
    // The replace field is created in find mode too but never placed in the layout, so replaceWith
    // is then empty.
    auto *with = new QLineEdit;
    with->setObjectName(QStringLiteral("ReplaceText"));
    auto label = [&](Text text, QLineEdit *buddy, int row) {
        auto *l = new QLabel(RVLanguage::text(text));
        l->setBuddy(buddy);
        grid->addWidget(l, row, 0);
        grid->addWidget(buddy, row, 1);
    };
    label(Text::FindWhat, what, 0);
    if (replace)
        label(Text::ReplaceWith, with, 1);
    auto *matchCase = new QCheckBox(RVLanguage::text(Text::MatchCase));
    auto *whole = new QCheckBox(RVLanguage::text(Text::WholeWord));
    auto *up = new QRadioButton(RVLanguage::text(Text::Up));
    auto *down = new QRadioButton(RVLanguage::text(Text::Down));
    // Searching downward is the default direction.
    down->setChecked(true);
    grid->addWidget(matchCase, 2, 0, 1, 2);
    grid->addWidget(whole, 3, 0, 1, 2);
    auto *dir = new QHBoxLayout;
    dir->addWidget(up);
    dir->addWidget(down);
    dir->addStretch();
    grid->addLayout(dir, 4, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    // The button column sits to the right of the fields and spans all five rows.
    grid->addLayout(buttons, 0, 2, 5, 1);
    // Copies the widget pointers and run by value so the button lambdas can call it later. Options
    // go in the order match case, whole word, search upward, and an empty search text sends no
    // request.
    auto request = [=](TEditDialogs::Find::Action action) {
        TEditDialogs::Find f;
        f.text = what->text();
        f.replaceWith = with->text();
        f.options = {matchCase->isChecked(), whole->isChecked(), up->isChecked()};
        f.action = action;
        if (!f.text.isEmpty())
            run(f);
    };
    auto button = [&](Text label, auto action) {
        auto *b = new QPushButton(RVLanguage::text(label).remove(QLatin1String("...")));
        QObject::connect(b, &QPushButton::clicked, &d, [=] { request(action); });
        buttons->addWidget(b);
        return b;
    };
    // Find Next is the default button, so Enter in a field searches again.
    button(Text::FindNext, TEditDialogs::Find::FindNext)->setDefault(true);
    if (replace) {
        button(Text::Replace, TEditDialogs::Find::Replace);
        button(Text::ReplaceAll, TEditDialogs::Find::ReplaceAll);
    }
    auto *close = new QPushButton(RVLanguage::text(Text::Close));
    QObject::connect(close, &QPushButton::clicked, &d, &QDialog::reject);
    buttons->addWidget(close);
    buttons->addStretch();
    d.exec();
}

std::optional<QString> symbolDialog()
{
    QDialog d(QApplication::activeWindow());
    d.setObjectName(QStringLiteral("SymbolDialog"));
    d.setWindowTitle(caption(Text::Symbol));
    auto *box = new QVBoxLayout(&d);
    auto *ranges = new QComboBox;
    // Ranges of characters with their names in English (US), Czech and Slovak.
    struct Block {
        const char *names[3];
        char32_t start;
    };
    // Each block gives only a start point, and the grid always shows the 128 characters from
    // there; Greek, for example, shows 0x0390 through 0x040F.
    const Block blocks[] = {
        {{"Latin-1", "Latinka 1", "Latinka 1"}, 0x00A0},
        {{"Latin Extended-A", "Rozšířená latinka A", "Rozšírená latinka A"}, 0x0100},
        {{"Greek", "Řečtina", "Gréčtina"}, 0x0390},
        {{"Cyrillic", "Cyrilice", "Cyrilika"}, 0x0410},
        {{"Punctuation", "Interpunkce", "Interpunkcia"}, 0x2010},
        {{"Currency", "Měny", "Meny"}, 0x20A0},
        {{"Arrows", "Šipky", "Šípky"}, 0x2190},
        {{"Mathematical", "Matematické znaky", "Matematické znaky"}, 0x2200},
        {{"Box drawing", "Rámečky", "Rámčeky"}, 0x2500},
        {{"Shapes", "Tvary", "Tvary"}, 0x25A0},
        {{"Symbols", "Symboly", "Symboly"}, 0x2600},
        {{"Dingbats", "Ozdobné znaky", "Ozdobné znaky"}, 0x2700}};
    const QString language = RVLanguage::current();
    // Any language other than Czech or Slovak falls back to the English names in column 0.
    const int column = language == QLatin1String("Czech") ? 1 : language == QLatin1String("Slovak") ? 2 : 0;
    for (const Block &block : blocks)
        ranges->addItem(QString::fromUtf8(block.names[column]), uint(block.start));
    box->addWidget(ranges);
    auto *grid = new QGridLayout;
    box->addLayout(grid);
    std::optional<QString> chosen;
    QList<QToolButton *> cells;
    // 128 fixed buttons in 8 rows of 16. Clicking one takes its text as the answer and closes the
    // dialog, so Cancel or closing the window leaves chosen empty.
    for (int i = 0; i < 128; ++i) {
        auto *b = new QToolButton;
        b->setFixedSize(26, 26);
        grid->addWidget(b, i / 16, i % 16);
        QObject::connect(b, &QToolButton::clicked, &d, [&, b] {
            chosen = b->text();
            d.accept();
        });
        cells.append(b);
    }
    // Relabels the same buttons for the selected block instead of rebuilding them, turning each
    // code point into a one-character string.
    auto fill = [&] {
        const char32_t start = ranges->currentData().toUInt();
        for (int i = 0; i < cells.size(); ++i)
            cells[i]->setText(QString::fromUcs4(std::u32string(1, char32_t(start + i)).data(), 1));
    };
    QObject::connect(ranges, &QComboBox::currentIndexChanged, &d, fill);
    fill();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    box->addWidget(buttons);
    d.exec();
    return chosen;
}

} // namespace

void TsrvActionsResource::setDefaultDialogs()
{
    // The picker starts from white when no valid colour is given; a cancelled picker returns an
    // invalid colour, which becomes no value.
    dialogs.color = [](const QColor &initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial.isValid() ? initial : QColor(Qt::white),
                                                QApplication::activeWindow());
        return c.isValid() ? std::optional(c) : std::nullopt;
    };
    dialogs.font = [](const TEditDialogs::FontChoice &initial) -> std::optional<TEditDialogs::FontChoice> {
        // Builds a QFont from the current choice so the dialog opens on it; cancelling is reported
        // through ok and yields no value.
        QFont f(initial.family);
        f.setPointSizeF(initial.sizePt);
        f.setBold(initial.bold);
        f.setItalic(initial.italic);
        f.setUnderline(initial.underline);
        f.setStrikeOut(initial.strikeOut);
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, f, QApplication::activeWindow(), caption(Text::Fonts));
        if (!ok)
            return std::nullopt;
        return TEditDialogs::FontChoice{chosen.family(), chosen.pointSizeF(), chosen.bold(), chosen.italic(),
                                        chosen.underline(), chosen.strikeOut()};
    };
    dialogs.fontEx = [](const RVTextStyle &initial) -> std::optional<RVTextStyle> {
        FormDialog d(Text::FontsAdvanced);
        QSpinBox *spacing = d.spin(Text::CharSpacing, initial.charSpacing, -1440, 1440);
        QSpinBox *offset = d.spin(Text::VShift, initial.vShift, -100, 100);
        auto *vertical = new QComboBox;
        vertical->addItems({caption(Text::AlignBaseline), caption(Text::Subscript), caption(Text::Superscript)});
        // The combo index is cast straight to and from RVTextStyle::VAlign, so the items must stay
        // in the enum's order: baseline, subscript, superscript.
        vertical->setCurrentIndex(int(initial.vAlign));
        d.form->addRow(RVLanguage::text(Text::PictureAlign), vertical);
        QCheckBox *hidden = d.check(Text::Hidden, initial.hidden);
        QCheckBox *protect = d.check(Text::Protected, initial.protect);
        if (d.exec() != QDialog::Accepted)
            return std::nullopt;
        // Starting from the initial style keeps every field the dialog does not show.
        RVTextStyle s = initial;
        s.charSpacing = spacing->value();
        s.vShift = offset->value();
        s.vAlign = RVTextStyle::VAlign(vertical->currentIndex());
        s.hidden = hidden->isChecked();
        s.protect = protect->isChecked();
        return s;
    };
    dialogs.paragraph = [](const RVParaStyle &initial) -> std::optional<RVParaStyle> {
        FormDialog d(Text::ParagraphDlg);
        auto *align = new QComboBox;
        align->addItems({caption(Text::AlignLeft), caption(Text::AlignCenter), caption(Text::AlignRight),
                         caption(Text::Justify)});
        const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
        // The last alignment whose bit is set wins, and with none set the combo stays on left.
        for (int i = 0; i < 4; ++i)
            if (initial.alignment & aligns[i])
                align->setCurrentIndex(i);
        d.form->addRow(RVLanguage::text(Text::ParaAlign), align);
        // Twips shown as points, the unit of paragraph dialogs.
        QSpinBox *left = d.spin(Text::LeftIndent, initial.leftIndent / 20, 0, 1584);
        QSpinBox *right = d.spin(Text::RightIndent, initial.rightIndent / 20, 0, 1584);
        QSpinBox *first = d.spin(Text::FirstLine, initial.firstIndent / 20, -1584, 1584);
        QSpinBox *before = d.spin(Text::SpaceBefore, initial.spaceBefore / 20, 0, 1584);
        QSpinBox *after = d.spin(Text::SpaceAfter, initial.spaceAfter / 20, 0, 1584);
        // Line spacing is passed through without unit conversion.
        QSpinBox *lines = d.spin(Text::LineSpacing, initial.lineSpacing, 50, 500);
        QCheckBox *keep = d.check(Text::KeepTogether, initial.keepTogether);
        if (d.exec() != QDialog::Accepted)
            return std::nullopt;
        RVParaStyle p = initial;
        p.alignment = aligns[align->currentIndex()];
        // Points go back to twips by multiplying by 20. The division on the way in truncates, so
        // 370 twips shows as 18 pt and comes back as 360.
        p.leftIndent = left->value() * 20;
        p.rightIndent = right->value() * 20;
        p.firstIndent = first->value() * 20;
        p.spaceBefore = before->value() * 20;
        p.spaceAfter = after->value() * 20;
        p.lineSpacing = lines->value();
        p.keepTogether = keep->isChecked();
        return p;
    };
    dialogs.border = [](const RVBorder &initial) -> std::optional<RVBorder> {
        FormDialog d(Text::ParaBorder);
        QSpinBox *width = d.spin(Text::Width, initial.width, 0, 10);
        QColor color = initial.color;
        d.colorButton(color);
        if (d.exec() != QDialog::Accepted)
            return std::nullopt;
        RVBorder b = initial;
        b.width = width->value();
        b.color = color;
        // A border with a width gets at least 60 padding, so width 2 with padding 0 comes back
        // with padding 60; a width of 0 clears the padding.
        b.padding = b.width ? std::max(b.padding, 60) : 0;
        return b;
    };
    dialogs.hyperlink = [](const TEditDialogs::Link &initial) -> std::optional<TEditDialogs::Link> {
        FormDialog d(Text::Hyperlink);
        QLineEdit *text = d.line(Text::LinkText, initial.text);
        QLineEdit *target = d.line(Text::LinkTarget, initial.target);
        if (d.exec() != QDialog::Accepted)
            return std::nullopt;
        return TEditDialogs::Link{text->text(), target->text()};
    };
    dialogs.symbol = symbolDialog;
    dialogs.pictureFile = [](const QString &defaultExt) -> std::optional<QString> {
        QStringList patterns;
        // The filter lists every format QImageReader can read, such as *.png or *.jpg, under one
        // entry.
        for (const QByteArray &f : QImageReader::supportedImageFormats())
            patterns.append(QStringLiteral("*.") + QString::fromLatin1(f));
        QFileDialog d(QApplication::activeWindow(), caption(Text::Picture));
        d.setNameFilter(caption(Text::PastePicture) + QStringLiteral(" (") + patterns.join(' ') + ')');
        d.setDefaultSuffix(defaultExt);
        d.setFileMode(QFileDialog::ExistingFile);
        // Cancelling or an empty selection yields no value; otherwise only the first selected file
        // is used.
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
            return std::nullopt;
        return d.selectedFiles().first();
    };
    dialogs.noteText = [](bool endnote) -> std::optional<QString> {
        return dialogs_plainText(caption(endnote ? Text::Endnote : Text::Footnote), QString());
    };
    dialogs.tableSize = []() -> std::optional<QSize> {
        FormDialog d(Text::InsertTable);
        QSpinBox *rows = d.spin(Text::Rows, 2, 1, 1000);
        QSpinBox *cols = d.spin(Text::Columns, 2, 1, 100);
        if (d.exec() != QDialog::Accepted)
            return std::nullopt;
        // Width carries the column count and height the row count.
        return QSize(cols->value(), rows->value());
    };
    dialogs.tableProperties = [](const RVTable &initial) -> std::optional<RVTable> {
        FormDialog d(Text::TableProperties);
        QSpinBox *border = d.spin(Text::BorderWidth, initial.borderWidth, 0, 20);
        QSpinBox *padding = d.spin(Text::CellPadding, initial.cellPadding, 0, 100);
        QColor color = initial.borderColor;
        d.colorButton(color);
        if (d.exec() != QDialog::Accepted)
            return std::nullopt;
        RVTable t = initial;
        t.borderWidth = border->value();
        t.cellPadding = padding->value();
        t.borderColor = color;
        return t;
    };
    dialogs.pictureProperties = [](const PictureProperties &initial) -> std::optional<PictureProperties> {
        FormDialog d(Text::ObjectProperties);
        // Both sides are limited to 1 through RVBodyFormat::kMaxPictureSide.
        const int most = RVBodyFormat::kMaxPictureSide;
        QSpinBox *width = d.spin(Text::PictureWidth, initial.size.width(), 1, most);
        QSpinBox *height = d.spin(Text::PictureHeight, initial.size.height(), 1, most);
        QCheckBox *keep = d.check(Text::KeepRatio, true);
        auto *align = new QComboBox;
        align->addItems({caption(Text::AlignBaseline), caption(Text::AlignMiddle), caption(Text::AlignTop),
                         caption(Text::AlignBottom)});
        align->setCurrentIndex(int(initial.align));
        d.form->addRow(RVLanguage::text(Text::PictureAlign), align);
        // Keeping the ratio of the picture itself, or of its shown size when it cannot be read.
        const QSize ratio = initial.naturalSize.isValid() && !initial.naturalSize.isEmpty() ? initial.naturalSize
                                                                                            : initial.size;
        // Stops the two handlers below from feeding each other: while one side is being set from
        // the other, that side's handler returns at once.
        bool syncing = false;
        auto follow = [&](QSpinBox *from, QSpinBox *to, int num, int den) {
            QObject::connect(from, &QSpinBox::valueChanged, &d, [&, from, to, num, den] {
                if (syncing || !keep->isChecked() || den <= 0)
                    return;
                syncing = true;
                // Scales by the ratio and rounds. With a 400×300 ratio, a width of 200 sets the
                // height to round(200×300/400) = 150, clamped to 1..most; a zero ratio side skips
                // the update.
                to->setValue(std::clamp(int(std::lround(double(from->value()) * num / den)), 1, most));
                syncing = false;
            });
        };
        follow(width, height, ratio.height(), ratio.width());
        follow(height, width, ratio.width(), ratio.height());
        if (d.exec() != QDialog::Accepted)
            return std::nullopt;
        PictureProperties out = initial;
        out.size = QSize(width->value(), height->value());
        // The combo position is cast to RVVAlign, so the items must follow that enum: baseline,
        // middle, top, bottom.
        out.align = RVVAlign(align->currentIndex());
        return out;
    };
    dialogs.plainText = dialogs_plainText;
    dialogs.pasteFormat = [](const QStringList &formats) -> std::optional<int> {
        bool ok = false;
        const QString choice = QInputDialog::getItem(QApplication::activeWindow(), caption(Text::PasteSpecial),
                                                     RVLanguage::text(Text::PasteAs), formats, 0, false, &ok);
        if (!ok)
            return std::nullopt;
        // Returns the chosen item's position in the list, which the caller casts to a paste
        // format.
        return int(formats.indexOf(choice));
    };
    dialogs.find = findDialog;
    dialogs.info = [](const QString &text, const QString &title) { InfoMessageBox(text, title); };
}

static std::optional<QString> dialogs_plainText(const QString &title, const QString &initial)
{
    // A multi-line text editor with OK/Cancel; Cancel yields no value, while OK may return an
    // empty string.
    QDialog d(QApplication::activeWindow());
    d.setObjectName(QStringLiteral("TextDialog"));
    d.setWindowTitle(title);
    auto *box = new QVBoxLayout(&d);
    auto *edit = new QPlainTextEdit(initial);
    box->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    box->addWidget(buttons);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->toPlainText();
}

void InfoMessageBox(const QString &Text, const QString &Caption)
{
    // An information box with only an OK button, over the active window.
    Dialogs::ask(Text, Caption, Dialogs::Buttons::Ok, QApplication::activeWindow(), Dialogs::Kind::Information);
}
