#pragma once
// The save store as one JSON document, for backups and tools: export and all-or-nothing import.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/SaveValue.hpp"

namespace cw {

/// One JSON object, keys in sorted byte order, each value typed by its JSON form: an integer is
/// an int, a number with a fraction or exponent a float (always written with one: 1.0, not 1),
/// a string a text. Ends with a newline.
std::string ExportSaveJson();
/// The same document for entries already read (SaveStore::ReadAll).
std::string ExportSaveJson(const SaveEntries& entries);
/// Checks a document and returns its entries without touching the store; nothing (and `error`
/// says why) when it is not such an object or holds another kind of value, or an integer beyond
/// 64 bits (never read as a float).
std::optional<SaveEntries> ParseSaveJson(std::string_view text, std::string* error);
/// Replaces the whole store with the document's entries in one transaction. A document that is
/// not such an object (or holds another kind of value) changes nothing; `error` says why.
bool ImportSaveJson(std::string_view text, std::string* error);

}  // namespace cw
