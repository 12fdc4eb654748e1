/*
 * Shows message boxes and text prompts through the small functions below. Each of them passes its
 * request through show() or inputText(). While a scripted answerer is set, that answerer supplies
 * the reply and no window appears. A box's caption is the request's own caption if it has one,
 * otherwise the default caption, otherwise the application's display name. A missing parent
 * becomes the active window.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace Dialogs {
namespace {
// While these test true, every request goes to them instead of a real dialog; setting empty ones
// brings the dialogs back.
Answerer scripted;
InputAnswerer scriptedInput;

QString &defaultCaption()
{
    static QString caption;
    return caption;
}

QMessageBox::StandardButtons toQt(Buttons b)
{
    switch (b) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    }
    // Reached only for a value outside the named cases; it falls back to a plain Ok box.
    return QMessageBox::Ok;
}

QMessageBox::Icon toQt(Kind k)
{
    switch (k) {
    case Kind::Information: return QMessageBox::Information;
    case Kind::Warning: return QMessageBox::Warning;
    case Kind::Error: return QMessageBox::Critical;
    case Kind::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

Answer show(const Request &r, QWidget *parent)
{
    if (scripted)
        return scripted(r);
    const QString caption = !r.caption.isEmpty()        ? r.caption
                          : !defaultCaption().isEmpty() ? defaultCaption()
                                                        : QApplication::applicationDisplayName();
    QMessageBox box(toQt(r.kind), caption,
                    r.text, toQt(r.buttons), parent ? parent : QApplication::activeWindow());
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Any other result, such as a box closed without a button, reads as No for a Yes/No question
    // and as Cancel otherwise.
    default: return r.buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}
} // namespace

void message(const QString &text, QWidget *parent) { show({Kind::Information, QString(), text, Buttons::Ok}, parent); }

void error(const QString &text, QWidget *parent) { show({Kind::Error, QString(), text, Buttons::Ok}, parent); }

Answer ask(const QString &text, const QString &caption, Buttons buttons, QWidget *parent, Kind kind)
{
    return show({kind, caption, text, buttons}, parent);
}

bool inputText(const QString &caption, const QString &prompt, QString *value, QWidget *parent)
{
    if (scriptedInput)
        return scriptedInput(caption, prompt, value);
    bool ok = false;
    // The prompt starts with *value's current text; on cancel *value is left as it was and false
    // is returned.
    const QString text = QInputDialog::getText(parent ? parent : QApplication::activeWindow(), caption, prompt,
                                               QLineEdit::Normal, *value, &ok);
    if (ok)
        *value = text;
    return ok;
}

void setDefaultCaption(const QString &caption) { defaultCaption() = caption; }

void setAnswerer(Answerer answerer) { scripted = std::move(answerer); }

void setInputAnswerer(InputAnswerer answerer) { scriptedInput = std::move(answerer); }

} // namespace Dialogs
