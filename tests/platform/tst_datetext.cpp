/*
 * Checks that ShortDateText writes 11 December 2026 with a four-digit year in Czech, Slovak and US
 * English, each in that locale's own order and separators.
 */
#include "platform/DateText.h"

#include <QLocale>
#include <QTest>

class TstDateText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fourDigitYearInEveryLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("Czech") << "cs_CZ" << "11.12.2026";
        QTest::newRow("Slovak") << "sk_SK" << "11. 12. 2026";
        QTest::newRow("English (US)") << "en_US" << "12/11/2026";
    }
    void fourDigitYearInEveryLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        // Each row sets the default locale before formatting.
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(ShortDateText(QDate(2026, 12, 11)), text);
    }
};

QTEST_GUILESS_MAIN(TstDateText)
#include "tst_datetext.moc"
