#include "persistence/SQLFunctions.h"

#include "platform/base/Text.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace {

std::string_view textArg(sqlite3_value* value)
{
    auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return { text ? text : "", static_cast<size_t>(sqlite3_value_bytes(value)) };
}

void resultText(sqlite3_context* context, const std::string& text)
{
    sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

void destroyRegex(void* regex)
{
    delete static_cast<platform::text::Regex*>(regex);
}

// regexp(pattern, text): the pattern is found anywhere in the text (ICU syntax). The compiled
// pattern is kept with the statement while the pattern argument stays the same.
void regexpFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    auto* regex = static_cast<platform::text::Regex*>(sqlite3_get_auxdata(context, 0));
    if (!regex) {
        std::string error;
        auto compiled = platform::text::Regex::compile(textArg(argv[0]), platform::text::Regex::None, &error);
        if (!compiled) {
            std::string message = "invalid regular expression: " + error;
            sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
            return;
        }
        regex = new platform::text::Regex(std::move(*compiled));
        sqlite3_set_auxdata(context, 0, regex, destroyRegex);
        // SQLite may have released it at once; read it back to learn whether it was kept.
        regex = static_cast<platform::text::Regex*>(sqlite3_get_auxdata(context, 0));
        if (!regex) {
            auto again = platform::text::Regex::compile(textArg(argv[0]));
            sqlite3_result_int(context, again && again->find(textArg(argv[1])) ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(context, regex->find(textArg(argv[1])) ? 1 : 0);
}

void lowerFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    std::string_view locale = argc > 1 ? textArg(argv[1]) : std::string_view();
    resultText(context, platform::text::lowercase(textArg(argv[0]), locale));
}

void upperFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    std::string_view locale = argc > 1 ? textArg(argv[1]) : std::string_view();
    resultText(context, platform::text::uppercase(textArg(argv[0]), locale));
}

// LIKE over code points after lower-casing both sides: "%" any run, "_" one character, and the
// optional escape character makes the next one literal.
bool likeMatch(const std::u32string& pattern, size_t p, const std::u32string& text, size_t t, char32_t escape)
{
    while (p < pattern.size()) {
        char32_t c = pattern[p];
        if (escape && c == escape) {
            if (p + 1 >= pattern.size())
                return false;
            if (t >= text.size() || text[t] != pattern[p + 1])
                return false;
            p += 2;
            ++t;
            continue;
        }
        if (c == U'%') {
            while (p < pattern.size() && pattern[p] == U'%')
                ++p;
            if (p == pattern.size())
                return true;
            for (size_t k = t; k <= text.size(); ++k)
                if (likeMatch(pattern, p, text, k, escape))
                    return true;
            return false;
        }
        if (t >= text.size())
            return false;
        if (c != U'_' && c != text[t])
            return false;
        ++p;
        ++t;
    }
    return t == text.size();
}

void likeFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    char32_t escape = 0;
    if (argc > 2) {
        auto escapeText = platform::text::toUtf32(textArg(argv[2]));
        if (escapeText.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = platform::text::toUtf32(platform::text::lowercase(textArg(argv[2])))[0];
    }
    auto pattern = platform::text::toUtf32(platform::text::lowercase(textArg(argv[0])));
    auto text = platform::text::toUtf32(platform::text::lowercase(textArg(argv[1])));
    sqlite3_result_int(context, likeMatch(pattern, 0, text, 0, escape) ? 1 : 0);
}

} // namespace

void registerSQLFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "regexp", 2, flags, nullptr, regexpFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "lower", 2, flags, nullptr, lowerFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, upperFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "upper", 2, flags, nullptr, upperFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
}
