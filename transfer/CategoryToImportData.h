#pragma once

#include "persistence/Category.h"
#include "persistence/repository/DataRepository.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The bytes of the media an import file names, each file read once however many words name it.
// A word's picture or recording without content of its own takes its bytes from here by its key
// (the picture's source and source id, the recording's id), so words that name one file share one
// copy, and so do the copies the import screens make of the words.
struct ImportMedia {
    using Bytes = std::shared_ptr<const std::optional<Blob>>;
    std::map<std::pair<std::string, std::string>, Bytes> pictures;
    std::map<std::string, Bytes> audio;

    // The content of a word's picture or recording: its own, else the shared one, else none.
    const std::optional<Blob>& pictureContent(const Picture& picture) const;
    const std::optional<Blob>& audioContent(const Audio& audio) const;
    // Keeps `bytes` for the key unless bytes are kept for it already (the first file wins, as the
    // store keeps the first picture or recording of a key).
    void addPicture(const Picture& picture, const Bytes& bytes);
    void addAudio(const Audio& audio, const Bytes& bytes);
};

// What every import reader produces: a new custom category that is not stored yet and its words in
// the order of the source, each with its picture and audio, all without database ids. Readers hand
// it on through a shared pointer to a const value, so the screens that pass it along share one copy.
struct CategoryToImportData {
    Category category;
    ImportWordList words;
    ImportMedia media;
};
