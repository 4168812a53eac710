#pragma once

#include "core/BaseDefaults.h"

#include <string>
#include <string_view>

// What the word form remembers for the next new word: the category it was added to and the two
// start-learning switches. No state of its own; thread-safe.
class NewWordDefaults : public BaseDefaults {
public:
    static constexpr std::string_view kLastUsedCategoryId = "last_used_category_id_for_new_word";
    static constexpr std::string_view kLearnAddedWordChecked = "learn_added_word_checked";
    static constexpr std::string_view kLearnCategoryWhenLearnAddedWordChecked = "learn_category_when_learn_added_word_checked";

    std::string lastUsedCategoryId() const { return getString(kLastUsedCategoryId, std::string()).value_or(""); }
    void setLastUsedCategoryId(const std::string& id) const { writeString(kLastUsedCategoryId, id); }
    bool learnAddedWordChecked() const { return getBool(kLearnAddedWordChecked, false); }
    void setLearnAddedWordChecked(bool value) const { writeBool(kLearnAddedWordChecked, value); }
    bool learnCategoryWhenLearnAddedWordChecked() const { return getBool(kLearnCategoryWhenLearnAddedWordChecked, true); }
    void setLearnCategoryWhenLearnAddedWordChecked(bool value) const { writeBool(kLearnCategoryWhenLearnAddedWordChecked, value); }
};
