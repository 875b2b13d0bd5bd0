/*
 * Keeps the queue template's calls to the save store and the log out of its header, so code that
 * includes BuildQueue depends on neither LocalSave nor Log.
 */
#include "economy/BuildQueue.hpp"

#include <string>

#include "core/LocalSave.hpp"
#include "platform/log/Log.hpp"

namespace cw::build_queue {

void SaveIds(std::string_view key, const std::vector<int>& ids) { LocalSave::SetList(key, ids); }

std::vector<int> LoadIds(std::string_view key) { return LocalSave::GetList<int>(key); }

void ReportDropped(std::string_view key, std::size_t count, std::string_view what) {
  if (count > 0) eng::log::Error(std::string(key) + ": " + std::to_string(count) + " saved " + std::string(what) + " dropped");
}

}  // namespace cw::build_queue
