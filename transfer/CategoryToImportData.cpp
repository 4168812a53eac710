/*
 * Looks up and fills the shared media bytes of an import. A word's own content comes first, then
 * the map entry for its key, and otherwise a static empty optional, whose reference stays valid
 * for the caller. Filling keeps the first non-empty bytes for each key and ignores null or empty
 * ones.
 */
#include "transfer/CategoryToImportData.h"

namespace {

const std::optional<Blob>& noContent()
{
    static const std::optional<Blob> none;
    return none;
}

template <class Map, class Key>
const std::optional<Blob>& sharedContent(const Map& map, const Key& key)
{
    auto it = map.find(key);
    // A key whose pointer is null reads as no content, the same as a missing key.
    return it == map.end() || !it->second ? noContent() : *it->second;
}

template <class Map, class Key>
void keep(Map& map, const Key& key, const ImportMedia::Bytes& bytes)
{
    if (!bytes || !*bytes)
        return;
    auto& kept = map[key];
    if (!kept || !*kept)
        kept = bytes;
}

} // namespace

const std::optional<Blob>& ImportMedia::pictureContent(const Picture& picture) const
{
    if (picture.content)
        return picture.content;
    return sharedContent(pictures, std::make_pair(picture.source, picture.sourceId));
}

const std::optional<Blob>& ImportMedia::audioContent(const Audio& record) const
{
    // A recording without an id has no key to look up, so its own content is returned even when it
    // is empty.
    if (record.content || !record.id)
        return record.content;
    return sharedContent(audio, *record.id);
}

void ImportMedia::addPicture(const Picture& picture, const Bytes& bytes)
{
    keep(pictures, std::make_pair(picture.source, picture.sourceId), bytes);
}

void ImportMedia::addAudio(const Audio& record, const Bytes& bytes)
{
    if (record.id)
        keep(audio, *record.id, bytes);
}
