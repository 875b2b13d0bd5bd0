#include "refdata/TableChecker.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <string_view>
#include <set>
#include <string>
#include <vector>

#include "core/LocalAssetMgr.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/log/Log.hpp"
#include "refdata/D2TableMgr.hpp"
#include "refdata/RefCarPart.hpp"
#include "refdata/RefFacilityData.hpp"
#include "refdata/RefUnits.hpp"

namespace cw {
namespace {

// Longest production chain a worker will walk.
constexpr int kMaxChain = 11;
// Index of the last part of a car model.
constexpr int kLastPartIndex = 7;
// The facility check walks at most this many levels per row.
constexpr int kMaxCheckedLevels = 10000;
// Largest cost the game's 32-bit counts hold.
constexpr std::int64_t kMaxCost = 2147483647;
// The first car part's id; the rest follow it one by one (a part finds the one before it by id).
constexpr int kFirstPartId = 1001;

struct Report {
  std::string table;
  int line = 0;  // file line; 0 when it does not apply
  std::string column;
  std::string text;
};

/// One table as the loader saw it: the parsed rows, which converted rows failed, and the records.
template <class T>
struct Loaded {
  std::string name;
  bool found = false;
  TableInfo info;
  std::set<int> failedIndex;  // line indexes (3, 4, ...) of rows that did not convert
  RefMap<int, T> map;
  std::vector<int> fileLines;  // loader line number -> line of the file (blank lines count there)

  /// The file's line for a loader line number (the loader skips empty lines when counting).
  int FileLine(int loaderLine) const {
    return loaderLine > 0 && static_cast<std::size_t>(loaderLine) < fileLines.size() ? fileLines[static_cast<std::size_t>(loaderLine)] : loaderLine;
  }
  /// File line of the row with line index `index`, or 0.
  int LineOf(int index) const {
    const int pos = index - 3;
    return pos >= 0 && static_cast<std::size_t>(pos) < info.size() ? FileLine(info.at_index(static_cast<std::size_t>(pos)).second.SourceLine()) : 0;
  }
};

// The loader's numbering: pieces between line feeds, empty pieces skipped (see D2TableMgr.hpp).
std::vector<int> FileLinesOf(std::string_view text) {
  std::vector<int> out{0};
  int fileLine = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) lf = text.size();
    ++fileLine;
    if (lf > pos) out.push_back(fileLine);
    pos = lf + 1;
  }
  return out;
}

class Checker {
 public:
  explicit Checker(std::vector<Report>& reports) : reports_(reports) {}

  template <class T>
  Loaded<T> Load() {
    Loaded<T> t;
    t.name = RefTableName<T>();
    {
      eng::log::LogCapture parse;
      LocalAssetMgr::Instance().Load_RefData(t.name, [&](const TextAsset* asset) {
        t.found = asset != nullptr;
        if (asset) t.fileLines = FileLinesOf(asset->text);
        t.info = D2TableMgr::LoadTable(asset, 2, 3);
      });
      for (const auto& e : parse.Entries())
        if (e.level != eng::log::Level::Info) AddParseReport(t, e.message);
    }
    eng::log::LogCapture convert;
    D2TableMgr::LoadByTable<int, T>(t.map, t.info);
    for (const auto& e : convert.Entries())
      if (e.level != eng::log::Level::Info) AddConvertReport(t, e.message);
    return t;
  }

  void Add(const std::string& table, int line, std::string column, std::string text) {
    reports_.push_back(Report{table, line, std::move(column), std::move(text)});
  }

  /// Rows whose key column repeats an earlier converted row: the later one silently replaces it.
  template <class T>
  void CheckRepeatedKeys(const Loaded<T>& t) {
    const std::string keyColumn = T().GetFirstKeyName();
    std::map<int, int> firstLine;
    int index = 3;
    for (const auto& [rawKey, row] : t.info) {
      if (!t.failedIndex.count(index)) {
        const std::string_view* cellText = row.Find(keyColumn);
        const int key = cell::ParseInt(cell::Trim(cellText ? *cellText : std::string_view())).value_or(0);
        const auto [it, added] = firstLine.try_emplace(key, t.FileLine(row.SourceLine()));
        if (!added)
          Add(t.name, t.FileLine(row.SourceLine()), keyColumn,
              keyColumn + " " + std::to_string(key) + " repeats line " + std::to_string(it->second) + "; this row replaces it");
      }
      ++index;
    }
  }

