// The memory an import takes, counted by this program's own operator new: every C++ allocation
// of the reader, the repository and the words goes through it (SQLite's own pages do not).

#include "TransferFixture.h"

#include "core/Localization.h"
#include "transfer/CSVWordsReader.h"
#include "transfer/TransferFiles.h"
#include "transfer/TransferMessages.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int64_t> g_liveBytes { 0 };
std::atomic<int64_t> g_peakBytes { 0 };

void countAllocation(void* block)
{
    const int64_t live = g_liveBytes += int64_t(malloc_usable_size(block));
    int64_t peak = g_peakBytes.load();
    while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live)) {
    }
}

} // namespace

void* operator new(size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    countAllocation(block);
    return block;
}

void operator delete(void* block) noexcept
{
    if (!block)
        return;
    g_liveBytes -= int64_t(malloc_usable_size(block));
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    operator delete(block);
}

namespace {

class ImportMemoryTest : public TransferTest {
protected:
    ImportMemoryTest() { addCategory("target", "Цель", true, true); }

    // The most memory held at once above what was held before, while a CSV file of `rows` rows is
    // read, prepared and imported.
    int64_t peakGrowthOfImport(int rows)
    {
        const auto path = temp / ("rows" + std::to_string(rows) + ".csv");
        {
            std::string text;
            for (int i = 0; i < rows; ++i)
                text += "Wort" + std::to_string(i) + "x" + std::to_string(rows) + ";слово " + std::to_string(i) + "\n";
            writeFile(path, text);
        }
        const int64_t before = g_liveBytes;
        g_peakBytes = before;
        {
            auto data = valueOf(reader.read(path.string()));
            std::shared_ptr<const ImportWordList> words(data, &data->words);
            auto prepared = valueOf(repository.prepareImport(words, {}));
            auto ids = valueOf(repository.importWords(words, prepared, "target", {}));
            EXPECT_EQ(ids->size(), size_t(rows));
        }
        return g_peakBytes - before;
    }

    CSVWordsReader reader { settings };
};

} // namespace

