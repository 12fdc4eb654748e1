/*
 * Stores groups of strings packed back to back in large byte blocks and finds them again by a
 * block number and an offset. Each group is a flag byte telling UTF-16 from UTF-8, a varint count,
 * then each text as a varint byte size and its bytes; Text walks the sizes to reach an index.
 * Blocks only grow until full, so places stay valid, and Take appends another pool's blocks after
 * these.
 */
#include "mainwindow/TextPool.h"

#include "platform/Utf8Text.h"

#include <cstring>

namespace {

void putSize(QByteArray &out, std::uint64_t n)
{
    do {
        // Seven bits a byte, low bits first, with the top bit marking more to come: 300 becomes
        // 0xAC 0x02.
        out.append(char((n & 0x7f) | (n > 0x7f ? 0x80 : 0)));
        n >>= 7;
    } while (n);
}

std::uint64_t getSize(const char *&at)
{
    std::uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = std::uint8_t(*at++);
        n |= std::uint64_t(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return n;
    }
}

} // namespace

void TTextPool::Pack(QByteArray &out, const QString *texts, qsizetype count)
{
    bool utf16 = false;
    // A single string that is not valid UTF-16 makes the whole group store raw UTF-16 units, which
    // UTF-8 could not carry unchanged.
    for (qsizetype i = 0; i < count; ++i)
        utf16 = utf16 || !texts[i].isValidUtf16();
    // [utf16][count] then per text [size in bytes][bytes]
    out.append(char(utf16));
    putSize(out, std::uint64_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray bytes =
            utf16 ? QByteArray(reinterpret_cast<const char *>(texts[i].utf16()), texts[i].size() * 2)
                  : texts[i].toUtf8();
        putSize(out, std::uint64_t(bytes.size()));
        out.append(bytes);
    }
}

QByteArray &TTextPool::roomFor(qsizetype size)
{
    // A group never straddles blocks. When the last block lacks room, a new one of at least
    // BlockBytes or the group's size starts, and the full block gives up its spare capacity.
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < size) {
        if (!m_blocks.empty())
            m_blocks.back().squeeze();
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(BlockBytes, size));
    }
    return m_blocks.back();
}

TTextPool::Place TTextPool::Keep(const QString *texts, qsizetype count)
{
    QByteArray group;
    Pack(group, texts, count);
    return KeepPacked(group);
}

TTextPool::Place TTextPool::KeepPacked(const QByteArray &groups)
{
    QByteArray &block = roomFor(groups.size());
    const Place place{std::uint32_t(m_blocks.size() - 1), std::uint32_t(block.size())};
    block.append(groups.constData(), groups.size()); // within its capacity: the block is not copied
    return place;
}

qsizetype TTextPool::Count(Place place) const
{
    // Skips the flag byte.
    const char *at = m_blocks[place.block].constData() + place.offset + 1;
    return qsizetype(getSize(at));
}

QString TTextPool::Text(Place place, qsizetype index) const
{
    const char *at = m_blocks[place.block].constData() + place.offset;
    const bool utf16 = *at++;
    const auto count = qsizetype(getSize(at));
    if (index < 0 || index >= count)
        return {};
    for (qsizetype i = 0; i < index; ++i)
        at += getSize(at);
    const auto size = qsizetype(getSize(at));
    if (!utf16)
        return Utf8Text::Decode(at, size);
    QString text(size / 2, Qt::Uninitialized);
    std::memcpy(text.data(), at, size_t(size));
    return text;
}

std::uint32_t TTextPool::Take(TTextPool &&other)
{
    const auto first = std::uint32_t(m_blocks.size());
    if (!other.m_blocks.empty())
        other.m_blocks.back().squeeze(); // no room kept that nothing here would fill
    for (QByteArray &block : other.m_blocks)
        m_blocks.push_back(std::move(block));
    other.m_blocks.clear();
    return first;
}
