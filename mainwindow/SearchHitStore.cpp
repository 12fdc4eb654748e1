#include "mainwindow/SearchHitStore.h"

#include <cstring>
#include <tuple>

namespace {

// The three texts as they go into the pool.
QByteArray encode(const QString &text, bool utf16)
{
    if (!utf16)
        return text.toUtf8();
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
}

} // namespace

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

std::pair<std::uint32_t, std::uint32_t> TSearchHitStore::keep(const QByteArray &bytes)
{
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < bytes.size()) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(BlockBytes, bytes.size()));
    }
    QByteArray &block = m_blocks.back();
    const auto offset = std::uint32_t(block.size());
    block.append(bytes); // within its capacity: the block never moves
    return {std::uint32_t(m_blocks.size() - 1), offset};
}

void TSearchHitStore::Append(const TSearchHit &hit)
{
    // A text with a broken surrogate pair would not come back from UTF-8 as it was.
    const bool utf16 = !hit.Before.isValidUtf16() || !hit.Match.isValidUtf16() || !hit.After.isValidUtf16();
    const QByteArray before = encode(hit.Before, utf16);
    const QByteArray match = encode(hit.Match, utf16);
    const QByteArray after = encode(hit.After, utf16);
    Hit packed;
    packed.document = std::uint32_t(documentOf(hit));
    std::tie(packed.block, packed.offset) = keep(before + match + after);
    packed.beforeSize = std::uint32_t(before.size());
    packed.matchSize = std::uint32_t(match.size());
    packed.afterSize = std::uint32_t(after.size());
    packed.startItem = hit.Selection.startItem;
    packed.startOffs = hit.Selection.startOffs;
    packed.endItem = hit.Selection.endItem;
    packed.endOffs = hit.Selection.endOffs;
    if (!hit.Selection.path.isEmpty()) {
        packed.path = int(m_paths.size());
        m_paths.push_back(hit.Selection.path);
    }
    packed.utf16 = utf16;
    m_hits.push_back(packed);
}

void TSearchHitStore::Append(const QList<TSearchHit> &hits)
{
    for (const TSearchHit &hit : hits)
        Append(hit);
}

QString TSearchHitStore::text(const Hit &hit, std::uint32_t from, std::uint32_t size) const
{
    const char *bytes = m_blocks[hit.block].constData() + hit.offset + from;
    if (!hit.utf16)
        return QString::fromUtf8(bytes, size);
    QString text(size / sizeof(char16_t), Qt::Uninitialized);
    std::memcpy(text.data(), bytes, size);
    return text;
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
    hit.Before = text(packed, 0, packed.beforeSize);
    hit.Match = text(packed, packed.beforeSize, packed.matchSize);
    hit.After = text(packed, packed.beforeSize + packed.matchSize, packed.afterSize);
    return hit;
}