// A file of four times the rows takes only a few bytes more per row: the words wait packed, and
// the repository unpacks, inserts and links a bounded batch of them at a time. (Holding each row
// as a word object took over a kilobyte per row.)
TEST_F(ImportMemoryTest, MemoryGrowsByAFewBytesPerRow)
{
    const int64_t small = peakGrowthOfImport(5'000);
    const int64_t large = peakGrowthOfImport(20'000);
    const double perRow = double(large - small) / 15'000;
    EXPECT_LT(perRow, 160) << "small " << small << " B, large " << large << " B";
    EXPECT_GT(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'target'"), 24'999);
}

// The words of a file are packed: a row of two short texts takes a few dozen bytes.
TEST(ImportWordListTest, ShortWordsTakeAFewDozenBytes)
{
    ImportWordList words;
    for (int i = 0; i < 100'000; ++i) {
        WordToImport item;
        item.word.setWord("Wort" + std::to_string(i));
        item.word.rus = "слово " + std::to_string(i);
        words.push_back(item);
    }
    EXPECT_LT(double(words.bytesUsed()) / double(words.size()), 48.0);
}

// Every field of a word comes out as it went in, with its picture and recordings.
TEST(ImportWordListTest, WordsComeOutAsTheyWentIn)
{
    WordToImport full;
    Word& w = full.word;
    w.setWord("der Tisch");
    int64_t n = 1;
    for (auto* field : { &w.extSource, &w.extSourceId, &w.transcription, &w.rus, &w.examplesRus, &w.eng, &w.examplesEng, &w.tur,
             &w.examplesTur, &w.spa, &w.examplesSpa, &w.por, &w.examplesPor, &w.ita, &w.examplesIta, &w.fra, &w.examplesFra, &w.ukr,
             &w.examplesUkr })
        *field = "text " + std::to_string(n) + std::string(size_t(n) * 9, 'x'), ++n;
    for (auto* field : { &w.id, &w.partsOfSpeech, &w.region, &w.pictureId, &w.tsLastRecognition, &w.tsLastReproduction,
             &w.intervalRecognition, &w.intervalReproduction })
        *field = -1'000'000'000'000 * n++;
    for (auto* field : { &w.queueRecognition, &w.queueReproduction, &w.stepRecognition, &w.stepReproduction, &w.failsRecognition,
             &w.failsReproduction })
        *field = n++;
    w.efRecognition = 1.3;
    w.efReproduction = 3.75;
    full.picture = Picture("user", "P1", Blob { 'p' }, 1);
    full.audio.emplace_back(std::string("A1"), 1, std::nullopt, 2);

    WordToImport empty;
    empty.word.transcription = ""; // present but empty stays present
    ImportWordList words { empty, full, WordToImport {} };
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[1].word.values(), w.values());
    EXPECT_EQ(words[1].word.word(), "der Tisch");
    ASSERT_TRUE(words[1].picture);
    EXPECT_EQ(words[1].picture->values(), full.picture->values());
    ASSERT_EQ(words[1].audio.size(), 1u);
    EXPECT_EQ(words[1].audio[0].values(), full.audio[0].values());
    EXPECT_EQ(words[0].word.transcription, "");
    EXPECT_EQ(words[0].word.values(), empty.word.values());
    EXPECT_EQ(words[2].word.values(), Word().values());
    EXPECT_FALSE(words[2].picture);

    // A picture set afterwards (a package's pictures are made after its words).
    words.setPicture(2, Picture("user", "P2", std::nullopt, 1));
    EXPECT_EQ(words[2].picture->sourceId, "P2");
    EXPECT_FALSE(words[0].picture);
}

// A file with more words than an import takes is refused with a message that names the limit; one
// at the limit is read.
TEST_F(ImportMemoryTest, AFileOverTheWordLimitIsRefused)
{
    EXPECT_EQ(CSVWordsReader(settings).maxWords, ImportWordList::kMaxWords);
    reader.maxWords = 3;
    writeFile(temp / "three.csv", "a;b\nc;d\ne;f\n");
    writeFile(temp / "four.csv", "a;b\nc;d\ne;f\ng;h\n");
    EXPECT_EQ(valueOf(reader.read((temp / "three.csv").string()))->words.size(), 3u);
    for (const char* language : { "ru", "en", "tr" }) {
        platform::PreferenceStore::standard().setString("ui_language", language);
        const std::string text = localized("import_error_too_many_words");
        EXPECT_EQ(errorOf(reader.read((temp / "four.csv").string())), text) << language;
        std::string digits;
        for (char c : text)
            if (c >= '0' && c <= '9')
                digits += c;
        EXPECT_EQ(digits, std::to_string(ImportWordList::kMaxWords)) << language << ": " << text;
    }
}

// A field longer than any word or example is refused before it is copied: the read takes no more
// than reading the file's text and a field at the limit, and the refusal names the file and the row
// in the interface language. (Read as a word, each copy and conversion of such a field took its size
// again, 18 times in all.)
TEST_F(ImportMemoryTest, AHugeFieldIsRefusedWithoutCopyingIt)
{
    const auto path = temp / "huge.csv";
    const std::string text = "Haus;house\n\nBaum;tree;" + std::string(size_t(4) << 20, 'x') + ";example\n";
    writeFile(path, text);
    int64_t textOnly = 0;
    {
        const int64_t before = g_liveBytes;
        g_peakBytes = before;
        EXPECT_EQ(transfer::readDocument(path).size(), text.size());
        textOnly = g_peakBytes - before;
    }
    for (const char* language : { "ru", "en", "tr" }) {
        platform::PreferenceStore::standard().setString("ui_language", language);
        std::string expected = localized(transfer::message::kFieldTooLong);
        expected.replace(expected.find("%1$@"), 4, "huge.csv");
        expected.replace(expected.find("%2$@"), 4, "3");
        const int64_t before = g_liveBytes;
        g_peakBytes = before;
        EXPECT_EQ(errorOf(reader.read(path.string())), expected) << language;
        const int64_t growth = g_peakBytes - before;
        EXPECT_LT(growth, textOnly + 4 * int64_t(CSVWordsReader::kMaxFieldBytes))
            << language << ": " << growth << " B, the text alone " << textOnly << " B";
    }
    platform::PreferenceStore::standard().setString("ui_language", "");
}
