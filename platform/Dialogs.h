#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The one seam over message boxes and small input dialogs. Tests install a
// scripted answerer, so nothing ever blocks a test run.
namespace Dialogs {

enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
enum class Answer { Ok, Yes, No, Cancel };
enum class Kind { Information, Warning, Error, Question };

struct Request {
    Kind kind = Kind::Information;
    QString caption;
    QString text;
    Buttons buttons = Buttons::Ok;
};

// A plain message with an OK button (the program's ShowMessage).
void message(const QString &text, QWidget *parent = nullptr);
// An error message box.
void error(const QString &text, QWidget *parent = nullptr);
// A question; returns the button pressed (closing the box counts as Cancel, or No without Cancel).
Answer ask(const QString &text, const QString &caption, Buttons buttons, QWidget *parent = nullptr,
           Kind kind = Kind::Question);
// A one-line text prompt; false when cancelled.
bool inputText(const QString &caption, const QString &prompt, QString *value, QWidget *parent = nullptr);

// The caption of a box that brings none of its own (the program's name; the
// application's name until it is set).
void setDefaultCaption(const QString &caption);

// Replaces the boxes with a function (tests); an empty function restores them.
using Answerer = std::function<Answer(const Request &)>;
void setAnswerer(Answerer answerer);
using InputAnswerer = std::function<bool(const QString &caption, const QString &prompt, QString *value)>;
void setInputAnswerer(InputAnswerer answerer);

} // namespace Dialogs