 private:
  // The loader's texts are matched by hand rather than with std::regex: cell texts inside them
  // can be arbitrarily long, and a backtracking matcher would recurse through every byte.
  template <class T>
  void AddParseReport(const Loaded<T>& t, const std::string& msg) {
    const std::string_view m = msg;
    int line = 0;
    if (StartsWith(m, "这是一个空行,表:")) {
      const std::size_t at = m.rfind(" , 行:");
      if (at != std::string_view::npos) line = IntAt(m, at + std::string_view(" , 行:").size());
    } else if (StartsWith(m, "ParseTable line ")) {
      line = IntAt(m, std::string_view("ParseTable line ").size());
    } else if (StartsWith(m, "ParseTable fieldCnt null(fieldLine: ")) {
      line = IntAt(m, std::string_view("ParseTable fieldCnt null(fieldLine: ").size());
    } else if (StartsWith(m, "ParseTable fieldCnt <= 0")) {
      line = 2;
    }
    Add(t.name, t.FileLine(line), "", msg);
  }

  template <class T>
  void AddConvertReport(Loaded<T>& t, const std::string& msg) {
    const std::string_view m = msg;
    int index = 0;
    std::string col;
    const std::string rowError = t.name + "表第";
    if (StartsWith(m, "表\"")) {
      // 表"<class>"：第<index>行第<column>列数据填写错误: <text>
      const std::size_t a = m.find("\"：第", 4);
      const std::size_t b = a == std::string_view::npos ? a : m.find("行第", a);
      const std::size_t e = b == std::string_view::npos ? b : m.find("列数据填写错误: ", b);
      if (e != std::string_view::npos) {
        index = IntAt(m, a + std::string_view("\"：第").size());
        col = std::string(m.substr(b + std::string_view("行第").size(), e - b - std::string_view("行第").size()));
      }
    } else if (StartsWith(m, rowError)) {
      index = IntAt(m, rowError.size());
      t.failedIndex.insert(index);
    } else if (!m.empty() && m.back() == ')') {
      // <failure> (<class> line <index>, column <column>)
      const std::size_t c = m.rfind(", column ");
      const std::size_t l = c == std::string_view::npos ? c : m.rfind(" line ", c);
      if (l != std::string_view::npos) {
        index = IntAt(m, l + std::string_view(" line ").size());
        col = std::string(m.substr(c + std::string_view(", column ").size(), m.size() - 1 - c - std::string_view(", column ").size()));
      }
    }
    Add(t.name, t.LineOf(index), col, msg);
  }

  static bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
  /// The integer written at `pos` (digits, optional minus sign), 0 when there is none.
  static int IntAt(std::string_view s, std::size_t pos) {
    if (pos > s.size()) return 0;
    std::size_t end = pos;
    if (end < s.size() && s[end] == '-') ++end;
    while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
    return cell::ParseInt(s.substr(pos, end - pos)).value_or(0);
  }

  std::vector<Report>& reports_;
};

std::string Name(FacilityType t) { return std::string(EnumName(t)); }
std::string Name(EnumCurrencyType t) { return std::string(EnumName(t)); }

bool IsResourcePoint(FacilityType t) { return t == FacilityType::MetalPoint || t == FacilityType::GlassPoint; }

/// A facility that exists on the site at some point: built from the start or buildable once.
bool CanEverStand(const RefFacilityData& f) { return f.DefUnlock || f.MaxLevel >= 1; }

/// The first facility in row order that produces `m` (the game's own look-up rule).
const RefFacilityData* ProducerOf(const RefMap<int, RefFacilityData>& facilities, EnumCurrencyType m) {
  if (m == EnumCurrencyType::None) return nullptr;
  for (const auto& [key, row] : facilities)
    if (row->ProductionType == m) return row.get();
  return nullptr;
}

