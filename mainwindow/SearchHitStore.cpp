#include "mainwindow/SearchHitStore.h"

int TSearchHitStore::documentOf(const TSearchHit &hit)
{
    // A document's hits come one after another: only the last document is looked at.
    qsizetype database = m_databases.indexOf(hit.Database);
    if (database < 0) {
        m_databases.append(hit.Database);
        database = m_databases.size() - 1;
    }
    if (!m_documents.empty()) {
        const Document &last = m_documents.back();
        if (last.DocID == hit.DocID && last.Database == database && last.FileName == hit.FileName)
            return int(m_documents.size() - 1);
    }
    m_documents.push_back({hit.FileName, hit.DocID, int(database)});
    return int(m_documents.size() - 1);
}

void TSearchHitStore::Append(const TSearchHit &hit)
{
    Hit packed;
    packed.document = std::uint32_t(documentOf(hit));
    const QString texts[] = {hit.Before, hit.Match, hit.After};
    packed.texts = m_texts.Keep(texts, 3);
    packed.startItem = hit.Selection.startItem;
    packed.startOffs = hit.Selection.startOffs;
    packed.endItem = hit.Selection.endItem;
    packed.endOffs = hit.Selection.endOffs;
    if (!hit.Selection.path.isEmpty()) {
        packed.path = int(m_paths.size());
        m_paths.push_back(hit.Selection.path);
    }
    m_hits.push_back(packed);
}

void TSearchHitStore::Append(const QList<TSearchHit> &hits)
{
    for (const TSearchHit &hit : hits)
        Append(hit);
}

TSearchHit TSearchHitStore::At(qsizetype index) const
{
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
    hit.Before = m_texts.Text(packed.texts, 0);
    hit.Match = m_texts.Text(packed.texts, 1);
    hit.After = m_texts.Text(packed.texts, 2);
    return hit;
}
