/*
 * Links audio recordings and pictures to words in the database and fetches missing audio bytes
 * when asked. Reads go through loadWordAudios, which joins WORD_AUDIO to AUDIO in link order and
 * can fill absent content through m_audioFetcher, writing it back to the row. setWordAudios
 * rewrites a word's links for one variant only when the ordered id list changed, then hands the
 * old ids to deleteOrphanAudios. setWordPicture reuses or inserts a picture keyed by source and
 * source id, repoints the word and offers the previous picture to deleteOrphanPictures. The rx
 * wrappers run this work only on subscription.
 */
#include "persistence/repository/DataRepository.h"

#include "persistence/SQLiteBase.h"
#include "persistence/WordAudio.h"
#include "persistence/repository/RowSelect.h"
#include "persistence/repository/SqlText.h"
#include "persistence/repository/Transaction.h"

#include <algorithm>
#include <set>

namespace {

// Builds the condition on the audio's variant: 3 gives "A.VAR = 3", none gives "A.VAR IS NULL",
// because "= NULL" would match no row.
std::string variantPart(std::optional<int64_t> variant)
{
    return variant ? "A.VAR = " + std::to_string(*variant) : "A.VAR IS NULL";
}

} // namespace

void DataRepository::fetchAudioContent(Audio& audio) const
{
    // An audio without id, or one already holding content, is left alone, so repeated calls never
    // fetch twice.
    if (!audio.id || audio.content)
        return;
    std::string id = *audio.id;
    std::optional<std::string> variant;
    // For a pronunciation variant, an id such as "uk#hello" splits into variant "uk" and id
    // "hello"; an id without '#' is sent whole with no variant.
    if (audio.pronunciationVariant) {
        auto hash = id.find('#');
        if (hash != std::string::npos) {
            if (id.find('#', hash + 1) != std::string::npos)
                return; // more than two parts: nothing to ask for
            variant = id.substr(0, hash);
            id = id.substr(hash + 1);
        }
    }
    // Checked after the early returns, so an id with two or more '#' never raises this error.
    if (!m_audioFetcher)
        throw rx::Error("Network error");
    auto bytes = m_audioFetcher(id, variant);
    audio.content = std::move(bytes);
    // The content stays on the object even when the row update fails, so the caller still gets the
    // bytes.
    audio.update(); // a failure is logged by the row
}

rx::Single<Audio> DataRepository::getAudio(std::string id, bool fetchContent) const
{
    return rx::Single<Audio>::fromCallable([this, id, fetchContent] {
        auto audio = SQLTable::findByKey<Audio>(id);
        if (!audio)
            throw rx::Error("Audio not found");
        // A fetch error escapes the callable and reaches the subscriber as the Single's error.
        if (fetchContent && !audio->content)
            fetchAudioContent(*audio);
        return *audio;
    });
}

std::vector<Audio> DataRepository::loadWordAudios(int64_t wordId, std::optional<int64_t> variant, WordAudiosOptions options) const
{
    // The bindings follow the member order of WordAudiosOptions.
    const auto [fetchContent, onlyWithContent] = options;
    // A failed read must not look like a word without recordings: an editor would store that.
    auto audios = selectRowsOrFail<Audio>("SELECT A.* FROM WORD_AUDIO WA INNER JOIN AUDIO A ON A.ID = WA.AUDIO_ID WHERE WA.WORD_ID = "
                                          + std::to_string(wordId) + " AND " + variantPart(variant) + " ORDER BY WA.ORD ASC");
    std::vector<Audio> kept;
    for (auto& audio : audios) {
        if (fetchContent && !audio.content)
            fetchAudioContent(audio);
        // With onlyWithContent, a recording still without bytes after the fetch is dropped; a
        // thrown fetch error aborts the whole load instead.
        if (audio.content || !onlyWithContent)
            kept.push_back(std::move(audio));
    }
    return kept;
}

rx::Single<std::vector<Audio>> DataRepository::getWordAudiosSingle(int64_t wordId, WordAudiosOptions options) const
{
    return rx::Single<std::vector<Audio>>::fromCallable([=, this] { return loadWordAudios(wordId, std::nullopt, options); });
}

std::vector<Audio> DataRepository::getWordAudios(int64_t wordId)
{
    // Unlike loadWordAudios, this reads links of every variant and uses selectRows, not
    // selectRowsOrFail.
    return selectRows<Audio>("SELECT A.* FROM WORD_AUDIO WA INNER JOIN AUDIO A ON A.ID = WA.AUDIO_ID WHERE WA.WORD_ID = "
                             + std::to_string(wordId) + " ORDER BY WA.ORD ASC");
}

