#include "transfer/CSVWordsReader.h"

#include "core/CodePoints.h"
#include "persistence/Example.h"
#include "platform/base/Shutdown.h"
#include "platform/base/Text.h"
#include "platform/services/FilePicker.h"
#include "transfer/TransferFiles.h"
#include "transfer/TransferMessages.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr size_t kRowsPerStep = 4096;

bool isNewline(char32_t c)
{
    return c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Unicode general categories Cc and Cf.
bool isControlOrFormat(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    return c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C || c == 0x6DD || c == 0x70F || c == 0x890 || c == 0x891
        || c == 0x8E2 || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB)
        || c == 0x110BD || c == 0x110CD || (c >= 0x13430 && c <= 0x1343F) || (c >= 0x1BCA0 && c <= 0x1BCA3)
        || (c >= 0x1D173 && c <= 0x1D17A) || c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F);
}

std::string_view trimControlAndFormat(std::string_view row)
{
    size_t start = 0;
    while (start < row.size()) {
        size_t i = start;
        if (!isControlOrFormat(codepoints::next(row, i)))
            break;
        start = i;
    }
    size_t end = row.size();
    while (end > start) {
        size_t previousStart = 0;
        if (!isControlOrFormat(codepoints::previous(row, end, previousStart)))
            break;
        end = previousStart;
    }
    return row.substr(start, end - start);
}

} // namespace

std::optional<Word> CSVWordReader::makeWord(const std::vector<std::string>& rawFields, NativeLanguage language)
{
    std::optional<Word> result(std::in_place);
    if (!makeWord(rawFields, language, *result))
        return std::nullopt;
    return result;
}

bool CSVWordReader::makeWord(const std::vector<std::string>& rawFields, NativeLanguage language, Word& word)
{
    std::vector<std::string> fields;
    fields.reserve(rawFields.size());
    for (const auto& field : rawFields)
        fields.push_back(platform::text::trim(field));
    const size_t count = fields.size();
    if (count < 2)
        return false;
    const bool hasTranscription = count % 2 == 1;
    const std::string& text = fields[0];
    const std::string& translation = fields[hasTranscription ? 2 : 1];
    if (text.empty() || translation.empty())
        return false;
    std::vector<Example> examples;
    for (size_t i = hasTranscription ? 3 : 2; i + 1 < count; i += 2)
        examples.emplace_back(fields[i], fields[i + 1]);
    word.setWord(text);
    word.wordWithoutArticles.reset();
    word.transcription = hasTranscription ? fields[1] : std::string();
    word.setTranslation(translation, language);
    if (!examples.empty())
        word.setExamples(examples, language);
    return true;
}

CSVWordsReader::CSVWordsReader(const BaseDefaults& settings)
    : m_settings(settings)
{
}

rx::Single<std::shared_ptr<const CategoryToImportData>> CSVWordsReader::read(std::string path) const
{
    // `this` is the process's shared reader (see the class comment).
    return rx::Single<std::shared_ptr<const CategoryToImportData>>::fromCallable([this, path = std::move(path)] {
        platform::ScopedFileAccess access(path); // its answer is not needed: reading reports the failure
        ImportWordList words;
        {
            const std::string text = transfer::readDocument(path);
            platform::throwIfShuttingDown();
            if (!platform::text::isValidUtf8(text))
                throw transfer::fileError(transfer::message::kFileNotText, path);
            try {
                words = parseRows(text);
            } catch (const FieldTooLong& tooLong) {
                throw transfer::fileRowError(transfer::message::kFieldTooLong, path, tooLong.row,
                    "row " + std::to_string(tooLong.row) + " has a field over " + std::to_string(kMaxFieldBytes) + " bytes");
            }
        }
        if (words.empty())
            throw transfer::fileError(transfer::message::kNoWordsInCsv, path);
        return makeCategory(std::move(words), path);
    });
}

ImportWordList CSVWordsReader::parseRows(std::string_view text) const
{
    ImportWordList words;
    size_t row = 0;
    parseRows(text, transfer::nativeLanguage(m_settings), words, row);
    return words;
}

