/*
 * Packs search hits into compact records and unpacks them on demand. TPackedHits holds one
 * document's hits, with the three context texts of each hit packed back to back in a byte array.
 * TSearchHitStore::Append moves that array into the text pool and rebases each hit's text offset
 * and path index. It records the document once per run of its hits, so At can rebuild a whole
 * TSearchHit from the shared tables.
 */
#include "mainwindow/SearchHitStore.h"

TPackedHits::TPackedHits(const QList<TSearchHit> &hits)
{
    m_hits.reserve(size_t(hits.size()));
    for (const TSearchHit &hit : hits) {
        Hit packed;
        // The group's offset is the array's length before packing, which is where this hit's three
        // texts begin.
        packed.texts = std::uint32_t(m_texts.size());
        const QString texts[] = {hit.Before, hit.Match, hit.After};
        TTextPool::Pack(m_texts, texts, 3);
        packed.startItem = hit.Selection.startItem;
        packed.startOffs = hit.Selection.startOffs;
        packed.endItem = hit.Selection.endItem;
        packed.endOffs = hit.Selection.endOffs;
        // Only hits below the document's own level store a path. The others keep -1 and take no
        // entry.
        if (!hit.Selection.path.isEmpty()) {
            packed.path = int(m_paths.size());
            m_paths.push_back(hit.Selection.path);
        }
        m_hits.push_back(packed);
    }
}

void TPackedHits::resize(qsizetype count)
{
    if (count >= size())
        return;
    // The first dropped hit's offset is where the kept hits' texts end, so truncating there
    // removes exactly the dropped texts.
    const Hit &first = m_hits[size_t(count)];
    m_texts.truncate(qsizetype(first.texts));
    size_t paths = 0;
    // Paths were appended in hit order, so the kept paths are the leading ones. For example,
    // keeping 3 hits with paths -1, 0, 1 leaves 2 paths.
    for (qsizetype i = 0; i < count; ++i)
        paths += m_hits[size_t(i)].path >= 0;
    m_paths.resize(paths);
    m_hits.resize(size_t(count));
}

TPackedHits::operator QList<TSearchHit>() const
{
    // Unpacking goes through a store filled with an empty database, id 0 and an empty file name,
    // so the hits come back without those.
    TSearchHitStore store;
    store.Append(QString(), 0, QString(), *this);
    QList<TSearchHit> hits;
    hits.reserve(store.Size());
    for (qsizetype i = 0; i < store.Size(); ++i)
        hits.append(store.At(i));
    return hits;
}

int TSearchHitStore::documentOf(const QString &databaseName, int docId, const QString &fileName)
{
    // A document's hits come one after another: only the last document is looked at.
    qsizetype database = m_databases.indexOf(databaseName);
    if (database < 0) {
        m_databases.append(databaseName);
        database = m_databases.size() - 1;
    }
    if (!m_documents.empty()) {
        const Document &last = m_documents.back();
        // Only the last record is compared, so documents A, B, A get three records.
        if (last.DocID == docId && last.Database == database && last.FileName == fileName)
            return int(m_documents.size() - 1);
    }
    m_documents.push_back({fileName, docId, int(database)});
    return int(m_documents.size() - 1);
}

void TSearchHitStore::Append(const TSearchHit &hit) { Append(QList<TSearchHit>{hit}); }

void TSearchHitStore::Append(const QList<TSearchHit> &hits)
{
    // Runs of hits in the same document go in together.
    for (qsizetype first = 0, end = 0; first < hits.size(); first = end) {
        const TSearchHit &head = hits[first];
        // The scan stops at the first hit of another document. For example, hits of A, A, B, A
        // give runs of 2, 1 and 1.
        for (end = first + 1; end < hits.size() && hits[end].DocID == head.DocID &&
                              hits[end].Database == head.Database && hits[end].FileName == head.FileName;
             ++end)
            ;
        Append(head.Database, head.DocID, head.FileName, TPackedHits(hits.mid(first, end - first)));
    }
}

void TSearchHitStore::Append(const QString &database, int docId, const QString &fileName, const TPackedHits &hits)
{
    // An empty pack adds no document record.
    if (hits.isEmpty())
        return;
    const auto document = std::uint32_t(documentOf(database, docId, fileName));
    const TTextPool::Place texts = m_texts.KeepPacked(hits.m_texts);
    const auto firstPath = std::int32_t(m_paths.size());
    m_paths.insert(m_paths.end(), hits.m_paths.begin(), hits.m_paths.end());
    for (const TPackedHits::Hit &from : hits.m_hits) {
        Hit packed;
        packed.document = document;
        packed.texts = {texts.block, texts.offset + from.texts};
        packed.startItem = from.startItem;
        packed.startOffs = from.startOffs;
        packed.endItem = from.endItem;
        packed.endOffs = from.endOffs;
        // The pack's path indices are local, so they are shifted by the path count stored before
        // the insert. For example, local index 1 with 5 paths already stored becomes 6.
        packed.path = from.path < 0 ? -1 : firstPath + from.path;
        m_hits.push_back(packed);
    }
}

TSearchHit TSearchHitStore::At(qsizetype index) const
{
    // The index is not checked, so it must be below Size().
    const Hit &packed = m_hits[size_t(index)];
    const Document &document = m_documents[packed.document];
    TSearchHit hit;
    hit.Database = m_databases[document.Database];
    hit.DocID = document.DocID;
    hit.FileName = document.FileName;
    hit.Selection.startItem = packed.startItem;
    hit.Selection.startOffs = packed.startOffs;
    hit.Selection.endItem = packed.endItem;
    hit.Selection.endOffs = packed.endOffs;
    if (packed.path >= 0)
        hit.Selection.path = m_paths[size_t(packed.path)];
    // Indices 0, 1 and 2 follow the order given to Pack: before, match, after.
    hit.Before = m_texts.Text(packed.texts, 0);
    hit.Match = m_texts.Text(packed.texts, 1);
    hit.After = m_texts.Text(packed.texts, 2);
    return hit;
}
