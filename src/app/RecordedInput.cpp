/*
 * Turns one parsed JSON line of a recording into a RecordedStep, and converts pointer positions
 * between window pixels and a fixed reference screen. ParseRecordedStep picks the step's kind from
 * "do" and reads the fields that kind needs; the header line goes through ReadHeader, which also
 * checks that an embedded starting save matches its fingerprint. The readers share one convention:
 * on bad input they return false or nullopt and put the reason in what, and the first problem ends
 * the reading. Numbers are range-checked before they are narrowed to int or float.
 */
#include "app/RecordedInput.hpp"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

#include "app/Fingerprint.hpp"
#include "core/SaveTransfer.hpp"

namespace cw {

namespace {

using Kind = RecordedStep::Kind;

// Both converters below use this size, so changing it moves the points in existing recordings.
constexpr double kReferenceWidth = 1080.0;
constexpr double kReferenceHeight = 1920.0;
// A pointer dragged off the window reports points beyond its edges; nothing sane lies this far.
constexpr double kMaxReferenceOffset = 1e6;
// A frame the host measured may be long (a stalled machine); the engine clamps it, the recording
// keeps what was handed over.
constexpr double kMaxFrameSeconds = 3600.0;

// Writes to out only on success and to what only on failure.
bool ReadText(const nlohmann::json& j, const char* key, std::string* out, std::string* what) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_string()) {
    *what = std::string("missing \"") + key + "\" (a text)";
    return false;
  }
  *out = it->get<std::string>();
  return true;
}

// Reads a two-number array, each at most limit in size, sign aside. With whole set, both must also
// be JSON integers of at least 1, so 1080.0 is refused because it parses as a floating-point
// number.
bool ReadPair(const nlohmann::json& j, const char* key, double limit, bool whole, double* a, double* b, std::string* what) {
  const auto it = j.find(key);
  const auto good = [&](const nlohmann::json& v) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) > limit) return false;
    return !whole || (v.is_number_integer() && d >= 1.0);
  };
  // The order of the tests matters: the size is known to be 2 before the elements are indexed.
  if (it == j.end() || !it->is_array() || it->size() != 2 || !good((*it)[0]) || !good((*it)[1])) {
    *what = std::string("\"") + key + "\" must be " + (whole ? "[width, height] in whole pixels" : "[x, y] in reference-screen pixels");
    return false;
  }
  *a = (*it)[0].get<double>();
  *b = (*it)[1].get<double>();
  return true;
}

// May leave h partly filled on failure; ParseRecordedStep then drops the whole step.
bool ReadHeader(const nlohmann::json& j, RecordingHeader* h, std::string* what) {
  if (!ReadText(j, "version", &h->version, what) || !ReadText(j, "assets", &h->assets, what) ||
      !ReadText(j, "tables", &h->tables, what) || !ReadText(j, "save", &h->save, what))
    return false;
  const auto seed = j.find("seed");
  // The JSON library stores a parsed integer as unsigned only when it has no minus sign, so -1 and
  // 5.0 are both refused while the full 64-bit range is kept.
  if (seed == j.end() || !seed->is_number_unsigned()) {
    *what = "\"seed\" must be a whole number >= 0";
    return false;
  }
  h->seed = seed->get<std::uint64_t>();
  const auto clock = j.find("clock");
  // Written as !(x >= 0.0) so that a NaN, which fails every comparison, is refused as well.
  if (clock == j.end() || !clock->is_number() || !(clock->get<double>() >= 0.0) || !std::isfinite(clock->get<double>())) {
    *what = "\"clock\" must be seconds since 1970";
    return false;
  }
  h->clock = clock->get<double>();
  std::string ads;
  if (!ReadText(j, "ads", &ads, what)) return false;
  if (ads != "available" && ads != "unavailable") {
    *what = "\"ads\" must be \"available\" or \"unavailable\"";
    return false;
  }
  h->ads = ads == "available";
  double w = 0, hh = 0;
  if (!ReadPair(j, "screen", kMaxScreenSide, true, &w, &hh, what)) return false;
  h->width = static_cast<int>(w);
  h->height = static_cast<int>(hh);
  const auto keys = j.find("keys");
  // The cap of 2^30 keeps the cast to int below in range.
  if (keys == j.end() || !keys->is_number_unsigned() || keys->get<std::uint64_t>() > 1u << 30) {
    *what = "\"keys\" must be a whole number >= 0";
    return false;
  }
  h->saveKeys = static_cast<int>(keys->get<std::uint64_t>());
  // Optional: without "start" the header is still accepted and h->start is left as it was.
  if (const auto start = j.find("start"); start != j.end()) {
    std::string why;
    // Written back to text so that ParseSaveJson, the reader for save documents, applies its own
    // checks here too.
    auto entries = start->is_object() ? ParseSaveJson(start->dump(), &why) : std::nullopt;
    if (!entries) {
      *what = "\"start\" must be the save the session began from: " + (why.empty() ? std::string("not an object") : why);
      return false;
    }
    // An edited save would replay a game the recording never saw.
    if (SaveFingerprint(*entries) != h->save) {
      *what = "\"start\" is not the save its fingerprint names";
      return false;
    }
    h->start = std::move(*entries);
  }
  return true;
}

}  // namespace

