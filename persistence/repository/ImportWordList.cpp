/*
 * Holds words to import in a compact packed form and recovers them on demand, plus a table of
 * database matches for the import. Each word is packed into a byte string and appended to large
 * shared blocks, with its block and end offset stored in one 64-bit entry. Pictures and audio are
 * kept apart in a list sorted by word index. ImportMatches stores word and translation text in one
 * shared string and stores each distinct category id only once, referring to it by position.
 */
#include "persistence/repository/ImportWordList.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Blocks are reserved at 1 MiB, or larger for a single packed word that needs more.
constexpr size_t kBlockSize = size_t(1) << 20;

// A packed word: the mask of the fields present (a variable-length integer), the spelling, then
// each present field in the order of the tables below. Texts are a length and their bytes,
// integers variable-length (zigzag), eases their eight bytes.
using TextField = std::optional<std::string> Word::*;
constexpr TextField kTexts[] = {
    &Word::rus, &Word::eng, &Word::tur, &Word::transcription, &Word::examplesRus, &Word::examplesEng, &Word::examplesTur,
    &Word::extSource, &Word::extSourceId, &Word::spa, &Word::examplesSpa, &Word::por, &Word::examplesPor, &Word::ita,
    &Word::examplesIta, &Word::fra, &Word::examplesFra, &Word::ukr, &Word::examplesUkr,
};
using OptionalNumber = std::optional<int64_t> Word::*;
constexpr OptionalNumber kOptionalNumbers[] = {
    &Word::partsOfSpeech, &Word::region, &Word::pictureId, &Word::id, &Word::tsLastRecognition, &Word::tsLastReproduction,
    &Word::intervalRecognition, &Word::intervalReproduction,
};
using Number = int64_t Word::*;
constexpr Number kNumbers[] = {
    &Word::queueRecognition, &Word::queueReproduction, &Word::stepRecognition, &Word::stepReproduction,
    &Word::failsRecognition, &Word::failsReproduction,
};
using Real = double Word::*;
constexpr Real kReals[] = { &Word::efRecognition, &Word::efReproduction };

constexpr size_t kTextCount = std::size(kTexts);
constexpr size_t kOptionalCount = std::size(kOptionalNumbers);
constexpr size_t kNumberCount = std::size(kNumbers);
// The presence mask is one 64-bit varint, so at most 64 fields can be flagged; the tables hold 35.
static_assert(kTextCount + kOptionalCount + kNumberCount + std::size(kReals) <= 64);

// Writes seven bits per byte, lowest first, and sets the high bit on every byte except the last.
// For example, 300 is written as 0xAC 0x02.
void putVarint(std::string& out, uint64_t value)
{
    while (value >= 0x80) {
        out.push_back(char(value | 0x80));
        value >>= 7;
    }
    out.push_back(char(value));
}

// Reading throws when the bytes run out, or when ten bytes (shift reaching 64) have been read
// without an ending byte.
uint64_t getVarint(std::string_view bytes, size_t& at)
{
    uint64_t value = 0;
    for (int shift = 0; at < bytes.size() && shift < 64; shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        value |= uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
    }
    throw std::logic_error("packed import word is cut short");
}

// Maps signed to unsigned so that small negative numbers stay short: 0→0, -1→1, 1→2, -2→3.
// unzigzag reverses it.
uint64_t zigzag(int64_t value) { return (uint64_t(value) << 1) ^ uint64_t(value >> 63); }
int64_t unzigzag(uint64_t value) { return int64_t(value >> 1) ^ -int64_t(value & 1); }

void putText(std::string& out, std::string_view text)
{
    putVarint(out, text.size());
    out.append(text);
}

std::string_view getText(std::string_view bytes, size_t& at)
{
    const size_t length = getVarint(bytes, at);
    // getVarint leaves at no greater than the size, so the subtraction cannot wrap.
    if (length > bytes.size() - at)
        throw std::logic_error("packed import word is cut short");
    auto text = bytes.substr(at, length);
    at += length;
    return text;
}

