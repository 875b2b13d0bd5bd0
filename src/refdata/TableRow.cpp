#include "refdata/TableRow.hpp"

#include <utility>

namespace cw {

TableHeader::TableHeader(std::vector<std::string> names) : names_(std::move(names)) {
  index_.reserve(names_.size());
  for (std::size_t i = 0; i < names_.size(); ++i) index_.try_emplace(names_[i], i);
}

std::size_t TableHeader::IndexOf(std::string_view name) const {
  const auto it = index_.find(name);
  return it == index_.end() ? npos : it->second;
}

TableRow::TableRow(std::shared_ptr<const TableHeader> header, std::vector<std::string> cells, int sourceLine)
    : header_(std::move(header)), cells_(std::move(cells)), sourceLine_(sourceLine) {
  cells_.resize(header_->size());
}

const std::string* TableRow::Find(std::string_view column) const {
  if (!header_) return nullptr;
  const std::size_t i = header_->IndexOf(column);
  return i == TableHeader::npos ? nullptr : &cells_[i];
}

}  // namespace cw