/// Why material `m` cannot be made by walking its production chain, or "" when it can.
std::string ChainProblem(const RefMap<int, RefFacilityData>& facilities, EnumCurrencyType m) {
  if (m == EnumCurrencyType::None) return "material None is not a material";
  const RefFacilityData* f = ProducerOf(facilities, m);
  if (!f) return "no facility produces " + Name(m);
  for (int steps = 1; steps <= kMaxChain; ++steps) {
    if (!CanEverStand(*f))
      return "the chain for " + Name(m) + " needs " + Name(f->FacilityType) + ", whose MaxLevel " + std::to_string(f->MaxLevel) +
             " means it can never be built";
    if (f->CurrencyType == EnumCurrencyType::None) {
      if (IsResourcePoint(f->FacilityType)) return {};
      return "the chain for " + Name(m) + " ends at " + Name(f->FacilityType) + ", which takes no input and is not a resource point";
    }
    const RefFacilityData* next = ProducerOf(facilities, f->CurrencyType);
    if (!next) return "the chain for " + Name(m) + " needs " + Name(f->CurrencyType) + " for " + Name(f->FacilityType) + ", which no facility produces";
    f = next;
  }
  return "the chain for " + Name(m) + " is longer than " + std::to_string(kMaxChain) + " facilities";
}

void CheckFacilities(Checker& c, const Loaded<RefFacilityData>& fac) {
  const std::string& t = fac.name;
  std::map<FacilityType, int> typeLine;
  std::set<int> indexes;
  for (const auto& [key, row] : fac.map) indexes.insert(key);

  for (const auto& [key, row] : fac.map) {
    const RefFacilityData& r = *row;
    const int line = fac.LineOf(r.line);
    const auto [it, added] = typeLine.try_emplace(r.FacilityType, line);
    if (!added) c.Add(t, line, "FacilityType", "FacilityType " + Name(r.FacilityType) + " is used again (first on line " + std::to_string(it->second) + ")");
    if (key != 1000 && !indexes.count(key - 1))
      c.Add(t, line, "BuildIndex", "BuildIndex " + std::to_string(key) + " has no row " + std::to_string(key - 1) + " before it and can never be unlocked");
    if (IsResourcePoint(r.FacilityType) && !r.DefUnlock) c.Add(t, line, "DefUnlock", "resource point " + Name(r.FacilityType) + " is not unlocked by default");
    if (r.Tittle.empty()) c.Add(t, line, "Tittle", "empty title");
    if (r.DefUnlock && r.MaxLevel < 1)
      c.Add(t, line, "MaxLevel", "MaxLevel " + std::to_string(r.MaxLevel) + " of a facility built from the start is below 1");

    // Every build from the starting level up to MaxLevel must cost something and nothing negative.
    const int first = r.DefUnlock ? 1 : 0;
    const int last = std::min(r.MaxLevel - 1, first + kMaxCheckedLevels);
    bool negative = false;
    bool free = false;
    bool overflow = false;
    for (int level = first; level <= last && !(negative && free && overflow); ++level) {
      const std::int64_t glass = std::int64_t{r.BaseGrass} + std::int64_t{level} * r.GrassAdd;
      const std::int64_t metal = std::int64_t{r.BaseIron} + std::int64_t{level} * r.IronAdd;
      if ((glass > kMaxCost || metal > kMaxCost) && !overflow) {
        overflow = true;
        c.Add(t, line, glass > kMaxCost ? "GrassAdd" : "IronAdd", "the cost at level " + std::to_string(level) + " does not fit 32 bits");
      }
      if ((glass < 0 || metal < 0) && !negative) {
        negative = true;
        c.Add(t, line, glass < 0 ? "BaseGrass" : "BaseIron", "negative cost at level " + std::to_string(level));
      }
      if (glass + metal <= 0 && !free) {
        free = true;
        c.Add(t, line, "BaseGrass", "the build at level " + std::to_string(level) + " costs nothing");
      }
    }
  }
  for (const auto& [type, name] : EnumInfo<FacilityType>::entries)
    if (!typeLine.count(type)) c.Add(t, 0, "FacilityType", "no row for FacilityType " + std::string(name));
  if (!fac.map.empty() && !indexes.count(1000)) c.Add(t, 0, "BuildIndex", "no row with BuildIndex 1000");

  // Facility builds are paid in raw glass and metal.
  for (const auto m : {EnumCurrencyType::Glass, EnumCurrencyType::Metal}) {
    if (fac.map.empty()) break;
    const std::string problem = ChainProblem(fac.map, m);
    if (!problem.empty()) c.Add(t, 0, "ProductionType", "facility builds need " + Name(m) + ": " + problem);
  }
}