// Fields stored as optionals are flagged when set. Plain numbers and reals are flagged only when
// they differ from a default-constructed Word, so default values take no bytes. The write order
// must match the bit order used by unpack.
std::string pack(const Word& word)
{
    const Word fresh;
    uint64_t mask = 0;
    size_t bit = 0;
    for (auto field : kTexts)
        mask |= uint64_t((word.*field).has_value()) << bit++;
    for (auto field : kOptionalNumbers)
        mask |= uint64_t((word.*field).has_value()) << bit++;
    for (auto field : kNumbers)
        mask |= uint64_t(word.*field != fresh.*field) << bit++;
    for (auto field : kReals)
        mask |= uint64_t(word.*field != fresh.*field) << bit++;

    std::string out;
    putVarint(out, mask);
    putText(out, word.word());
    bit = 0;
    for (auto field : kTexts)
        if (mask >> bit++ & 1)
            putText(out, *(word.*field));
    for (auto field : kOptionalNumbers)
        if (mask >> bit++ & 1)
            putVarint(out, zigzag(*(word.*field)));
    for (auto field : kNumbers)
        if (mask >> bit++ & 1)
            putVarint(out, zigzag(word.*field));
    for (auto field : kReals) {
        if (mask >> bit++ & 1) {
            char bytes[sizeof(double)];
            std::memcpy(bytes, &(word.*field), sizeof bytes);
            out.append(bytes, sizeof bytes);
        }
    }
    return out;
}

Word unpack(std::string_view bytes)
{
    Word word;
    size_t at = 0;
    const uint64_t mask = getVarint(bytes, at);
    word.setWord(std::string(getText(bytes, at)));
    // wordWithoutArticles is not packed, so it is cleared after setWord and the word starts
    // without it.
    word.wordWithoutArticles.reset();
    size_t bit = 0;
    for (auto field : kTexts)
        if (mask >> bit++ & 1)
            word.*field = std::string(getText(bytes, at));
    for (auto field : kOptionalNumbers)
        if (mask >> bit++ & 1)
            word.*field = unzigzag(getVarint(bytes, at));
    // Plain numbers not present keep the default-constructed Word's values, which is what pack
    // compared them against.
    for (auto field : kNumbers)
        if (mask >> bit++ & 1)
            word.*field = unzigzag(getVarint(bytes, at));
    for (auto field : kReals) {
        if (mask >> bit++ & 1) {
            if (bytes.size() - at < sizeof(double))
                throw std::logic_error("packed import word is cut short");
            std::memcpy(&(word.*field), bytes.data() + at, sizeof(double));
            at += sizeof(double);
        }
    }
    return word;
}

} // namespace

ImportWordList::ImportWordList(std::initializer_list<WordToImport> words)
{
    for (const auto& word : words)
        push_back(word);
}

ImportWordList::ImportWordList(const std::vector<WordToImport>& words)
{
    for (const auto& word : words)
        push_back(word);
}

// Starts a new block when the packed word would go past the last block's capacity. It then records
// the entry as (block index << 32) | end offset within the block, for example block 2 ending at
// byte 900 gives 0x0000000200000384. Media is recorded only for words that have a picture or
// audio, and always at the newest index, which keeps m_media sorted.
void ImportWordList::push_back(const WordToImport& item)
{
    const std::string packed = pack(item.word);
    if (m_blocks.empty() || m_blocks.back().size() + packed.size() > m_blocks.back().capacity()) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(kBlockSize, packed.size()));
    }
    m_blocks.back().append(packed);
    m_ends.push_back(uint64_t(m_blocks.size() - 1) << 32 | uint64_t(m_blocks.back().size()));
    if (item.picture || !item.audio.empty())
        m_media.push_back({ m_ends.size() - 1, item.picture, item.audio });
}

// A word starts where the previous entry ended if that entry is in the same block, and at 0 if it
// is the first word of its block. at() throws for an index past the end.
std::string_view ImportWordList::bytesOf(size_t index) const
{
    const uint64_t entry = m_ends.at(index);
    const size_t block = size_t(entry >> 32);
    const size_t end = size_t(entry & 0xFFFFFFFFu);
    size_t start = 0;
    if (index > 0 && (m_ends[index - 1] >> 32) == block)
        start = size_t(m_ends[index - 1] & 0xFFFFFFFFu);
    return std::string_view(m_blocks[block]).substr(start, end - start);
}

