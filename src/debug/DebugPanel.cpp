/*
 * Draws the whole debug window anew each frame from the live session, time controls and bus log.
 * Build opens the window and calls the sections in turn; a section whose header is closed returns
 * before gathering its data. Clicks act at once, in the middle of the frame: time buttons call the
 * time controls, and game commands go through Run to the panel actions. The sections share args_,
 * the targets chosen in the command section, and quick buttons elsewhere work on copies of it so
 * those choices stay as they were.
 */
#include "debug/DebugPanel.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstring>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "debug/BusLog.hpp"
#include "debug/TimeControl.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "game/GameSession.hpp"
#include "refdata/RefCarPart.hpp"
#include "refdata/RefFacilityData.hpp"

namespace cw::panel {
namespace {

// Keeps the panel's window a comfortable size on a phone-shaped window, where it opens.
constexpr float kMargin = 8.0f;
// Width before the font scale: at scale 2 the panel asks for 720, then is cut to the work area
// less both margins.
constexpr float kWidth = 360.0f;

std::string FacilityLabel(const FacilityData& f) { return std::to_string(f.BuildIndex()) + " " + f.RefData().Tittle; }
std::string PartLabel(const CarPartData& p) { return std::to_string(p.CarIndex()) + " " + p.RefData().PartName; }

// Applies to the item drawn just before the call. The precision form is needed because a
// string_view need not end in a null.
void Tooltip(std::string_view text) {
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%.*s", static_cast<int>(text.size()), text.data());
}

}  // namespace

DebugPanel::DebugPanel(const GameSession& session, TimeControl& time, const BusLog& bus, PanelActions& actions)
    : session_(session), time_(time), bus_(bus), actions_(actions) {}

void DebugPanel::Run(Command command, const CommandArgs& args) { actions_.Run(command, args); }

void DebugPanel::Build() {
  const ImGuiViewport* view = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(view->WorkPos.x + kMargin, view->WorkPos.y + kMargin), ImGuiCond_FirstUseEver);
  // As wide as the text it holds, at the scale the host draws it (a phone's page draws larger).
  const float width = std::min(kWidth * ImGui::GetIO().FontGlobalScale, view->WorkSize.x - 2 * kMargin);
  ImGui::SetNextWindowSize(ImVec2(width, view->WorkSize.y * 0.62f), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.88f);
  // Begin answers false when the window is collapsed or fully clipped; ImGui still requires the
  // matching End.
  if (!ImGui::Begin("Carworks debug  (F1 hides)")) {
    ImGui::End();
    return;
  }
  // Fields leave room for their labels however narrow the panel is.
  ImGui::PushItemWidth(-ImGui::GetFontSize() * 5.5f);
  ImGui::Text("game %.1f s   frame %lld   %.0f fps", session_.gameSeconds(), static_cast<long long>(session_.frames()),
              static_cast<double>(ImGui::GetIO().Framerate));
  TimeSection();
  FrameSection();
  CommandSection();
  BuildSection();
  PointSection();
  WorkerSection();
  BusSection();
  SaveKeySection();
  ImGui::PopItemWidth();
  ImGui::End();
}

void DebugPanel::TimeSection() {
  if (!ImGui::CollapsingHeader("Time", ImGuiTreeNodeFlags_DefaultOpen)) return;
  if (ImGui::Button(time_.held() ? "Resume" : "Pause", ImVec2(70, 0))) time_.SetHeld(!time_.held());
  ImGui::SameLine();
  // Stepping is offered only while time is held; between BeginDisabled and EndDisabled the greyed
  // button takes no clicks.
  ImGui::BeginDisabled(!time_.held());
  if (ImGui::Button("Step one frame")) time_.StepOnce();
  ImGui::EndDisabled();
  bool first = true;
  for (int speed : TimeControl::kSpeeds) {
    // The speeds on a line of their own: the panel may be as narrow as a phone.
    if (!first) ImGui::SameLine();
    first = false;
    const std::string label = "x" + std::to_string(speed);
    if (ImGui::RadioButton(label.c_str(), time_.speed() == speed)) time_.SetSpeed(speed);
  }
}

void DebugPanel::FrameSection() {
  if (!ImGui::CollapsingHeader("Frame time", ImGuiTreeNodeFlags_DefaultOpen)) return;
  const std::size_t n = time_.historySize();
  // The mean below divides by n, so an empty history ends the section here.
  if (n == 0) return;
  float worstFrame = 0.0f, worstStep = 0.0f, sumFrame = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    worstFrame = std::max(worstFrame, time_.frameMs(i));
    worstStep = std::max(worstStep, time_.stepMs(i));
    sumFrame += time_.frameMs(i);
  }
  // PlotLines takes a plain function and a void pointer, so these lambdas capture nothing and get
  // the time controls back from the pointer passed as &time_.
  auto frame = [](void* data, int i) { return static_cast<TimeControl*>(data)->frameMs(static_cast<std::size_t>(i)); };
  auto step = [](void* data, int i) { return static_cast<TimeControl*>(data)->stepMs(static_cast<std::size_t>(i)); };
  // The graph's top is at least 34 ms, with a tenth of headroom above a slower frame: a worst of
  // 20 ms keeps 34, a worst of 50 ms gives 55.
  const float top = std::max(34.0f, worstFrame * 1.1f);
  char caption[64];
  std::snprintf(caption, sizeof caption, "mean %.1f ms, worst %.1f", static_cast<double>(sumFrame / static_cast<float>(n)),
                static_cast<double>(worstFrame));
  ImGui::PlotLines("frame ms", frame, &time_, static_cast<int>(n), 0, caption, 0.0f, top, ImVec2(0, 56));
  std::snprintf(caption, sizeof caption, "worst %.2f ms", static_cast<double>(worstStep));
  ImGui::PlotLines("game step ms", step, &time_, static_cast<int>(n), 0, caption, 0.0f, std::max(4.0f, worstStep * 1.1f), ImVec2(0, 40));
}

