/*
 * Builds SQL and JSON text: id lists for IN clauses, quoted literals, conditions on the word and
 * log queue columns, JSON arrays to bind, LIKE patterns and trigram full-text queries. The
 * condition builders turn empty input into "0" through anyOf, a false condition, so a WHERE built
 * from them matches nothing instead of failing to parse.
 */
#include "persistence/repository/SqlText.h"

#include "persistence/Category.h"
#include "persistence/Word.h"
#include "platform/base/Text.h"

#include <cstdio>

std::string joinIds(const std::vector<int64_t>& ids, int64_t fallback)
{
    // An empty list still gives a valid token: joinIds({}, 0) gives "0", and {3, 8} gives "3,8".
    if (ids.empty())
        return std::to_string(fallback);
    std::string out;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i)
            out += ',';
        out += std::to_string(ids[i]);
    }
    return out;
}

std::string sqlQuoted(std::string_view text)
{
    std::string out = "'";
    for (char c : text) {
        // Doubling is SQL's own escape, so it's becomes 'it''s'; no other character is changed.
        if (c == '\'')
            out += "''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

std::string joinQuotedIds(const std::vector<std::string>& ids, const std::string& fallback)
{
    if (ids.empty())
        return fallback;
    std::string out;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i)
            out += ',';
        out += sqlQuoted(ids[i]);
    }
    return out;
}

std::string joinWordIds(const std::vector<Word>& words)
{
    std::vector<int64_t> ids;
    ids.reserve(words.size());
    // A word without an id contributes 0.
    for (const auto& word : words)
        ids.push_back(word.id.value_or(0));
    return joinIds(ids, 0);
}

std::string joinCategoryIds(const std::vector<Category>& categories)
{
    std::vector<std::string> ids;
    ids.reserve(categories.size());
    // A category without an id contributes ''.
    for (const auto& category : categories)
        ids.push_back(category.id.value_or(std::string()));
    return joinQuotedIds(ids, "''");
}

namespace {

// The terms joined with OR, in parentheses unless there is only one; "0" for none.
std::string anyOf(const std::vector<std::string>& terms)
{
    if (terms.empty())
        return "0";
    if (terms.size() == 1)
        return terms.front();
    std::string out = "(";
    for (size_t i = 0; i < terms.size(); ++i) {
        if (i)
            out += " OR ";
        out += terms[i];
    }
    return out + ")";
}

} // namespace

std::string wordStatusFilter(const std::vector<WordStatus>& statuses, const std::string& prefix)
{
    std::vector<std::string> terms;
    for (auto status : statuses) {
        auto v = std::to_string(rawValue(status));
        // Both-direction statuses join the two queue tests with AND, the either-direction ones
        // with OR; for a status of raw value 1 and prefix "w.", the AND form is (w.q_rec = 1 AND
        // w.q_rep = 1).
        bool either = status == WordStatus::NEW_IN_PROGRESS || status == WordStatus::LEARNED;
        terms.push_back("(" + prefix + "q_rec = " + v + (either ? " OR " : " AND ") + prefix + "q_rep = " + v + ")");
    }
    return anyOf(terms);
}

std::string reviewDirectionCondition(const std::string& own, const std::string& other, bool offered,
                                     const std::optional<std::string>& dueBy)
{
    if (!offered)
        return "0";
    // For own "rec", other "rep" and dueBy "?", this gives (w.q_rec = 2 AND w.q_rep IN (2, 4) AND
    // w.t_rec IS NOT NULL AND w.i_rec IS NOT NULL AND w.t_rec + w.i_rec <= ?).
    std::string text = "(w.q_" + own + " = 2 AND w.q_" + other + " IN (2, 4) AND w.t_" + own + " IS NOT NULL AND w.i_"
        + own + " IS NOT NULL";
    if (dueBy)
        text += " AND w.t_" + own + " + w.i_" + own + " <= " + *dueBy;
    return text + ")";
}

std::string statusTransitionFilter(const std::vector<std::pair<WordStatus, WordStatus>>& pairs, const std::string& prefix)
{
    std::vector<std::string> terms;
    for (auto [from, to] : pairs)
        terms.push_back("(" + prefix + "queue = " + std::to_string(rawValue(from)) + " AND " + prefix + "nqueue = "
                        + std::to_string(rawValue(to)) + ")");
    return anyOf(terms);
}

namespace {

void appendJsonString(std::string& out, const std::string& text)
{
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

} // namespace

std::string jsonTextList(const std::vector<std::string>& texts)
{
    std::string out = "[";
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i)
            out += ',';
        appendJsonString(out, texts[i]);
    }
    return out + "]";
}

std::string jsonTextPairs(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::string out = "[";
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i)
            out += ',';
        out += '[';
        appendJsonString(out, pairs[i].first);
        out += ',';
        appendJsonString(out, pairs[i].second);
        out += ']';
    }
    return out + "]";
}

std::string likeContains(std::string_view text)
{
    std::string out = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '%';
    return out;
}

std::optional<std::string> trigramMatch(const std::vector<std::string>& texts, const std::vector<std::string>& columns)
{
    std::string out;
    for (const auto& text : texts) {
        const auto points = platform::text::toUtf32(platform::text::lowercase(text));
        // One text that is too short makes the whole query absent, since its matches could not be
        // narrowed.
        if (points.size() < 3)
            return std::nullopt;
        for (const auto& column : columns) {
            std::string all;
            // Trigrams are taken over code points, not bytes, so a multi-byte letter counts once;
            // "word" gives "wor" and "ord".
            for (size_t i = 0; i + 3 <= points.size(); ++i) {
                std::string trigram = platform::text::fromUtf32(points.substr(i, 3));
                std::string quoted = "\"";
                for (char c : trigram)
                    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
                // With texts {"cat"} and columns {"word"}, this gives (word : "cat"); a second
                // column adds OR (...) with the same trigrams tested against that column.
                all += (all.empty() ? "" : " AND ") + platform::text::lowercase(column) + " : " + quoted + "\"";
            }
            out += (out.empty() ? "(" : " OR (") + all + ")";
        }
    }
    // Still empty only when texts or columns is empty.
    if (out.empty())
        return std::nullopt;
    return out;
}