Word ImportWordList::wordAt(size_t index) const
{
    return unpack(bytesOf(index));
}

WordToImport ImportWordList::operator[](size_t index) const
{
    WordToImport item { wordAt(index), std::nullopt, {} };
    if (const auto* found = media(index)) {
        item.picture = found->picture;
        item.audio = found->audio;
    }
    return item;
}

const ImportWordList::Media* ImportWordList::media(size_t index) const
{
    // Binary search that relies on m_media staying sorted by index. It returns null when the word
    // has no media entry.
    auto it = std::lower_bound(m_media.begin(), m_media.end(), index, [](const Media& media, size_t i) { return media.index < i; });
    return it != m_media.end() && it->index == index ? &*it : nullptr;
}

// Adds a media entry at its sorted position when the word has none, so later media() lookups still
// work. Passing nullopt clears the picture but keeps the entry.
void ImportWordList::setPicture(size_t index, std::optional<Picture> picture)
{
    if (index >= size())
        throw std::out_of_range("no import word at this index");
    auto it = std::lower_bound(m_media.begin(), m_media.end(), index, [](const Media& media, size_t i) { return media.index < i; });
    if (it == m_media.end() || it->index != index)
        it = m_media.insert(it, Media { index, std::nullopt, {} });
    it->picture = std::move(picture);
}

// Counts the object itself, the capacity of each container and each block's buffer.
size_t ImportWordList::bytesUsed() const
{
    size_t bytes = sizeof(*this) + m_ends.capacity() * sizeof(uint64_t) + m_blocks.capacity() * sizeof(std::string)
        + m_media.capacity() * sizeof(Media);
    for (const auto& block : m_blocks)
        bytes += block.capacity();
    return bytes;
}

// The word and translation are appended back to back, and the entry records where they start and
// how long each is. Each category id is stored once in m_categoryIds; m_categoryRefs holds its
// positions for this entry, starting at categoriesStart.
void ImportMatches::add(int64_t wordId, std::string_view word, std::string_view translation, const std::vector<std::string>& categoriesIds)
{
    Entry entry { wordId, m_text.size(), uint32_t(word.size()), uint32_t(translation.size()), uint32_t(m_categoryRefs.size()),
        uint32_t(categoriesIds.size()) };
    m_text.append(word);
    m_text.append(translation);
    for (const auto& id : categoriesIds) {
        auto [it, added] = m_categoryIndex.emplace(id, uint32_t(m_categoryIds.size()));
        if (added)
            m_categoryIds.push_back(id);
        m_categoryRefs.push_back(it->second);
    }
    m_entries.push_back(entry);
}

std::string_view ImportMatches::word(size_t index) const
{
    const auto& entry = m_entries[index];
    return std::string_view(m_text).substr(entry.textStart, entry.wordLength);
}

std::string_view ImportMatches::translation(size_t index) const
{
    const auto& entry = m_entries[index];
    return std::string_view(m_text).substr(entry.textStart + entry.wordLength, entry.translationLength);
}

std::vector<std::string> ImportMatches::categoriesIds(size_t index) const
{
    const auto& entry = m_entries[index];
    std::vector<std::string> ids;
    for (uint32_t i = 0; i < entry.categoriesCount; ++i)
        ids.push_back(m_categoryIds[m_categoryRefs[entry.categoriesStart + i]]);
    return ids;
}

// An id never added to any entry returns false without scanning. Otherwise only this entry's own
// references are searched for the id's position.
bool ImportMatches::isInCategory(size_t index, const std::string& categoryId) const
{
    auto found = m_categoryIndex.find(categoryId);
    if (found == m_categoryIndex.end())
        return false;
    const auto& entry = m_entries[index];
    const auto* first = m_categoryRefs.data() + entry.categoriesStart;
    return std::find(first, first + entry.categoriesCount, found->second) != first + entry.categoriesCount;
}
