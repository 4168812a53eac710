/*
 * Reads and writes categories and the daily goal. Reads build SQL from the caller's options, turn
 * rows into Category values and sort them with categoryComesBefore. Writes that check a name, or
 * that touch several rows, run inside one SQLite transaction and turn a failed or empty write into
 * an error. Each public method wraps its work in an rx Single or Completable, so errors reach the
 * subscriber as rx errors. The daily-goal methods all start from getOrCreateTodayGoal, which makes
 * today's row on first use.
 */
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/CategoryLanguages.h"

#include "core/Localization.h"
#include "core/StringHelper.h"
#include "learning/rules/Language.h"
#include "persistence/SQLiteBase.h"
#include "platform/base/Log.h"
#include "platform/base/Md5.h"
#include "persistence/repository/RowSelect.h"
#include "persistence/repository/SqlText.h"
#include "persistence/repository/Transaction.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"

#include <algorithm>

namespace {

// A custom category has the name already: the screens show the interface text of the error.
rx::Error categoryNameTaken()
{
    return rx::Error::withTextKey("edit_category_title_exists_message", localized("edit_category_title_exists_message"));
}

// A category is never stored without a name; the screens refuse it before it gets here.
rx::Error categoryNameEmpty()
{
    return rx::Error("category name is empty");
}

// A category's place in the top-categories list, 0 for the first; no id, or an id absent from the
// list, gives no rank.
std::optional<size_t> frequencyRank(const std::optional<std::string>& id)
{
    if (!id)
        return std::nullopt;
    auto ids = Category::getTopCategoriesIds();
    auto it = std::find(ids.begin(), ids.end(), *id);
    if (it == ids.end())
        return std::nullopt;
    return static_cast<size_t>(it - ids.begin());
}

// The count columns are read before the keys are lower-cased, under the names the query gave them.
Category categoryFromCountedRow(Row row, bool withLearnedCount)
{
    auto wordsCount = rowInt(row, "_WORDS_COUNT").value_or(0);
    auto learned = rowInt(row, "_LEARNED_WORDS_COUNT").value_or(0);
    lowercaseRowKeys(row);
    Category category(row);
    category.wordsCount = static_cast<int>(wordsCount);
    if (withLearnedCount) {
        // Progress is learned over total: 3 learned of 12 gives 0.25; a zero total gives 0 without
        // dividing, and more learned than total is held at 1.
        if (wordsCount == 0)
            category.progress = 0;
        else if (learned < wordsCount)
            category.progress = static_cast<double>(learned) / static_cast<double>(wordsCount);
        else
            category.progress = 1;
    }
    return category;
}

std::optional<Category> findCategory(const std::string& id)
{
    return SQLTable::findByKey<Category>(id);
}

} // namespace

// Order: categories with an id first, then custom before standard, then ranked before unranked,
// lower rank first, and last by name.
bool DataRepository::categoryComesBefore(const Category& a, const Category& b, NativeLanguage language)
{
    if (a.id.has_value() != b.id.has_value())
        return a.id.has_value();
    bool aCustom = a.isCustom != 0;
    bool bCustom = b.isCustom != 0;
    if (aCustom != bCustom)
        return aCustom;
    auto ra = frequencyRank(a.id);
    auto rb = frequencyRank(b.id);
    if (ra.has_value() != rb.has_value())
        return ra.has_value();
    if (ra && rb && *ra != *rb)
        return *ra < *rb;
    // Names are compared after the language's leading article is stripped and diacritics folded,
    // ignoring case, so an article or accent does not move a category to another place.
    const auto* rules = Language::findForCode(code(language));
    std::string nameA = a.localizedName(language);
    std::string nameB = b.localizedName(language);
    std::string locale;
    if (rules) {
        locale = rules->locale();
        if (const auto* article = rules->articleRegex()) {
            nameA = article->replaceAll(nameA, "");
            nameB = article->replaceAll(nameB, "");
        }
    }
    auto foldedA = platform::text::foldDiacritics(nameA, locale);
    auto foldedB = platform::text::foldDiacritics(nameB, locale);
    return platform::text::compareCaseInsensitive(foldedA, foldedB) < 0;
}