void CSVWordsReader::parseRows(std::string_view text, NativeLanguage language, ImportWordList& words, size_t& rowNumber) const
{
    auto handleRow = [&](std::string_view row) {
        ++rowNumber;
        // A long file is read in steps: the program's end stops the read between two of them.
        if (rowNumber % kRowsPerStep == 0)
            platform::throwIfShuttingDown();
        row = trimControlAndFormat(row);
        if (row.empty())
            return;
        WordToImport item;
        std::vector<std::string> fields;
        try {
            fields = parseLine(row);
        } catch (FieldTooLong& tooLong) {
            tooLong.row = rowNumber;
            throw;
        }
        if (CSVWordReader::makeWord(fields, language, item.word))
            transfer::appendWord(words, item, maxWords);
    };
    // A row ends at a line break outside quotes: a quoted field may hold line breaks. A quote left
    // open at the end of the text quotes nothing: its row ends at its own line break, as a row
    // without quotes does. (That row holds an odd number of quotes, so the text after it holds an
    // even number and is read in one more pass at most.)
    size_t rowStart = 0;
    size_t i = 0;
    bool inQuotes = false;
    size_t firstBreak = std::string_view::npos; // the first line break of the row, inside quotes
    while (i < text.size()) {
        const size_t at = i;
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '"') {
            ++i;
            inQuotes = !inQuotes;
            continue;
        }
        // Most text is ASCII: only the newline characters above it need decoding.
        const bool newline = byte < 0x80 ? (++i, isNewline(byte)) : isNewline(codepoints::next(text, i));
        if (!newline)
            continue;
        if (inQuotes) {
            if (firstBreak == std::string_view::npos)
                firstBreak = at;
            continue;
        }
        if (byte == '\r' && i < text.size() && text[i] == '\n')
            ++i; // one line break, one row
        handleRow(text.substr(rowStart, at - rowStart));
        rowStart = i;
        firstBreak = std::string_view::npos;
    }
    if (inQuotes && firstBreak != std::string_view::npos) {
        // The open quote's row ends at its first line break; the rest is read again.
        const size_t breakAt = firstBreak;
        size_t next = breakAt;
        codepoints::next(text, next);
        if (text[breakAt] == '\r' && next < text.size() && text[next] == '\n')
            ++next;
        handleRow(text.substr(rowStart, breakAt - rowStart));
        if (next < text.size())
            parseRows(text.substr(next), language, words, rowNumber);
        return;
    }
    handleRow(text.substr(rowStart));
}

std::vector<std::string> CSVWordsReader::parseLine(std::string_view line, char separator, char quote, size_t maxFieldBytes)
{
    std::vector<std::string> result;
    if (line.empty())
        return result;
    std::string field;
    bool inQuotes = false;
    bool closedSection = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (field.size() > maxFieldBytes)
            throw FieldTooLong {};
        const char c = line[i];
        if (inQuotes) {
            if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n') {
                continue; // a quoted line break is kept as one "\n"
            } else if (c == quote) {
                inQuotes = false;
                closedSection = true;
            } else {
                field += c;
            }
        } else if (c == quote) {
            if (closedSection)
                field += quote;
            inQuotes = true;
        } else if (c == separator) {
            result.push_back(platform::text::trim(field));
            field.clear();
            closedSection = false;
        } else {
            field += c;
        }
    }
    if (field.size() > maxFieldBytes)
        throw FieldTooLong {};
    result.push_back(platform::text::trim(field));
    return result;
}

std::shared_ptr<const CategoryToImportData> CSVWordsReader::makeCategory(ImportWordList words, const std::string& path) const
{
    Category category;
    category.setLocalizedName(std::filesystem::path(path).stem().string(), transfer::nativeLanguage(m_settings));
    category.customIcon = "csv";
    category.isCustom = 1;
    return std::make_shared<CategoryToImportData>(CategoryToImportData { std::move(category), std::move(words) });
}
