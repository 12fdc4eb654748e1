#pragma once

#include <QString>

// The user's options, kept in Option.ini section [Option].
class TOption {
public:
    bool fAutoLogin = false;
    int fID = 0; // account for the automatic login; -1 none
    QString fPassword;
    int fMaxHistoryCnt = 0;
    int AktualizaceNo = 0; // the update last installed on this workstation
    QString fLanguage;

    void SaveOption(const QString &Path) const; // the file is readable by its owner only
    void LoadOption(const QString &Path);       // a missing file or key gives the defaults
};

extern TOption *ProgramOptions;

// Each character XOR the key, as two upper-case hex digits ("_" and four
// digits for a character above U+00FF).
QString ScrambleText(const QString &Text);
// Reads hex pairs in either case; an odd last digit is ignored. *ok is false
// when the text is not in the scrambled form.
QString UnscrambleText(const QString &Text, bool *ok = nullptr);