std::vector<NativeLanguage> nativeLanguagesWithCategories()
{
    std::vector<NativeLanguage> result;
    // Every category is read; each language is added once, on the first category that has a
    // non-empty name in it, so the result holds at most three languages.
    for (const auto& category : selectPage<Category>("")) {
        for (auto language : {NativeLanguage::Russian, NativeLanguage::English, NativeLanguage::Turkish}) {
            const auto& name = language == NativeLanguage::Russian ? category.nameRus
                : language == NativeLanguage::English              ? category.nameEng
                                                                   : category.nameTur;
            if (name && !name->empty() && std::find(result.begin(), result.end(), language) == result.end())
                result.push_back(language);
        }
    }
    return result;
}

rx::Single<std::vector<NativeLanguage>> DataRepository::getNativeLanguagesWithCategories() const
{
    return rx::Single<std::vector<NativeLanguage>>::fromCallable([] { return nativeLanguagesWithCategories(); });
}

rx::Single<Category> DataRepository::getCategory(std::string id, bool withWordsCount) const
{
    return rx::Single<Category>::fromCallable([this, id, withWordsCount] {
        auto category = findCategory(id);
        if (!category)
            throw rx::Error("category not found");
        if (withWordsCount) {
            auto language = nativeLanguage();
            // Only words with a translation in the native language are counted.
            category->wordsCount = static_cast<int>(queryCount(
                "SELECT COUNT(w.id) FROM word w INNER JOIN word_category wc ON wc.word_id = w.id WHERE 1 AND wc.category_id = ?"
                " AND w." + translationColumn(language) + " IS NOT NULL",
                SQLParams {id}));
        }
        return *category;
    });
}

rx::Single<std::vector<Category>> DataRepository::getCategories(CategoriesOptions options) const
{
    return rx::Single<std::vector<Category>>::fromCallable([options = std::move(options), this] {
        const auto& [withWordsCount, withLearnedCount, statuses, includeStandard, includeCustom, includeSelected, includeUnselected,
                     excludedIds, onlyIds] = options;
        auto language = nativeLanguage();
        const std::string L = translationColumn(language);
        const std::string nameColumn = categoryNameColumn(language);
        bool withStatuses = statuses && !statuses->empty();
        SQLParams params;
        // Parameters are appended in the order their placeholders appear, so this part must come
        // last in the SQL, after the parts that bind nothing.
        auto idConditions = [&](const std::string& alias) {
            std::string text;
            if (!excludedIds.empty()) {
                text += " AND " + alias + "ID NOT IN (SELECT value FROM json_each(?))";
                params.emplace_back(jsonTextList(excludedIds));
            }
            if (!onlyIds.empty()) {
                text += " AND " + alias + "ID IN (SELECT value FROM json_each(?))";
                params.emplace_back(jsonTextList(onlyIds));
            }
            return text;
        };
        auto customPart = [&](const std::string& alias) -> std::string {
            // Without custom categories only standard ones remain; with custom but without
            // standard, only custom ones.
            if (!includeCustom)
                return " AND " + alias + "IS_CUSTOM = 0";
            if (!includeStandard)
                return " AND " + alias + "IS_CUSTOM != 0";
            return "";
        };
        auto selectionPart = [&](const std::string& alias) -> std::string {
            if (!includeSelected)
                return " AND " + alias + "IS_SELECTED = 0";
            if (!includeUnselected)
                return " AND " + alias + "IS_SELECTED != 0";
            return "";
        };

        std::vector<Category> categories;
        if (withWordsCount || withLearnedCount) {
            std::string S = withStatuses ? " AND " + wordStatusFilter(*statuses, "W.") : "";
            std::string sql = "SELECT C.*, (SELECT COUNT(WC.WORD_ID) FROM WORD_CATEGORY WC INNER JOIN WORD W ON W.ID = WC.WORD_ID"
                              " WHERE WC.CATEGORY_ID = C.ID AND W." + L + " IS NOT NULL" + S + ") AS _WORDS_COUNT";
            if (withLearnedCount)
                sql += ", (SELECT COUNT(WC.WORD_ID) FROM WORD_CATEGORY WC INNER JOIN WORD W ON W.ID = WC.WORD_ID"
                       " WHERE WC.CATEGORY_ID = C.ID AND W." + L + " IS NOT NULL"
                       " AND W.Q_REC != 0 AND W.Q_REP != 0 AND W.Q_REC != 1 AND W.Q_REP != 1) AS _LEARNED_WORDS_COUNT";
            sql += " FROM CATEGORY C WHERE C." + nameColumn + " IS NOT NULL";
            sql += customPart("C.");
            sql += selectionPart("C.");
            sql += idConditions("C.");
            // With a status filter, categories holding no word of those statuses are dropped.
            if (withStatuses)
                sql += " AND _WORDS_COUNT > 0";
            for (auto& row : SQLiteBase::shared().query(sql, params)) {
                try {
                    categories.push_back(categoryFromCountedRow(std::move(row), withLearnedCount));
                } catch (const RowFormatError& error) {
                    platform::log(std::string("Unreadable category row: ") + error.what());
                }
            }
        } else {
            std::string filter = nameColumn + " IS NOT NULL" + customPart("") + selectionPart("") + idConditions("");
            categories = selectPage<Category>(filter, "", 0, 0, params);
        }
        // A stable sort keeps the database order among categories that compare equal.
        std::stable_sort(categories.begin(), categories.end(),
                         [language](const Category& a, const Category& b) { return categoryComesBefore(a, b, language); });
        return categories;
    });
}