void DebugPanel::CommandSection() {
  if (!ImGui::CollapsingHeader("Debug commands", ImGuiTreeNodeFlags_DefaultOpen)) return;
  // The targets the commands read: a facility, a car part, a material and a count; the first of
  // each until one is chosen.
  if (args_.facility == 0 && FacilityMgr::Exists() && !FacilityMgr::Instance().FacilityDataList().empty())
    args_.facility = FacilityMgr::Instance().FacilityDataList().front()->BuildIndex();
  if (args_.part == 0 && CarMgr::Exists() && !CarMgr::Instance().CarPartDataList().empty())
    args_.part = CarMgr::Instance().CarPartDataList().front()->CarIndex();
  if (FacilityMgr::Exists()) {
    const FacilityData* chosen = nullptr;  // looked up quietly: an unknown id is no error here
    for (const FacilityData* f : FacilityMgr::Instance().FacilityDataList())
      if (f->BuildIndex() == args_.facility) chosen = f;
    // An id that matches no entry shows "(choose)" and stays in args_, since the default above is
    // filled in only for id 0.
    const std::string preview = chosen ? FacilityLabel(*chosen) : "(choose)";
    if (ImGui::BeginCombo("facility", preview.c_str())) {
      for (const FacilityData* f : FacilityMgr::Instance().FacilityDataList())
        if (ImGui::Selectable(FacilityLabel(*f).c_str(), f == chosen)) args_.facility = f->BuildIndex();
      ImGui::EndCombo();
    }
  }
  if (CarMgr::Exists()) {
    const CarPartData* chosen = nullptr;
    for (const CarPartData* p : CarMgr::Instance().CarPartDataList())
      if (p->CarIndex() == args_.part) chosen = p;
    const std::string preview = chosen ? PartLabel(*chosen) : "(choose)";
    if (ImGui::BeginCombo("car part", preview.c_str())) {
      for (const CarPartData* p : CarMgr::Instance().CarPartDataList())
        if (ImGui::Selectable(PartLabel(*p).c_str(), p == chosen)) args_.part = p->CarIndex();
      ImGui::EndCombo();
    }
  }
  const std::string material = ToString(args_.currency);
  if (ImGui::BeginCombo("material", material.c_str())) {
    for (const auto& [value, name] : EnumInfo<EnumCurrencyType>::entries)
      if (value != EnumCurrencyType::None && ImGui::Selectable(std::string(name).c_str(), value == args_.currency)) args_.currency = value;
    ImGui::EndCombo();
  }
  ImGui::InputInt("count", &args_.count);
  // InputInt accepts numbers outside the range, so the count is clamped every frame before a
  // button below can use it: 0 becomes 1.
  args_.count = std::clamp(args_.count, 1, 100000);

  // The buttons flow in rows as wide as the panel.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  bool first = true;
  for (Command c : kCommands) {
    const std::string label(CommandName(c));
    const float width = ImGui::CalcTextSize(label.c_str()).x + style.FramePadding.x * 2;
    // The previous button's right edge, the gap and this button must fit: with the previous ending
    // at 300, a gap of 8 and a width of 90, 398 passes a right edge of 360, so the button starts a
    // new row.
    if (!first && ImGui::GetItemRectMax().x + style.ItemSpacing.x + width <= right) ImGui::SameLine();
    first = false;
    if (ImGui::Button(label.c_str())) Run(c, args_);
    Tooltip(CommandHelp(c));
  }
  if (!actions_.lastOutcome().empty()) ImGui::TextDisabled("last: %s", actions_.lastOutcome().c_str());
}

