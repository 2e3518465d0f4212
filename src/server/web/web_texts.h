#pragma once

#include <string>
#include <string_view>

// The words of the web pages, in Chinese and in English, all UTF-8. A browser that prefers
// English to Chinese (its Accept-Language) gets the English pages; every other one the Chinese.
// Where the window program has words for the same thing (the upload page's labels and messages,
// "试听"), the Chinese pages use them as they are.
namespace tastoria::server::web {

enum class Language { Chinese, English };

struct WebTexts {
    std::string_view htmlLanguage; // the lang attribute
    std::string_view siteName;
    std::string_view navLibrary;
    std::string_view navUpload;
    std::string_view navReview;
    std::string_view navSignIn;
    std::string_view signOut;
    std::string_view signedInAs;
    std::string_view footer;

    std::string_view searchLabel;
    std::string_view searchPlaceholder;
    std::string_view searchButton;
    std::string_view allCategories;
    std::string_view sortLabel;
    std::string_view sortNewest;
    std::string_view sortName;
    std::string_view sortAuthor;
    std::string_view countAll;     // "{n}"
    std::string_view countMatched; // "{m}" of "{n}"
    std::string_view columnName;
    std::string_view columnAuthor;
    std::string_view columnCategory;
    std::string_view columnPublished;
    std::string_view noScores;
    std::string_view previousPage;
    std::string_view nextPage;
    std::string_view pageOf; // "{p}" of "{n}"

    std::string_view author;
    std::string_view category;
    std::string_view published;
    std::string_view uploaded;
    std::string_view scoreText;
    std::string_view download;
    std::string_view downloadHint;
    std::string_view listen;
    std::string_view stop;
    std::string_view loading;
    std::string_view playing;
    std::string_view ended;
    std::string_view playFailed;
    std::string_view pendingScore;

    std::string_view uploadTitle;
    std::string_view uploadIntro;
    std::string_view uploadName;
    std::string_view uploadAuthor;
    std::string_view uploadCategory;
    std::string_view uploadText;
    std::string_view uploadFile;
    std::string_view uploadButton;
    std::string_view uploadEmptyText;
    std::string_view uploadEmptyNames;
    std::string_view uploadBadCharacters;
    std::string_view uploadTooLong;
    std::string_view uploadBadCategory;
    std::string_view uploadNotAScore;
    std::string_view uploadTooLarge;
    std::string_view uploadPublishedAlready;
    std::string_view uploadPendingAlready;
    std::string_view uploadDone;
    std::string_view uploadFailed;

    std::string_view signInTitle;
    std::string_view userName;
    std::string_view password;
    std::string_view signInButton;
    std::string_view signInWrong;
    std::string_view signInLimited; // "{m}" minutes

    std::string_view reviewTitle;
    std::string_view reviewPending; // "{n}"
    std::string_view reviewNothing;
    std::string_view approve;
    std::string_view reject;
    std::string_view remove;
    std::string_view reviewLog;
    std::string_view logApproved;
    std::string_view logRejected;
    std::string_view logRemoved;
    std::string_view doneApproved;
    std::string_view doneRejected;
    std::string_view doneRemoved;
    std::string_view handledAlready;
    std::string_view removeHint;

    std::string_view notFound;
    std::string_view formExpired;
    std::string_view unavailable;
    std::string_view signInFirst;
};

const WebTexts& webTexts(Language language);

// The four categories' names on the pages of a language; the Chinese names are the categories.
std::string_view categoryShown(Language language, std::string_view chineseCategory);

// English when the header ranks any English above every Chinese (by its q values, then by
// order), Chinese otherwise, also without the header.
Language preferredLanguage(std::string_view acceptLanguage);

// text with "{n}" (or another one-letter field) replaced by value.
std::string filledIn(std::string_view text, char field, std::string_view value);

} // namespace tastoria::server::web