namespace {

// Only custom categories are checked, by exact equality of the name in the given language;
// exceptId leaves out the category being renamed so it does not clash with its own name.
bool customNameTaken(NativeLanguage language, const std::string& name, const std::optional<std::string>& exceptId)
{
    std::string filter = "IS_CUSTOM = 1";
    SQLParams params;
    if (exceptId) {
        filter += " AND ID != ?";
        params.emplace_back(*exceptId);
    }
    filter += " AND " + categoryNameColumn(language) + " = ?";
    params.emplace_back(name);
    return !selectPage<Category>(filter, "", 0, 0, params).empty();
}

} // namespace

Category DataRepository::insertCustomCategory(const std::string& name, const std::optional<std::string>& icon) const
{
    if (name.empty())
        throw categoryNameEmpty();
    const auto language = nativeLanguage();
    if (customNameTaken(language, name, std::nullopt))
        throw categoryNameTaken();
    Category category;
    auto seconds = platform::currentClock().unixSeconds();
    // The id is the MD5 of the name and the current second, so the same name created in another
    // second gets another id.
    category.id = platform::md5Hex(name + std::to_string(seconds));
    category.setLocalizedName(name, language);
    category.isCustom = 1;
    category.isSelected = 0;
    category.progress = 0;
    category.customIcon = icon;
    // An insert that changed no row is an error, so the caller never receives a category that is
    // not stored.
    if (category.insert() == 0)
        throw rx::Error("could not create category");
    return category;
}

rx::Single<Category> DataRepository::createCategory(std::string name, std::optional<std::string> icon) const
{
    // The name is stored, and checked against the others, without white space at either end.
    name = StringHelper::trimmed(name);
    return rx::Single<Category>::fromCallable([this, name, icon] {
        Category category;
        // The name check and the insert form one unit, so two requests cannot both pass the check.
        throwIfFailed(SQLiteBase::shared().transaction([&] {
            category = insertCustomCategory(name, icon);
            return TransactionBody::Commit;
        }));
        return category;
    });
}

rx::Single<Category> DataRepository::updateCategory(std::string id, std::string name, std::optional<std::string> icon) const
{
    name = StringHelper::trimmed(name);
    return rx::Single<Category>::fromCallable([this, id, name, icon] {
        // The empty check runs on the trimmed name, so a name of spaces only is refused.
        if (name.empty())
            throw categoryNameEmpty();
        auto language = nativeLanguage();
        std::optional<Category> category;
        throwIfFailed(SQLiteBase::shared().transaction([&] {
            // Checked inside the transaction, so no other write can take the name between the
            // check and the update.
            if (customNameTaken(language, name, id))
                throw categoryNameTaken();
            category = findCategory(id);
            if (!category)
                throw rx::Error("category not found");
            category->setLocalizedName(name, language);
            category->customIcon = icon;
            // A row that was not written is a failure: the caller keeps what the learner typed.
            if (category->update() == 0)
                throw rx::Error("could not update category");
            return TransactionBody::Commit;
        }));
        return *category;
    });
}

