#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Short texts kept for long lists without a heap block each: a group of
// texts goes into a shared block as UTF-8 (UTF-16 when UTF-8 would not give
// them back as they were, as with a broken surrogate pair), with their
// lengths. A group is found again by its place.
class TTextPool {
public:
    struct Place {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
    };

    Place Keep(const QString *texts, qsizetype count);
    // Puts a group in the form Keep keeps it at the end of out, so another
    // thread can pack texts that KeepPacked later takes without converting.
    static void Pack(QByteArray &out, const QString *texts, qsizetype count);
    // Keeps groups packed one after another by Pack, as they stand: the
    // group at offset o of groups is then at {place.block, place.offset + o}.
    Place KeepPacked(const QByteArray &groups);
    // The index-th text of the group at place; empty past its last text.
    QString Text(Place place, qsizetype index) const;
    qsizetype Count(Place place) const;
    // Takes over the blocks of other; a place of other is then found
    // with Moved(place, Take's result).
    std::uint32_t Take(TTextPool &&other);
    static Place Moved(Place place, std::uint32_t firstBlock) { return {place.block + firstBlock, place.offset}; }

private:
    // Room for size more bytes in the last block.
    QByteArray &roomFor(qsizetype size);

    static constexpr qsizetype BlockBytes = 1 << 20;
    std::vector<QByteArray> m_blocks; // filled up to their capacity, never grown past it
};