bool IsRecordedAction(std::string_view name) { return EnumFromName<Kind>(name, false).has_value(); }

// Expects an object whose "do" is a text; at() and get() throw otherwise. A name that is no known
// kind leaves step.kind at its default, so ask IsRecordedAction first.
std::optional<RecordedStep> ParseRecordedStep(const nlohmann::json& j, std::string* what) {
  RecordedStep step;
  const std::string name = j.at("do").get<std::string>();
  if (const auto kind = EnumFromName<Kind>(name, false)) step.kind = *kind;
  switch (step.kind) {
    case Kind::Recording:
      if (!ReadHeader(j, &step.header, what)) return std::nullopt;
      break;
    case Kind::Frames: {
      const auto dt = j.find("dt");
      if (dt == j.end() || !dt->is_array() || dt->empty() || dt->size() > kMaxFramesPerLine) {
        *what = "\"dt\" must list 1 to " + std::to_string(kMaxFramesPerLine) + " frame times";
        return std::nullopt;
      }
      step.frames.reserve(dt->size());
      for (const nlohmann::json& v : *dt) {
        // is_number comes first because get would throw on a text or an array.
        if (!v.is_number() || !(v.get<double>() >= 0.0) || v.get<double>() > kMaxFrameSeconds) {
          *what = "\"dt\" holds a frame time that is not a number of seconds >= 0";
          return std::nullopt;
        }
        step.frames.push_back(static_cast<float>(v.get<double>()));
      }
      break;
    }
    case Kind::Press:
    case Kind::Move:
    case Kind::Release:
    case Kind::Cancel:
      // Points are in reference units and may be negative or beyond the screen, as in a drag that
      // leaves the window.
      if (!ReadPair(j, "screen", kMaxReferenceOffset, false, &step.point.x, &step.point.y, what)) return std::nullopt;
      break;
    case Kind::Back: break;
    case Kind::Screen: {
      double w = 0, h = 0;
      if (!ReadPair(j, "size", kMaxScreenSide, true, &w, &h, what)) return std::nullopt;
      step.width = static_cast<int>(w);
      step.height = static_cast<int>(h);
      break;
    }
    case Kind::TimeScale: {
      const auto scale = j.find("scale");
      if (scale == j.end() || !scale->is_number() || !(scale->get<double>() >= 0.0) || scale->get<double>() > kMaxTimeScale) {
        *what = "\"scale\" must be a number from 0 to " + std::to_string(static_cast<int>(kMaxTimeScale));
        return std::nullopt;
      }
      step.scale = static_cast<float>(scale->get<double>());
      break;
    }
  }
  return step;
}

// Scales each axis on its own and flips y, as one side counts from the opposite edge to the other.
// In a 540 x 960 window, pixel (270, 240) becomes x = 270 * 1080 / 540 = 540 and y = (960 - 240) *
// 1920 / 960 = 1440.
glm::dvec2 ScreenToReference(glm::vec2 pixels, int width, int height) {
  // A side of zero or less counts as 1, which avoids dividing by zero.
  const double w = width > 0 ? width : 1, h = height > 0 ? height : 1;
  return {static_cast<double>(pixels.x) * kReferenceWidth / w, (h - static_cast<double>(pixels.y)) * kReferenceHeight / h};
}

// The inverse for the same window size: (540, 1440) at 540 x 960 gives back (270, 240). With
// another size the point lands at the same fraction of each side. Keep the two functions in step,
// including how they treat a side of zero.
glm::vec2 ReferenceToPixels(glm::dvec2 reference, int width, int height) {
  const double w = width > 0 ? width : 1, h = height > 0 ? height : 1;
  return {static_cast<float>(reference.x * w / kReferenceWidth), static_cast<float>(h - reference.y * h / kReferenceHeight)};
}

}  // namespace cw
