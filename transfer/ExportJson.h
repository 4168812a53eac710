#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The JSON document "data" of a category file: one category record with its word records and their
// audio records. Plain values; any thread.
//
// Reading is strict: a listed key whose value has another JSON type, a missing "words" or audio
// "cst", or a text that is no JSON object makes the whole document unreadable (decode() throws
// rx::Error with the reason). A null value reads as an absent key; keys not listed are ignored.
// Writing leaves absent fields out and never writes null.

struct ExportAudioJson {
    std::optional<std::string> id;
    std::optional<int64_t> pronunciationVariant;
    std::optional<std::string> fileName;
    bool custom { true };
    bool operator==(const ExportAudioJson&) const = default;
};

struct ExportWordJson {
    std::optional<std::string> word;
    std::optional<int64_t> region;
    std::optional<std::string> extSource;
    std::optional<std::string> extSourceId;
    std::optional<std::string> transcription;
    std::optional<int64_t> partOfSpeech;
    std::optional<std::string> translationRus;
    std::optional<std::string> translationEng;
    std::optional<std::string> translationTur;
    std::optional<std::string> translationSpa;
    std::optional<std::string> translationPor;
    std::optional<std::string> translationIta;
    std::optional<std::string> translationFra;
    std::optional<std::string> translationUkr;
    std::optional<std::string> examplesRus;
    std::optional<std::string> examplesEng;
    std::optional<std::string> examplesTur;
    std::optional<std::string> examplesSpa;
    std::optional<std::string> examplesPor;
    std::optional<std::string> examplesIta;
    std::optional<std::string> examplesFra;
    std::optional<std::string> examplesUkr;
    std::optional<std::string> pictureSource;
    std::optional<std::string> pictureSourceId;
    std::optional<std::string> pictureFileName;
    std::optional<bool> pictureCustom;
    std::optional<std::vector<ExportAudioJson>> audios;
    bool operator==(const ExportWordJson&) const = default;
};

struct ExportCategoryJson {
    std::optional<std::string> type;
    std::optional<std::string> version;
    std::optional<std::string> flavorLanguageCode;
    std::vector<ExportWordJson> words;
    std::optional<std::string> icon;
    std::optional<std::string> nameEng;
    std::optional<std::string> nameRus;
    std::optional<std::string> nameTur;
    std::optional<std::string> nameKor;
    std::optional<std::string> nameAra;
    std::optional<std::string> nameSpa;
    std::optional<std::string> namePor;
    std::optional<std::string> nameIta;
    std::optional<std::string> nameDeu;
    std::optional<std::string> nameFra;
    std::optional<std::string> nameUkr;
    std::optional<std::string> nameJpn;
    std::optional<std::string> nameZhs;
    std::optional<std::string> nameZht;
    bool operator==(const ExportCategoryJson&) const = default;

    // Compact UTF-8 JSON.
    std::string encode() const;
    // Throws rx::Error for a document that cannot be read (see above).
    static ExportCategoryJson decode(std::string_view text);
    // The same, handing each word record to `onWord` as it is read, in order, instead of keeping it
    // (the result has no words): a document of many words is never held as records.
    static ExportCategoryJson decode(std::string_view text, const std::function<void(ExportWordJson&&)>& onWord);
};
