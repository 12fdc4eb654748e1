// Fills freshly created databases with a corpus:
//   velmar-corpus FOLDER --demo           a small corpus worth opening, named as real documents are
//   velmar-corpus FOLDER --fixture        the same corpus with coded file names (DOC001...), for tests
//   velmar-corpus FOLDER --large N [M] [U]
//                                         N documents under M tree nodes, and U user documents
//                                         (a tenth of N unless given) in the users' database (benchmarks)
// The databases are opened through the embedded engine.
#include "tools/corpus/CorpusWriter.h"

#include "platform/VelmarError.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QTextStream>

namespace {

// Word pool for generated text. The large corpus also picks title words from it by index modulo
// its size.
const QStringList kWords = {
    "zákon", "vyhláška", "předpis", "ustanovení", "odstavec", "povinnost", "správce", "dokument", "lhůta",
    "řízení", "úřad", "žádost", "rozhodnutí", "příloha", "evidence", "kontrola", "náklady", "smlouva",
    "oprávnění", "poplatek", "účinnost", "změna", "obec", "kraj", "ministerstvo", "stavba", "voda", "energie",
    "provoz", "bezpečnost", "údaje", "ochrana", "záznam", "platnost", "schválení", "technický", "norma"};

// Draws words with repetition, capitalises the first letter and adds a full stop. words must be at
// least 1, since the first character is indexed.
QString sentence(QRandomGenerator &rng, int words)
{
    QStringList out;
    for (int i = 0; i < words; ++i)
        out.append(kWords[rng.bounded(kWords.size())]);
    QString s = out.join(' ');
    s[0] = s[0].toUpper();
    return s + '.';
}

// withExtras adds a small table and a picture after the second paragraph.
QList<BodyBlock> documentBlocks(QRandomGenerator &rng, const QString &title, int paragraphs, int linkTo,
                                bool withExtras = false)
{
    // Paragraphs 1, 5, 9, ... get a checkpoint named after their index, so any body with two or
    // more paragraphs has "Odstavec 1", the target of other documents' links.
    QList<BodyBlock> blocks{{BodyBlock::Heading, title, {}}};
    for (int p = 0; p < paragraphs; ++p) {
        if (p % 4 == 1)
            blocks.append({BodyBlock::Checkpoint, {}, QStringLiteral("Odstavec %1").arg(p)});
        QString text;
        // Six sentences of 8 to 13 words, as bounded(6) gives 0 to 5.
        for (int s = 0; s < 6; ++s)
            text += sentence(rng, 8 + rng.bounded(6)) + ' ';
        blocks.append({BodyBlock::Paragraph, text.trimmed(), {}});
        if (withExtras && p == 1) {
            blocks.append({BodyBlock::Table, QStringLiteral("Lhůta|Úkon|Odpovídá\n15 dní|Podání žádosti|Žadatel\n"
                                                          "30 dní|Rozhodnutí|Úřad"), {}});
            blocks.append({BodyBlock::Picture, QStringLiteral("Příloha %1").arg(p), {}});
        }
    }
    // linkTo 0 means no link. Otherwise a rule and a link to paragraph 1 of document linkTo close
    // the body.
    if (linkTo > 0) {
        blocks.append({BodyBlock::Rule, {}, {}});
        blocks.append({BodyBlock::Link, QStringLiteral("Související dokument"),
                       QStringLiteral("1:%1\\Odstavec 1").arg(linkTo)});
    }
    return blocks;
}

// Tests name documents by code; the demo shows what a user would see.
enum class DemoNames { Realistic, Coded };

void writeDemo(CorpusWriter &w, DemoNames names)
{
    const bool coded = names == DemoNames::Coded;
    // The fixed seed gives the same text on each run only while the calls drawing from rng keep
    // their order. Adding or moving a document changes the text of everything after it.
    QRandomGenerator rng(20261212);
    w.addAdministrator(1, "Ing.", "Jana", "Dvořáková", "Odbor legislativy", "dvorakova@example.cz");
    w.addAdministrator(2, "Mgr.", "Petr", "Svoboda", "Odbor správy", "svoboda@example.cz");
    w.addAdministrator(3, "", "Eva", "Černá", "Technický odbor", "cerna@example.cz");

    struct Folder { QString name; QStringList docs; QStringList subfolders; };
    const QList<Folder> folders = {
        {"Zákony", {"Zákon o archivnictví", "Zákon o správním řízení", "Zákon o ochraně osobních údajů"},
         {"Novely zákonů", "Prováděcí předpisy"}},
        {"Vyhlášky", {"Vyhláška o evidenci", "Vyhláška o poplatcích", "Vyhláška o technických normách"},
         {"Stavební vyhlášky"}},
        {"Metodické pokyny", {"Pokyn ke spisové službě", "Pokyn k ochraně údajů", "Pokyn ke kontrole"},
         {"Pokyny pro obce", "Pokyny pro kraje"}},
        {"Formuláře", {"Žádost o vydání rozhodnutí", "Oznámení změny", "Plná moc"}, {}},
    };
    int docId = 0, nodeId = 0, update = 0;
    const QDate start(2024, 1, 15);
    auto addDoc = [&](const QString &title) {
        ++docId;
        // Owners cycle 2, 3, 1, ...; paragraphs range 4 to 8; each document links to the one
        // before. Only documents 1 and 2 get the table and picture.
        const int admin = 1 + docId % 3;
        const StoredBody body = makeBody(documentBlocks(rng, title, 4 + docId % 5, docId > 1 ? docId - 1 : 0, docId <= 2));
        w.addDocument(docId, coded ? QStringLiteral("DOC%1").arg(docId, 3, 10, QChar('0')) : title, title, admin,
                      start.addDays(docId * 7), body);
        // Each document gets docId % 3 + 1 history rows, 30 days apart, with update numbers 1 to
        // 6, matching setLastUpdate(6).
        for (int h = 0; h <= docId % 3; ++h) {
            update = 1 + (docId + h) % 6;
            w.addHistory(docId, start.addDays(docId * 7 + h * 30), update,
                         QStringLiteral("Aktualizace %1: %2").arg(update).arg(sentence(rng, 6)));
        }
        return docId;
    };
    int topPos = 0;
    int sharedDoc = 0;
    int firstSubfolder = 0; // holds three parts; the shared document goes fourth
    // Subfolders come first with three part documents each, then the folder's own documents at the
    // next positions. In the first folder, subfolder node 2 holds nodes 3 to 5 (documents 1 to 3),
    // node 6 holds nodes 7 to 9, and documents 7 to 9 sit at nodes 10 to 12, so sharedDoc is
    // document 7.
    for (const Folder &f : folders) {
        const int folderNode = ++nodeId;
        w.addNode(folderNode, 0, ++topPos, 0, f.name);
        int pos = 0;
        for (const QString &sub : f.subfolders) {
            const int subNode = ++nodeId;
            if (!firstSubfolder)
                firstSubfolder = subNode;
            w.addNode(subNode, folderNode, ++pos, 0, sub);
            for (int i = 1; i <= 3; ++i) {
                const QString title = QStringLiteral("%1 – část %2").arg(sub).arg(i);
                w.addNode(++nodeId, subNode, i, addDoc(title), title);
            }
        }
        for (const QString &d : f.docs) {
            const int id = addDoc(d);
            if (!sharedDoc)
                sharedDoc = id;
            w.addNode(++nodeId, folderNode, ++pos, id, d);
        }
    }
    // One document hangs in two places of the tree.
    w.addNode(++nodeId, firstSubfolder, 4, sharedDoc, QStringLiteral("Zákon o archivnictví (odkaz)"));
    // A deleted document stays in DOKUMENTY only.
    ++docId;
    // Taking id 28 after the 27 documents in the tree.
    w.addDocument(docId, coded ? QStringLiteral("DOC-OLD") : QStringLiteral("Zrušený pokyn"), "Zrušený pokyn", 2, start, makeBody({{BodyBlock::Paragraph, "Zrušeno.", {}}}), true);
    w.setLastUpdate(6);
    // The template above folder pages, and the pages of the favourites and history roots.
    // The template stands above folder pages and update overviews alike: only what fits both.
    if (coded)
        w.setBody(0, makeBody({{BodyBlock::Heading, QStringLiteral("VEL-MAR – sbírka předpisů"), {}},
                               {BodyBlock::Paragraph, QStringLiteral("Obsah složky:"), {}}}));
    else
        w.setBody(0, makeBody({{BodyBlock::Heading, QStringLiteral("VEL-MAR – sbírka předpisů"), {}}}));
    w.setBody(-1, makeBody({{BodyBlock::Heading, QStringLiteral("Oblíbené dokumenty"), {}},
                            {BodyBlock::Paragraph, QStringLiteral("Rozbalte uzel a vyberte dokument."), {}}}));
    w.setBody(-2, makeBody({{BodyBlock::Heading, QStringLiteral("Naposledy otevřené dokumenty"), {}},
                            {BodyBlock::Paragraph, QStringLiteral("Rozbalte uzel a vyberte dokument."), {}}}));

    // Only the realistic corpus renames the fixed rows.
    if (!coded) {
        w.renameDocument(0, QStringLiteral("Šablona"), QStringLiteral("Šablona stránek složek"));
        w.renameDocument(-1, QStringLiteral("Oblíbené"), QStringLiteral("Oblíbené dokumenty"));
        w.renameDocument(-2, QStringLiteral("Historie"), QStringLiteral("Naposledy otevřené dokumenty"));
    }

    // One account owns both user documents: the first writable and linking to document 1, the
    // second read-only.
    w.addAccount(1, "novak", "heslo", "Jan", "Novák");
    w.addUserDocument(1, coded ? QStringLiteral("MOJE1") : QStringLiteral("Moje poznámky k archivnictví"), "Moje poznámky k archivnictví", 1,
                      makeBody(documentBlocks(rng, "Moje poznámky k archivnictví", 3, 1)), true, false);
    w.addUserDocument(2, coded ? QStringLiteral("MOJE2") : QStringLiteral("Interní postup"), "Interní postup (jen ke čtení)", 1,
                      makeBody(documentBlocks(rng, "Interní postup", 3, 0)), true, true);
    // 28 documents and 37 nodes give 29 and 38; the other three counts follow the ids written
    // above.
    w.finish(docId + 1, nodeId + 1, 4, 3, 2);
}

// User documents of ten accounts: a third of them public, every fifth of those read-only.
int writeLargeUserDocuments(CorpusWriter &w, QRandomGenerator &rng, int userDocuments)
{
    // Account 1 matches the demo's account. Owners run 1 + d % 10. Public means d divisible by 3,
    // read-only divisible by 15. The returned count lets the caller restart GEN_SPRAVCI_ID.
    constexpr int accounts = 10;
    w.addAccount(1, "novak", "heslo", "Jan", "Novák");
    for (int a = 2; a <= accounts; ++a)
        w.addAccount(a, QStringLiteral("uzivatel%1").arg(a), "heslo", QStringLiteral("Uživatel"),
                     QStringLiteral("Číslo %1").arg(a));
    for (int d = 1; d <= userDocuments; ++d) {
        const QString title = QStringLiteral("Poznámka %1 %2").arg(d).arg(kWords[(d * 7) % kWords.size()]);
        const bool isPublic = d % 3 == 0;
        w.addUserDocument(d, QStringLiteral("U%1").arg(d, 6, 10, QChar('0')), title, 1 + d % accounts,
                          makeBody(documentBlocks(rng, title, 7, 0)), isPublic, isPublic && d % 5 == 0);
    }
    return accounts;
}

void writeLarge(CorpusWriter &w, int documents, int nodes, int userDocuments)
{
    QRandomGenerator rng(4242);
    // Documents take owners 1 + d % 20, which is why finish restarts this generator at 21.
    for (int a = 1; a <= 20; ++a)
        w.addAdministrator(a, "", QStringLiteral("Správce"), QStringLiteral("Číslo %1").arg(a), "Odbor", "");
    const QDate start(2020, 1, 1);
    for (int d = 1; d <= documents; ++d) {
        const QString title = QStringLiteral("Dokument %1 %2").arg(d).arg(kWords[d % kWords.size()]);
        // About 5 kB of text per document: 10,000 documents make some 50 MB.
        w.addDocument(d, QStringLiteral("D%1").arg(d, 6, 10, QChar('0')), title, 1 + d % 20, start.addDays(d % 2000),
                      makeBody(documentBlocks(rng, title, 7, d > 1 ? d - 1 : 0)), d % 97 == 0);
        // Update numbers 1 to 50 match setLastUpdate(50).
        w.addHistory(d, start.addDays(d % 2000), 1 + d % 50, QStringLiteral("Změna %1").arg(d));
    }
    // Folders first (a tenth of the nodes under 20 top folders), then one leaf per document.
    const int folders = std::max(1, nodes - documents);
    // Index 0 counts top-level nodes. Parents never exceed folders, so each node's next position
    // is in range.
    QList<int> childCount(folders + 1, 0);
    int nodeId = 0;
    for (int f = 1; f <= folders; ++f) {
        const int parent = f <= 20 ? 0 : 1 + (f - 21) % 20;
        const int pos = ++childCount[parent == 0 ? 0 : parent];
        w.addNode(++nodeId, parent, pos, 0, QStringLiteral("Složka %1").arg(f));
    }
    for (int d = 1; d <= documents; ++d) {
        // Round-robin over the folders: with 2,000 folders, document 1 goes to folder 2 and
        // document 2,000 to folder 1.
        const int parent = 1 + d % folders;
        w.addNode(++nodeId, parent, ++childCount[parent], d, QStringLiteral("Dokument %1").arg(d));
    }
    w.setLastUpdate(50);
    const int accounts = writeLargeUserDocuments(w, rng, userDocuments);
    w.finish(documents + 1, nodeId + 1, 21, userDocuments + 1, accounts + 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    if (args.size() < 2 || (args[1] != "--demo" && args[1] != "--fixture" && args[1] != "--large")) {
        err << "usage: velmar-corpus FOLDER --demo | --fixture | --large DOCUMENTS [NODES [USER_DOCUMENTS]]\n";
        return 2;
    }
    QString folder = args[0];
    // The folder is joined straight to the file names below, so it needs the slash.
    if (!folder.endsWith('/'))
        folder += '/';
    try {
        DbConnection system("System"), user("User");
        system.Database = folder + "MAINDATA.FDB";
        user.Database = folder + "USERDATA.FDB";
        for (DbConnection *c : {&system, &user}) {
            c->User = "SYSDBA";
            c->Connect();
        }
        CorpusWriter writer(system, user);
        if (args[1] == "--demo" || args[1] == "--fixture") {
            writeDemo(writer, args[1] == "--demo" ? DemoNames::Realistic : DemoNames::Coded);
        } else {
            // Missing counts default to 10,000 documents, six fifths as many nodes and a tenth as
            // many user documents. Text that is not a number reads as 0.
            const int documents = args.value(2, "10000").toInt();
            const int nodes = args.value(3, QString::number(documents * 6 / 5)).toInt();
            const int userDocuments = args.value(4, QString::number(documents / 10)).toInt();
            writeLarge(writer, documents, nodes, userDocuments);
        }
    } catch (const VelmarError &e) {
        err << "velmar-corpus: " << e.message() << '\n';
        return 1;
    }
    return 0;
}
