#pragma once

#include "persistence/Audio.h"
#include "persistence/Picture.h"
#include "persistence/Word.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One word of an import file, with the media the importer stores after the words.
struct WordToImport {
    Word word;
    std::optional<Picture> picture;
    std::vector<Audio> audio;
};

// The words of an import file, held packed until they are written: a word takes about the bytes
// of its texts and a few more (a `Word` object takes more than a kilobyte), so a file of a million
// rows fits in a few tens of megabytes. Words go in at the end in file order and come out as new
// objects (`operator[]`, iteration); pictures and recordings, which few words have, are kept beside
// them as objects. Texts are copied byte for byte; the caches of a word (its form without articles,
// its decoded examples) are not kept.
//
// A value type; one thread at a time. Readers fill it; afterwards it is shared read-only.
class ImportWordList {
public:
    // The most words one import takes: far above any real deck (the largest hold tens of
    // thousands), low enough that every list of an import stays well inside the memory of a
    // small machine. The readers refuse a file with more (the message names this figure).
    static constexpr size_t kMaxWords = 2'000'000;

    ImportWordList() = default;
    ImportWordList(std::initializer_list<WordToImport> words);
    ImportWordList(const std::vector<WordToImport>& words);

    size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }

    void push_back(const WordToImport& item);
    // The word at `index`, a new object each time.
    WordToImport operator[](size_t index) const;
    // Its word alone, without the media.
    Word wordAt(size_t index) const;
    bool hasMedia(size_t index) const { return media(index) != nullptr; }
    // Calls `visit(index, picture, audio)` for each word with a picture or recordings, in order.
    template <class Visit>
    void forEachMedia(Visit&& visit) const
    {
        for (const auto& entry : m_media)
            visit(entry.index, entry.picture, entry.audio);
    }
    // Gives the word at `index` its picture (none removes it).
    void setPicture(size_t index, std::optional<Picture> picture);

    // The bytes held, for the checks of memory use.
    size_t bytesUsed() const;

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = WordToImport;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = WordToImport;

        const_iterator(const ImportWordList* list, size_t index)
            : m_list(list)
            , m_index(index)
        {
        }
        WordToImport operator*() const { return (*m_list)[m_index]; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const ImportWordList* m_list;
        size_t m_index;
    };
    const_iterator begin() const { return { this, 0 }; }
    const_iterator end() const { return { this, size() }; }

private:
    struct Media {
        size_t index;
        std::optional<Picture> picture;
        std::vector<Audio> audio;
    };
    const Media* media(size_t index) const;

    // The packed words lie in blocks of about a megabyte, never split between two, so that a growing
    // list never copies them. Each word's entry holds its block (high half) and where it ends there.
    std::string_view bytesOf(size_t index) const;
    std::vector<std::string> m_blocks;
    std::vector<uint64_t> m_ends;
    std::vector<Media> m_media;   // by index, ascending
};

// The stored words an import found for its file, lean: each with its id, its spelling and
// translation as the import screen lists them and the ids of its categories (each distinct id
// kept once for all words).
class ImportMatches {
public:
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    void add(int64_t wordId, std::string_view word, std::string_view translation, const std::vector<std::string>& categoriesIds);

    int64_t wordId(size_t index) const { return m_entries[index].wordId; }
    std::string_view word(size_t index) const;
    std::string_view translation(size_t index) const;
    std::vector<std::string> categoriesIds(size_t index) const;
    bool isInCategory(size_t index, const std::string& categoryId) const;

private:
    struct Entry {
        int64_t wordId;
        uint64_t textStart;
        uint32_t wordLength;
        uint32_t translationLength;
        uint32_t categoriesStart;
        uint32_t categoriesCount;
    };
    std::vector<Entry> m_entries;
    std::string m_text;
    std::vector<uint32_t> m_categoryRefs;
    std::vector<std::string> m_categoryIds;
    std::unordered_map<std::string, uint32_t> m_categoryIndex;
};
