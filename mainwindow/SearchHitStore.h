#pragma once

#include "mainwindow/FullTextSearch.h"
#include "mainwindow/TextPool.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// One document's hits packed where they are found (on a searching thread):
// their context texts in the form TTextPool keeps them, so the result list
// takes them without converting a text. It gives back the hits it holds,
// without the document's name, id and database, which the list adds.
class TPackedHits {
public:
    TPackedHits() = default;
    TPackedHits(const QList<TSearchHit> &hits); // NOLINT: the hits as found, packed
    qsizetype size() const { return qsizetype(m_hits.size()); }
    bool isEmpty() const { return m_hits.empty(); }
    // Keeps the first count hits.
    void resize(qsizetype count);
    operator QList<TSearchHit>() const; // NOLINT: unpacked, for whoever wants them whole

private:
    friend class TSearchHitStore;
    struct Hit {
        std::uint32_t texts = 0; // offset of the group in m_texts: before, match, after
        std::int32_t startItem = -1, startOffs = 0, endItem = -1, endOffs = 0;
        std::int32_t path = -1; // into m_paths; -1 for the document's own level
    };
    QByteArray m_texts;
    std::vector<Hit> m_hits;
    std::vector<RVDataPath> m_paths;
};

// Search hits packed for a long result list: the document's name and id are
// kept once per run of hits in the same document, the database by number,
// and the three context texts together in a text pool. A hit costs about a
// third of a TSearchHit this way; At gives each back exactly.
class TSearchHitStore {
public:
    void Append(const TSearchHit &hit);
    void Append(const QList<TSearchHit> &hits);
    // One document's hits packed elsewhere, in the order found.
    void Append(const QString &database, int docId, const QString &fileName, const TPackedHits &hits);
    qsizetype Size() const { return qsizetype(m_hits.size()); }
    TSearchHit At(qsizetype index) const;
    void Clear() { *this = {}; }

private:
    struct Document {
        QString FileName;
        int DocID = 0;
        int Database = 0; // into m_databases
    };
    struct Hit {
        std::uint32_t document = 0; // into m_documents
        TTextPool::Place texts;     // before, match, after
        std::int32_t startItem = -1, startOffs = 0, endItem = -1, endOffs = 0;
        std::int32_t path = -1; // into m_paths; -1 for the document's own level
    };

    int documentOf(const QString &database, int docId, const QString &fileName);

    QStringList m_databases;
    std::vector<Document> m_documents;
    std::vector<Hit> m_hits;
    std::vector<RVDataPath> m_paths;
    TTextPool m_texts;
};