void DebugPanel::BuildSection() {
  if (!ImGui::CollapsingHeader("Builds under way", ImGuiTreeNodeFlags_DefaultOpen)) return;
  // The rows are a snapshot held for this frame, so a delivery clicked in the loop cannot change
  // the vector being walked; the next Build gathers them again.
  const std::vector<BuildRow> rows = BuildRows();
  if (rows.empty()) ImGui::TextDisabled("nothing is being built");
  for (const BuildRow& row : rows) {
    ImGui::Text("%s %d %s: %s", row.isCar ? "part" : "facility", row.id, row.title.c_str(), row.state.c_str());
    for (const NeedRow& need : row.needs) {
      // Delivery buttons can share a label such as "+5", so each need gets its own ImGui id: row 3
      // with currency number 2 gives 50, and bit 20 keeps a car part apart from a facility with
      // the same id. Currency numbers must stay below 16 for neighbouring rows not to collide.
      ImGui::PushID(row.id * 16 + static_cast<int>(need.currency) + (row.isCar ? 1 << 20 : 0));
      ImGui::Text("   %-11s %d/%d, %d not asked for", ToString(need.currency).c_str(), need.delivered, need.cost, need.unassigned);
      // With cost 10 and 4 delivered, the button reads "+6"; a need already met gets none.
      const int missing = need.cost - need.delivered;
      if (missing > 0) {
        ImGui::SameLine();
        const std::string label = "+" + std::to_string(missing);
        if (ImGui::SmallButton(label.c_str())) {
          CommandArgs a = args_;
          (row.isCar ? a.part : a.facility) = row.id;
          a.currency = need.currency;
          a.count = missing;
          Run(row.isCar ? Command::DeliverCar : Command::Deliver, a);
        }
        Tooltip(row.isCar ? "DeliverCar: the rest arrives at once" : "Deliver: the rest arrives at once");
      }
      ImGui::PopID();
    }
  }
}

void DebugPanel::PointSection() {
  if (!ImGui::CollapsingHeader("Resource points")) return;
  for (const PointRow& p : PointRows()) {
    // The buttons read the same in every row; the point's id keeps their ImGui ids apart.
    ImGui::PushID(p.id);
    ImGui::Text("%d %-10s %d/%d", p.id, p.name.c_str(), p.stock, p.capacity);
    ImGui::SameLine();
    CommandArgs a = args_;
    a.facility = p.id;
    if (ImGui::SmallButton("Refill")) Run(Command::Refill, a);
    ImGui::SameLine();
    // Set after Refill, which therefore runs with the count from the command section; only the
    // stock button uses 10.
    a.count = 10;
    if (ImGui::SmallButton("+10")) Run(Command::AddStock, a);
    ImGui::PopID();
  }
}

void DebugPanel::WorkerSection() {
  if (!ImGui::CollapsingHeader("Workers", ImGuiTreeNodeFlags_DefaultOpen)) return;
  const std::vector<WorkerRow> rows = WorkerRows();
  // EndTable may be called only when BeginTable answered true, hence the early return.
  if (!ImGui::BeginTable("workers", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_SizingStretchProp)) return;
  ImGui::TableSetupColumn("who", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("state", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("task");
  ImGui::TableHeadersRow();
  for (const WorkerRow& w : rows) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(w.who.c_str());
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(w.state.c_str());
    ImGui::TableNextColumn();
    ImGui::TextWrapped("%s", w.task.c_str());
  }
  ImGui::EndTable();
}

void DebugPanel::BusSection() {
  if (!ImGui::CollapsingHeader("Bus messages", ImGuiTreeNodeFlags_DefaultOpen)) return;
  ImGui::SliderFloat("last seconds", &busSeconds_, 1.0f, 60.0f, "%.0f s");
  // The cutoff counts back in game time, not real time: at game second 100 with the slider at 10,
  // messages before 90 are left out.
  const double from = session_.gameSeconds() - static_cast<double>(busSeconds_);
  ImGui::BeginChild("bus", ImVec2(0, 160), true);
  // Newest first.
  for (std::size_t i = bus_.size(); i-- > 0;) {
    const BusLog::Message& m = bus_.at(i);
    // Messages are kept in the order they were sent, so the first one older than the cutoff ends
    // the walk; those left are no newer.
    if (m.at < from) break;
    ImGui::TextUnformatted(BusLog::Describe(m).c_str());
  }
  ImGui::EndChild();
}

void DebugPanel::SaveKeySection() {
  if (!ImGui::CollapsingHeader("Save keys", ImGuiTreeNodeFlags_DefaultOpen)) return;
  // Reading every key costs a copy of the store's values: twice a second is live enough.
  const double now = ImGui::GetTime();
  // keysReadAt_ starts at -1, which forces a read the first time the section is open. A closed
  // section returns earlier and costs no reads.
  if (keysReadAt_ < 0.0 || now - keysReadAt_ >= 0.5) {
    keys_ = SaveKeyRows();
    keysReadAt_ = now;
  }
  ImGui::InputTextWithHint("##filter", "filter keys", keyFilter_, sizeof keyFilter_);
  ImGui::BeginChild("keys", ImVec2(0, 180), true);
  if (ImGui::BeginTable("savekeys", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp)) {
    for (const SaveKeyRow& k : keys_) {
      // Looks for the typed text, case-sensitively, anywhere in the cached keys, so typing narrows
      // the list at once without a new read; an empty filter lets every row through.
      if (keyFilter_[0] && k.key.find(keyFilter_) == std::string::npos) continue;
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(k.key.c_str());
      ImGui::TableNextColumn();
      ImGui::TextWrapped("%s", k.value.c_str());
    }
    ImGui::EndTable();
  }
  ImGui::EndChild();
}

}  // namespace cw::panel
