#pragma once

#include <QChar>
#include <QString>

// Link tags: code ":" [number] "\" text. Code 0 a folder page, 1 a document
// (at a checkpoint), 2 a file, 9 an update-history command.

// The code as a number, or -1 for a tag not in the format (a web or e-mail
// address, a longer code, or a code or number that is not an integer). DocID
// and Text are set only when the tag holds them.
int ParseCodeUrl(const QString &Tag, int &DocID, QString &Text);
// True for a tag in the format whose one-character code or number is not an
// integer (a broken link rather than an address).
bool IsBrokenCodeUrl(const QString &Tag);
// Head := S up to the first Separator, S := the rest ("" when there is none).
void CutToken(QString &S, QChar Separator, QString &Head);
bool IsWebAddress(const QString &Text);
bool IsEmailAddress(const QString &Text);
// Replaces every OldChar of S by NewChar.
void ReplaceChar(QString &S, QChar NewChar, QChar OldChar);