rx::Completable DataRepository::deleteCategory(std::string id) const
{
    return rx::Completable::fromAction([id] {
        throwIfFailed(SQLiteBase::shared().transaction([&] {
            // The word links go first, then the category row, in one transaction: a failure leaves
            // both as they were.
            unlinkWords(categoryWordIds(id), std::vector<std::string> {id});
            executeOrThrow(SQLiteBase::shared(), "DELETE FROM CATEGORY WHERE ID = ?", SQLParams {id});
            return TransactionBody::Commit;
        }));
    });
}

rx::Single<Category> DataRepository::setCategorySelected(std::string id) const
{
    return rx::Single<Category>::fromCallable([id] {
        // Flipped by one statement inside a transaction, and the stored row read back: two quick
        // taps running at once always end where they started.
        std::optional<Category> category;
        throwIfFailed(SQLiteBase::shared().transaction([&] {
            executeOrThrow(SQLiteBase::shared(),
                "UPDATE CATEGORY SET IS_SELECTED = CASE WHEN IS_SELECTED < 1 THEN 1 ELSE 0 END WHERE ID = ?", SQLParams { id });
            category = findCategory(id);
            return TransactionBody::Commit;
        }));
        if (!category)
            throw rx::Error("category not found");
        return *category;
    });
}

rx::Single<std::vector<Category>> DataRepository::setCategoriesSelected(std::vector<std::string> ids, bool selected) const
{
    return rx::Single<std::vector<Category>>::fromCallable([ids, selected] {
        std::vector<Category> result;
        // Each id is read and written on its own, with no transaction; ids without a row are
        // missing from the result, which can be shorter than ids.
        for (const auto& id : ids) {
            auto category = findCategory(id);
            if (!category)
                continue; // an id without row is skipped
            category->isSelected = selected ? 1 : 0;
            category->update();
            result.push_back(*category);
        }
        return result;
    });
}

rx::Completable DataRepository::selectOnlyCategories(std::vector<std::string> ids) const
{
    // One statement sets every category: listed ids to 1, all others to 0; an empty list leaves
    // none selected.
    return rx::Completable::fromAction([ids] {
        // A failed statement is an error, so the caller does not go on as if the choice were stored.
        executeOrThrow(SQLiteBase::shared(),
            "UPDATE CATEGORY SET IS_SELECTED = CASE WHEN ID IN (SELECT value FROM json_each(?)) THEN 1 ELSE 0 END",
            SQLParams {jsonTextList(ids)});
    });
}

DailyGoal DataRepository::getOrCreateTodayGoal(std::optional<int64_t> goal) const
{
    auto today = todayKey();
    // Today's row is keyed by todayKey; on first use both goal and adjusted goal start at the
    // given goal.
    if (auto row = SQLTable::findByKey<DailyGoal>(today))
        return *row;
    DailyGoal row(today, goal, goal);
    // A failed insert is logged; the row still serves for showing the goal, and whoever changes it
    // checks that its own statement changed today's row.
    row.insertOrReplace();
    return row;
}

rx::Single<DailyGoal> DataRepository::getTodayGoal(std::optional<int64_t> goal) const
{
    return rx::Single<DailyGoal>::fromCallable([this, goal] { return getOrCreateTodayGoal(goal); });
}

rx::Single<DailyGoal> DataRepository::increaseTodayGoal(std::optional<int64_t> goal, int64_t increase) const
{
    return rx::Single<DailyGoal>::fromCallable([this, goal, increase] {
        auto row = getOrCreateTodayGoal(goal);
        // A missing adjusted goal counts as 0: none plus 5 gives 5, 20 plus 5 gives 25.
        row.adjustedGoal = row.adjustedGoal.value_or(0) + increase;
        row.update();
        return row;
    });
}

rx::Single<DailyGoal> DataRepository::setTodayGoal(std::optional<int64_t> goal, std::optional<int64_t> adjustedGoal) const
{
    return rx::Single<DailyGoal>::fromCallable([this, goal, adjustedGoal] {
        auto row = getOrCreateTodayGoal(goal);
        row.goal = goal;
        row.adjustedGoal = adjustedGoal;
        // A row that was not written is a failure, so callers keep their own state as it was: the
        // update must have changed today's row, which is missing when its insert failed.
        auto [sql, params] = row.buildStatement(row.values(), SQLTable::StatementKind::Update);
        const auto outcome = SQLiteBase::shared().executeWithChanges(sql, params);
        if (!outcome.ok || outcome.changes == 0)
            throw rx::Error("could not update today's goal");
        return row;
    });
}
