/*
 * Finds a cell by column name: the row asks its shared header for the column's position and uses
 * that as an index into its own cells.
 */
#include "refdata/TableRow.hpp"

#include <utility>

namespace cw {

TableHeader::TableHeader(std::vector<std::string> names) : names_(std::move(names)) {
  index_.reserve(names_.size());
  firstOfName_.resize(names_.size());
  // try_emplace keeps the first position of a repeated name: a, b, a gives the flags true, true,
  // false and leaves a at 0.
  for (std::size_t i = 0; i < names_.size(); ++i) firstOfName_[i] = index_.try_emplace(names_[i], i).second;
}

std::size_t TableHeader::IndexOf(std::string_view name) const {
  const std::size_t guess = nextGuess_;
  if (guess < names_.size() && firstOfName_[guess] && names_[guess] == name) {
    nextGuess_ = guess + 1;
    return guess;
  }
  const auto it = index_.find(name);
  if (it == index_.end()) return npos;
  nextGuess_ = it->second + 1;
  return it->second;
}

TableRow::TableRow(std::shared_ptr<const TableHeader> header, std::shared_ptr<const std::string> text, std::vector<std::string_view> cells,
                   int sourceLine)
    : header_(std::move(header)), text_(std::move(text)), cells_(std::move(cells)), sourceLine_(sourceLine) {
  // One cell per header column keeps each position from IndexOf valid in Find; surplus cells are
  // dropped.
  cells_.resize(header_->size());
}

const std::string_view* TableRow::Find(std::string_view column) const {
  if (!header_) return nullptr;
  const std::size_t i = header_->IndexOf(column);
  return i == TableHeader::npos ? nullptr : &cells_[i];
}

}  // namespace cw
