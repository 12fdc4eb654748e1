#pragma once

#include "mainwindow/FullTextSearch.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Search hits packed for a long result list: the document's name and id are
// kept once per run of hits in the same document, the database by number,
// and the three context texts as one piece of a shared text pool (UTF-8, or
// UTF-16 for a text UTF-8 would not give back as it was). A hit costs about
// a third of a TSearchHit this way; At gives each back exactly.
class TSearchHitStore {
public:
    void Append(const TSearchHit &hit);
    void Append(const QList<TSearchHit> &hits);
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
        std::uint32_t block = 0;    // into m_blocks
        std::uint32_t offset = 0;   // of the texts in their block
        std::uint32_t beforeSize = 0, matchSize = 0, afterSize = 0; // in bytes
        std::int32_t startItem = -1, startOffs = 0, endItem = -1, endOffs = 0;
        std::int32_t path = -1; // into m_paths; -1 for the document's own level
        bool utf16 = false;
    };
    static constexpr qsizetype BlockBytes = 1 << 20;

    int documentOf(const TSearchHit &hit);
    // Copies bytes into the pool; where they went.
    std::pair<std::uint32_t, std::uint32_t> keep(const QByteArray &bytes);
    QString text(const Hit &hit, std::uint32_t from, std::uint32_t size) const;

    QStringList m_databases;
    std::vector<Document> m_documents;
    std::vector<Hit> m_hits;
    std::vector<RVDataPath> m_paths;
    std::vector<QByteArray> m_blocks; // filled up to their size, never moved once full
};
