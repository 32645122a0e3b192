// Calibration state JSON of the Postprocessor: export, import and reset.
#include <cfloat>
#include <cmath>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "clipwright/postprocessor/postprocessor.h"

namespace clipwright {
namespace {

// Iterative parsing keeps deeply nested hostile input from exhausting the stack;
// it accepts exactly the same documents as the default recursive parser.
constexpr unsigned kParseFlags = rapidjson::kParseDefaultFlags | rapidjson::kParseIterativeFlag;

// The explicit length keeps a zero byte from ending the text early. Empty text is a parse error,
// which is why apply_reset handles it beforehand.
bool parse(const std::string& text, rapidjson::Document& doc) {
  doc.Parse<kParseFlags>(text.data(), text.size());
  return !doc.HasParseError();
}

// The result points into the document and is valid only while that document lives. The object test
// is required because FindMember may not be called on other JSON types.
const rapidjson::Value* find_member(const rapidjson::Value& object, const char* name) {
  if (!object.IsObject()) return nullptr;
  const auto it = object.FindMember(name);
  return it == object.MemberEnd() ? nullptr : &it->value;
}

}  // namespace

// The caller must already hold mutex_; it is not recursive, so locking again here would deadlock.
// Custom offsets are left alone.
void Postprocessor::clear_calibration_locked() {
  has_calibration_ = false;
  calibration_actor_.clear();
  calibration_offsets_.release();
}

void Postprocessor::export_state_json(std::string& out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  // Without a calibration the output is an empty object, even if an actor name was imported on its
  // own. Importing that object succeeds and changes nothing.
  if (has_calibration_) {
    writer.Key("CALIBRATION");
    writer.StartObject();
    writer.Key("ACTOR");
    writer.String(calibration_actor_.c_str(),
                  static_cast<rapidjson::SizeType>(calibration_actor_.size()));
    writer.Key("OFFSETS");
    writer.StartArray();
    for (std::int32_t i = 0; i < calibration_offsets_.count(); ++i) {
      const Vec3 v = calibration_offsets_[i];
      writer.Double(static_cast<double>(v.x));
      writer.Double(static_cast<double>(v.y));
      writer.Double(static_cast<double>(v.z));
    }
    writer.EndArray();
    writer.EndObject();
  }
  writer.EndObject();
  out.assign(buffer.GetString(), buffer.GetSize());
}

bool Postprocessor::import_state_json(const std::string& text) {
  rapidjson::Document doc;
  if (!parse(text, doc)) return false;

  const rapidjson::Value* calibration = nullptr;
  const rapidjson::Value* cfg = find_member(doc, "CFG");
  // Once CFG is an object, a CALIBRATION beside it is ignored, even if CFG has none. Exported text
  // has no CFG and takes the other branch.
  if (cfg != nullptr && cfg->IsObject()) {
    calibration = find_member(*cfg, "CALIBRATION");
  } else {
    calibration = find_member(doc, "CALIBRATION");
  }
  if (calibration == nullptr || !calibration->IsObject()) return true;

  bool has_actor = false;
  std::string actor;
  if (const rapidjson::Value* a = find_member(*calibration, "ACTOR")) {
    if (!a->IsString()) return false;
    actor = a->GetString();  // up to the first zero byte
    has_actor = true;
  }

  const rapidjson::Value* offsets = find_member(*calibration, "OFFSETS");
  if (offsets == nullptr) {
    // An actor without offsets renames the actor but leaves has_calibration_ and the offsets as
    // they were.
    if (has_actor) {
      std::lock_guard<std::mutex> lock(mutex_);
      calibration_actor_ = actor;
    }
    return true;
  }
  const std::int32_t n = skeleton_.joint_count;
  if (!offsets->IsArray() || offsets->Size() != static_cast<rapidjson::SizeType>(3 * (n - 1))) {
    return false;
  }
  PoseArray<Vec3> parsed;
  parsed.resize(n - 1);
  float components[3];
  for (rapidjson::SizeType i = 0; i < offsets->Size(); ++i) {
    const rapidjson::Value& v = (*offsets)[i];
    if (!v.IsNumber()) return false;
    const double d = v.GetDouble();
    // The range is tested before the cast because converting a double beyond float range is
    // undefined; 1e39, for example, is refused here.
    if (!(std::fabs(d) <= static_cast<double>(FLT_MAX))) return false;  // NaN fails too
    const auto f = static_cast<float>(d);
    if (!std::isfinite(f)) return false;
    components[i % 3] = f;
    // Every third number completes a vector: i = 5 fills parsed[1], the offset of joint 2.
    if (i % 3 == 2) {
      parsed[static_cast<std::int32_t>(i / 3)] = {components[0], components[1], components[2]};
    }
  }
  // Locking after the last check means a failed import leaves the stored calibration intact. No
  // reset is made here: solve_frame compares the offsets with those it last applied and resets a
  // set-up solver if a component moved by more than 1e-6.
  std::lock_guard<std::mutex> lock(mutex_);
  if (has_actor) calibration_actor_ = actor;
  calibration_offsets_.assign(parsed);
  has_calibration_ = true;
  return true;
}

bool Postprocessor::apply_reset(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (text.empty()) {
    clear_calibration_locked();
    return true;
  }
  rapidjson::Document doc;
  if (!parse(text, doc)) return false;
  const rapidjson::Value* reset = find_member(doc, "RESET");
  // A valid document without a RESET array clears the calibration just as empty text does, whereas
  // an empty RESET array clears nothing.
  if (reset == nullptr || !reset->IsArray()) {
    clear_calibration_locked();
    return true;
  }
  for (const auto& item : reset->GetArray()) {
    // Comparing by stored length keeps a string with an embedded zero byte from matching on its
    // first part. Other entries are skipped and repeats do no harm.
    if (item.IsString() && std::string(item.GetString(), item.GetStringLength()) == "CALIBRATION") {
      clear_calibration_locked();
    }
  }
  return true;
}

}  // namespace clipwright
