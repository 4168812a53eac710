/*
 * Turns the server's autocomplete items into flat suggestion chips. It drops the translations the
 * learner has already typed, caps how many chips are kept, and keeps the attributions of every
 * item.
 */
#include "words/AutocompleteSuggestions.h"

#include "core/StringHelper.h"
#include "words/TextTrim.h"

#include <algorithm>

AutoCompleteResult flattenAutocompleteItems(const std::vector<AutocompleteItem>& items, const std::string& currentTranslation,
                                            size_t limit)
{
    // Both ends of each part are trimmed, so a current translation such as " Haus , Heim" yields
    // the parts "Haus" and "Heim".
    const auto parts = StringHelper::splitByCommas(currentTranslation, { .trimStart = true, .trimEnd = true });
    AutoCompleteResult result;
    for (const auto& item : items) {
        for (const auto& translation : item.tlts) {
            // The trimmed text is used only for the comparison; the chip keeps the translation as
            // the server wrote it.
            const std::string trimmed = words::trimmed(translation.tlt);
            if (std::find(parts.begin(), parts.end(), trimmed) != parts.end())
                continue;
            result.list.push_back({ item.wrd, item.tsc, translation.tlt, translation.pos, translation.exm });
        }
        result.poweredBy.insert(result.poweredBy.end(), item.pwrd_by.begin(), item.pwrd_by.end());
    }
    // The cap applies after filtering: with a limit of 10, twelve kept translations become the
    // first ten. Attributions are never cut.
    if (result.list.size() > limit)
        result.list.resize(limit);
    return result;
}