/// The first car level up to kMaxCheckedLevels whose cost of an amount `base` no longer fits 32
/// bits (the game's float formula, (1 + (level - 1) * 0.5) * base, then saturates), or 0.
int FirstOverflowingCarLevel(int base) {
  const auto overflows = [base](int level) {
    const float x = (1.0f + static_cast<float>(level - 1) * 0.5f) * static_cast<float>(base);
    return !(x < 2147483648.0f);
  };
  if (!overflows(kMaxCheckedLevels)) return 0;
  int lo = 1, hi = kMaxCheckedLevels;  // the cost only grows with the level
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (overflows(mid)) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

void CheckCarParts(Checker& c, const Loaded<RefCarPart>& parts, const Loaded<RefFacilityData>& fac) {
  const std::string& t = parts.name;
  int position = 0;
  int lastIndex = -1;
  int previousId = 0;
  for (const auto& [key, row] : parts.map) {
    const RefCarPart& p = *row;
    const int line = parts.LineOf(p.line);
    if (p.Index != position) c.Add(t, line, "Index", "Index " + std::to_string(p.Index) + " is not the row position " + std::to_string(position));
    // Measured from the row before, so one gap is one report.
    const std::int64_t wantedId = position == 0 ? kFirstPartId : std::int64_t{previousId} + 1;
    if (key != wantedId)
      c.Add(t, line, "CarPartId", "CarPartId " + std::to_string(key) + " is not " + std::to_string(wantedId) +
                                      ": part ids run on from " + std::to_string(kFirstPartId) + " in row order");
    previousId = key;
    lastIndex = p.Index;
    ++position;
    if (p.PartName.empty()) c.Add(t, line, "PartName", "empty part name");
    if (p.CurrencyType.empty()) c.Add(t, line, "CurrencyType", "the part needs no material and could never be completed");
    for (std::size_t i = 0; i < p.CurrencyType.size(); ++i) {
      if (i < p.CurrencyCount.size() && p.CurrencyCount[i] <= 0)
        c.Add(t, line, "CurrencyCount", "amount " + std::to_string(p.CurrencyCount[i]) + " for " + Name(p.CurrencyType[i]) + " is not positive");
      else if (const int level = i < p.CurrencyCount.size() ? FirstOverflowingCarLevel(p.CurrencyCount[i]) : 0; level > 0)
        c.Add(t, line, "CurrencyCount", "amount " + std::to_string(p.CurrencyCount[i]) + " for " + Name(p.CurrencyType[i]) +
                                            ": the cost at car level " + std::to_string(level) + " does not fit 32 bits");
      const std::string problem = ChainProblem(fac.map, p.CurrencyType[i]);
      if (!problem.empty()) c.Add(t, line, "CurrencyType", problem);
    }
  }
  if (!parts.map.empty() && lastIndex != kLastPartIndex)
    c.Add(t, parts.LineOf(parts.map.at_index(parts.map.size() - 1).second->line), "Index",
          "the last part has Index " + std::to_string(lastIndex) + "; a car ends with Index " + std::to_string(kLastPartIndex));
}

/// Restores the asset root when the check ends, however it ends.
class RootScope {
 public:
  explicit RootScope(const std::filesystem::path& root) : saved_(eng::AssetRoot::Root()) { eng::AssetRoot::SetRoot(root); }
  ~RootScope() { eng::AssetRoot::SetRoot(saved_); }
  RootScope(const RootScope&) = delete;
  RootScope& operator=(const RootScope&) = delete;

 private:
  std::filesystem::path saved_;
};

}  // namespace

int RunTablesCheck(const std::filesystem::path& assetsDir, std::ostream& out) {
  std::vector<Report> reports;
  Checker c(reports);
  {
    RootScope root(assetsDir);
    const auto units = c.Load<RefUnits>();
    const auto parts = c.Load<RefCarPart>();
    const auto fac = c.Load<RefFacilityData>();
    c.CheckRepeatedKeys(units);
    c.CheckRepeatedKeys(parts);
    c.CheckRepeatedKeys(fac);
    if (fac.found) CheckFacilities(c, fac);
    if (parts.found) CheckCarParts(c, parts, fac);
  }
  for (const Report& r : reports) {
    out << r.table;
    if (r.line > 0) out << " line " << r.line;
    if (!r.column.empty()) out << " column " << r.column;
    out << ": " << r.text << "\n";
  }
  if (reports.empty()) {
    out << "tables check: clean\n";
    return 0;
  }
  out << "tables check: " << reports.size() << (reports.size() == 1 ? " problem\n" : " problems\n");
  return 1;
}

}  // namespace cw