Audio DataRepository::saveAudio(const std::string& id, const std::optional<Blob>& content, bool isCustom, std::optional<int64_t> variant)
{
    auto row = SQLTable::findByKey<Audio>(id);
    if (!row) {
        Audio audio(id, isCustom ? 1 : 0, content, variant);
        audio.insert();
        return audio;
    }
    // An existing row only gains content it lacked; its custom flag and variant stay as stored.
    if (content && !row->content) {
        row->content = content;
        row->update();
    }
    return *row;
}

void DataRepository::setWordAudios(int64_t wordId, std::optional<int64_t> variant, const std::vector<Audio>& audios)
{
    std::vector<std::string> newIds;
    for (const auto& audio : audios)
        newIds.push_back(audio.id.value_or(std::string()));
    auto links = selectRows<WordAudio>("SELECT WA.* FROM WORD_AUDIO WA INNER JOIN AUDIO A ON A.ID = WA.AUDIO_ID WHERE WA.WORD_ID = "
                                       + std::to_string(wordId) + " AND " + variantPart(variant) + " ORDER BY WA.ORD ASC");
    std::vector<std::string> oldIds;
    for (const auto& link : links)
        oldIds.push_back(link.audioId);
    // Same ids in the same order: nothing is deleted, inserted or offered for orphan deletion.
    if (newIds == oldIds)
        return;
    for (auto& link : links)
        link.deleteRecord();
    // Pre-increment numbers the links 1, 2, 3… in the order of audios.
    int64_t order = 0;
    for (const auto& id : newIds) {
        WordAudio link(wordId, id, ++order);
        link.insertOrReplace();
    }
    // Runs after the new links exist, and the set drops duplicate ids before the orphan check.
    if (!oldIds.empty()) {
        std::set<std::string> distinct(oldIds.begin(), oldIds.end());
        deleteOrphanAudios(std::vector<std::string>(distinct.begin(), distinct.end()));
    }
}

rx::Completable DataRepository::saveWordAudios(int64_t wordId, std::optional<int64_t> variant, std::vector<Audio> audios) const
{
    return rx::Completable::fromAction([=] { setWordAudios(wordId, variant, audios); });
}

void DataRepository::setWordPicture(Word& word, const std::string& source, const std::string& sourceId, const std::optional<Blob>& content,
                                    bool isCustom)
{
    auto existing = selectPage<Picture>("SOURCE = ? AND SOURCE_ID = ?", "", 1, 0, SQLParams {source, sourceId});
    int64_t pictureId = 0;
    // A picture with the same source and source id is shared between words instead of stored
    // twice.
    if (!existing.empty() && existing.front().id) {
        pictureId = *existing.front().id; // reused as it is; its content stays
    } else {
        Picture picture(source, sourceId, content, isCustom ? 1 : 0);
        pictureId = picture.insertOrReplace();
        // An id of 0 is taken as a failed insert.
        if (pictureId == 0)
            throw rx::Error("could not save picture");
    }
    const auto previous = word.pictureId;
    if (previous == pictureId)
        return; // the word has this picture already: nothing is deleted or written again
    word.pictureId = pictureId;
    // A word without id is changed only in memory.
    if (word.id)
        SQLiteBase::shared().execute("UPDATE word SET picture_id = ? WHERE id = ?", SQLParams {pictureId, *word.id});
    if (previous) {
        // The copy carries the previous picture id, so deleteOrphanPictures looks at the picture
        // just replaced.
        Word old = word;
        old.pictureId = previous;
        deleteOrphanPictures({old});
    }
}

rx::Completable DataRepository::saveWordPicture(Word word, std::string source, std::string sourceId, std::optional<Blob> content,
                                                bool isCustom) const
{
    return rx::Completable::fromAction([=] {
        Word copy = word; // each subscription works on its own copy
        setWordPicture(copy, source, sourceId, content, isCustom);
    });
}

rx::Completable DataRepository::removeWordPicture(Word word) const
{
    return rx::Completable::fromAction([word] {
        // A word without picture or without id leaves the database unchanged.
        if (!word.pictureId || !word.id)
            return;
        // The link goes first, so the picture is orphaned when only this word used it.
        SQLiteBase::shared().execute("UPDATE word SET picture_id = NULL WHERE id = ?", SQLParams {*word.id});
        deleteOrphanPictures({word});
    });
}
