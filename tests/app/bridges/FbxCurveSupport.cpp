/*
 * Reads animation curves straight from the bytes of a binary FBX file and plays them back as
 * engine-frame poses. Parser turns the bytes into a tree of records; ReadFbxCurves collects models
 * and curves from it by id, then follows the connections to put each curve on its model's axis.
 * The result can be evaluated in two ways that differ between keys: one interpolates each Euler
 * channel, the other blends quaternions sampled at the key times. Both share At, which fills in
 * channels without a curve and converts to the engine frame.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>

#include "tests/app/bridges/FbxCurveTestSupport.h"

namespace appweave::test_support {
namespace {

using engine::Quaternion;
using engine::Vector3;

// FBX time counts 46,186,158,000 ticks per second, which divides exactly into 769,769,300 per
// frame at 60 fps, so frame times carry no rounding. The 64-bit type also widens the products with
// a 32-bit frame number.
constexpr std::int64_t kTicksPerFrame = 46'186'158'000 / 60;
// The length is given because the magic ends in a NUL, at which a plain string would be cut off.
constexpr std::string_view kMagic{"Kaydara FBX Binary  \0", 21};
constexpr std::size_t kHeaderSize = 27;

// One property of a node record: the scalar, text and array forms this reading needs.
struct Property {
  // The type code decides which member below is filled. The others keep their defaults, so reading
  // the wrong one gives 0 or nothing rather than an error.
  char type = 0;
  std::int64_t integer = 0;
  double number = 0.0;
  std::string text;
  std::vector<std::int64_t> integers;
  std::vector<double> numbers;
};

struct Record {
  std::string name;
  std::vector<Property> properties;
  std::vector<Record> children;
  // Returns the first child of that name, or nullptr; the pointer refers into children.
  const Record* Child(std::string_view childName) const {
    for (const Record& c : children) {
      if (c.name == childName) return &c;
    }
    return nullptr;
  }
};

// Walks the bytes once with the cursor at_, which never passes the end: every read checks the
// remaining length first and throws if it is too short. That keeps the subtraction in those checks
// from wrapping.
class Parser {
 public:
  explicit Parser(std::string bytes) : bytes_(std::move(bytes)) {}

  std::vector<Record> Top() {
    // The size check also ensures that the cursor starts within the bytes.
    if (bytes_.size() < kHeaderSize || bytes_.compare(0, kMagic.size(), kMagic) != 0) throw std::runtime_error("not a binary FBX file");
    at_ = kHeaderSize;
    std::vector<Record> records;
    Record r;
    while (Next(r, 0)) records.push_back(std::move(r));
    return records;
  }

 private:
  template <typename T>
  T Read() {
    if (bytes_.size() - at_ < sizeof(T)) throw std::runtime_error("truncated FBX file");
    T value;
    // Copied because values in the file need not be aligned. The bytes are taken in the machine's
    // order, which has to be little-endian like the file's.
    std::memcpy(&value, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  std::string Bytes(std::size_t n) {
    if (bytes_.size() - at_ < n) throw std::runtime_error("truncated FBX file");
    std::string out = bytes_.substr(at_, n);
    at_ += n;
    return out;
  }
  template <typename T, typename Out>
  void Array(std::vector<Out>& out) {
    // An array starts with its element count, an encoding and its length in bytes; encoding 0
    // means raw elements.
    const auto count = Read<std::uint32_t>();
    const auto encoding = Read<std::uint32_t>();
    const auto length = Read<std::uint32_t>();
    if (encoding != 0) throw std::runtime_error("compressed FBX arrays are not read here");
    // Multiplied in 64 bits so that a large count cannot wrap to a matching length; three doubles
    // must give 24. Checking before reserve also limits the allocation to what the file can hold.
    if (length != static_cast<std::uint64_t>(count) * sizeof(T) || bytes_.size() - at_ < length) {
      throw std::runtime_error("bad FBX array length");
    }
    out.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) out.push_back(static_cast<Out>(Read<T>()));
  }

  Property ReadProperty() {
    Property p;
    p.type = Read<char>();
    switch (p.type) {
      case 'Y': p.integer = Read<std::int16_t>(); break;
      case 'C': p.integer = Read<std::uint8_t>(); break;
      case 'I': p.integer = Read<std::int32_t>(); break;
      case 'L': p.integer = Read<std::int64_t>(); break;
      case 'F': p.number = Read<float>(); break;
      case 'D': p.number = Read<double>(); break;
      case 'S':
      // Text and raw bytes share one layout, a 32-bit length followed by the content.
      case 'R': p.text = Bytes(Read<std::uint32_t>()); break;
      case 'i': Array<std::int32_t>(p.integers); break;
      case 'l': Array<std::int64_t>(p.integers); break;
      case 'b': Array<std::uint8_t>(p.integers); break;
      case 'f': Array<float>(p.numbers); break;
      case 'd': Array<double>(p.numbers); break;
      // A property carries no size of its own, so an unknown type cannot be skipped.
      default: throw std::runtime_error(std::string("unknown FBX property type ") + p.type);
    }
    return p;
  }

  // False at the null record that closes a list.
  bool Next(Record& r, int depth) {
    // Nested records recurse, so the limit bounds the stack that a malformed file can use.
    if (depth > 64) throw std::runtime_error("FBX nodes nested too deeply");
    // The end is an offset from the start of the file, not a length. This is the header form with
    // 32-bit fields.
    const auto end = Read<std::uint32_t>();
    const auto count = Read<std::uint32_t>();
    Read<std::uint32_t>();  // the property list's length
    const auto nameLength = Read<std::uint8_t>();
    // Tested only after the whole header was read, so the cursor already stands behind the null
    // record.
    if (end == 0) return false;
    // An end at or before the cursor could not contain the record's name or properties.
    if (end > bytes_.size() || end <= at_) throw std::runtime_error("bad FBX node end");
    // Callers pass the same record again after moving from it, so old contents are cleared here.
    r = Record{};
    r.name = Bytes(nameLength);
    for (std::uint32_t i = 0; i < count; ++i) r.properties.push_back(ReadProperty());
    // Whatever lies between the properties and the end is nested records, closed by a null record
    // or by the end itself.
    while (at_ < end) {
      Record child;
      if (!Next(child, depth + 1)) break;
      r.children.push_back(std::move(child));
    }
    // Catches a child reaching past its parent as well as bytes left over behind a null record.
    if (at_ != end) throw std::runtime_error("FBX node overruns its end");
    return true;
  }

  std::string bytes_;
  std::size_t at_ = 0;
};

// A binary FBX object name continues with a NUL and the object's class; only the part before the
// NUL is kept. Without a NUL, find returns npos and the whole name stays.
std::string NameOf(const std::string& objectName) { return objectName.substr(0, objectName.find('\0')); }

std::array<double, 3> Vector(const Record& properties70, std::string_view name) {
  for (const Record& p : properties70.children) {
    // A property record has four leading texts, its name first, and then the values, so a vector
    // has 4 + 3 = 7 entries. A vector that is not listed reads as zeros.
    if (p.properties.size() == 7 && p.properties[0].text == name) {
      return {p.properties[4].number, p.properties[5].number, p.properties[6].number};
    }
  }
  return {};
}

// Interpolates linearly whatever the key flags say, and holds the end values outside the keys.
// Keys of 10 at tick 0 and 40 at tick 300 give 20 at tick 100.
double Evaluate(const FbxCurve& curve, std::int64_t ticks) {
  const auto& t = curve.times;
  if (t.empty()) return 0.0;
  if (ticks <= t.front()) return curve.values.front();
  if (ticks >= t.back()) return curve.values.back();
  const auto after = static_cast<std::size_t>(std::upper_bound(t.begin(), t.end(), ticks) - t.begin());
  // The ticks are subtracted as integers, so large times lose nothing before the division.
  const double s = static_cast<double>(ticks - t[after - 1]) / static_cast<double>(t[after] - t[after - 1]);
  return curve.values[after - 1] + s * (static_cast<double>(curve.values[after]) - curve.values[after - 1]);
}

// File-space Euler degrees (X, then Y, then Z) to the engine-frame rotation.
Quaternion FromFileEuler(const std::array<double, 3>& degrees) {
  // The rightmost factor applies first, which gives the order X, Y, Z.
  const Quaternion file = Quaternion::AngleAxis(static_cast<float>(degrees[2]), Vector3::forward) *
                          Quaternion::AngleAxis(static_cast<float>(degrees[1]), Vector3::up) *
                          Quaternion::AngleAxis(static_cast<float>(degrees[0]), Vector3::right);
  // Mirroring the x axis keeps turns about x and reverses those about y and z. It has to match the
  // negated x in FromFilePosition.
  return Quaternion(file.x, -file.y, -file.z, file.w);
}

Vector3 FromFilePosition(const std::array<double, 3>& p) {
  return Vector3(static_cast<float>(-p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
}

std::array<double, 3> Channels(const std::array<std::optional<FbxCurve>, 3>& curves, const std::array<double, 3>& fallback,
                               std::int64_t ticks) {
  std::array<double, 3> out = fallback;
  for (std::size_t c = 0; c < 3; ++c) {
    // An axis without a curve keeps the model's static value, so a bone may be animated on one
    // axis alone.
    if (curves[c]) out[c] = Evaluate(*curves[c], ticks);
  }
  return out;
}

LocalPose At(const FbxModelCurves& model, std::int64_t ticks) {
  return {FromFilePosition(Channels(model.translationCurves, model.translation, ticks)),
          FromFileEuler(Channels(model.rotationCurves, model.rotation, ticks))};
}

}  // namespace

// Failures end up in the error text instead of being thrown. Models read before the failure remain
// in the result, so check the error first.
FbxCurveFile ReadFbxCurves(const std::string& path) {
  FbxCurveFile file;
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<Record> top = Parser(std::string(std::istreambuf_iterator<char>(in), {})).Top();
    // Holds indices rather than pointers, because the model vector moves its elements as it grows.
    std::map<std::int64_t, std::size_t> modelIndex;
    std::map<std::int64_t, FbxCurve> curves;
    for (const Record& section : top) {
      if (section.name != "Objects") continue;
      for (const Record& object : section.children) {
        if (object.properties.empty()) continue;
        const std::int64_t id = object.properties[0].integer;
        if (object.name == "Model" && object.properties.size() >= 2) {
          FbxModelCurves model;
          model.id = id;
          model.name = NameOf(object.properties[1].text);
          if (const Record* p70 = object.Child("Properties70")) {
            model.translation = Vector(*p70, "Lcl Translation");
            model.rotation = Vector(*p70, "Lcl Rotation");
          }
          modelIndex[id] = file.models.size();
          file.models.push_back(std::move(model));
        } else if (object.name == "AnimationCurve") {
          const Record* times = object.Child("KeyTime");
          const Record* values = object.Child("KeyValueFloat");
          if (times == nullptr || values == nullptr || times->properties.empty() || values->properties.empty()) {
            throw std::runtime_error("curve without keys");
          }
          FbxCurve curve{times->properties[0].integers, {}, {}};
          if (const Record* flags = object.Child("KeyAttrFlags"); flags != nullptr && !flags->properties.empty()) {
            curve.keyFlags = flags->properties[0].integers;
          }
          for (const double v : values->properties[0].numbers) curve.values.push_back(static_cast<float>(v));
          // Evaluate uses a time's position as index into the values, so both lists must be
          // equally long.
          if (curve.times.size() != curve.values.size() || curve.times.empty()) throw std::runtime_error("curve key counts differ");
          curves[id] = std::move(curve);
        }
      }
    }
    // Curve node -> (model, property), then curve -> (curve node, channel).
    std::map<std::int64_t, std::pair<std::size_t, bool>> curveNodes;  // bool: rotation
    // Entry k of both lists describes one curve link. Links are resolved after all connections are
    // read, since a curve may be listed before its curve node is tied to a model.
    std::vector<std::array<std::int64_t, 2>> curveLinks;
    std::vector<std::string> curveChannels;
    for (const Record& section : top) {
      if (section.name != "Connections") continue;
      for (const Record& c : section.children) {
        if (c.properties.size() < 3) continue;
        // A connection names its kind, the child's id and the parent's id; "OP" adds the parent's
        // property that the child drives.
        const std::int64_t from = c.properties[1].integer;
        const std::int64_t to = c.properties[2].integer;
        const auto model = modelIndex.find(to);
        if (c.properties[0].text == "OO" && modelIndex.count(from) != 0) {
          file.models[modelIndex[from]].parentId = to;
        } else if (c.properties[0].text == "OP" && c.properties.size() >= 4 && model != modelIndex.end()) {
          const std::string& property = c.properties[3].text;
          // Curve nodes on other model properties, such as scaling, are not recorded, and their
          // curves are dropped below.
          if (property == "Lcl Rotation" || property == "Lcl Translation") curveNodes[from] = {model->second, property == "Lcl Rotation"};
        } else if (c.properties[0].text == "OP" && c.properties.size() >= 4 && curves.count(from) != 0) {
          curveLinks.push_back({from, to});
          curveChannels.push_back(c.properties[3].text);
        }
      }
    }
    for (std::size_t k = 0; k < curveLinks.size(); ++k) {
      const auto node = curveNodes.find(curveLinks[k][1]);
      const std::string& channel = curveChannels[k];
      if (node == curveNodes.end() || channel.size() != 3) continue;
      // In a channel such as "d|X" the third letter gives axis 0, 1 or 2. A letter before X wraps
      // to a huge value and is rejected by the same test.
      const auto axis = static_cast<std::size_t>(channel[2] - 'X');
      if (axis > 2) throw std::runtime_error("unknown curve channel " + channel);
      FbxModelCurves& model = file.models[node->second.first];
      (node->second.second ? model.rotationCurves : model.translationCurves)[axis] = curves[curveLinks[k][0]];
    }
  } catch (const std::exception& e) {
    file.error = e.what();
  }
  return file;
}

LocalPose EvaluateLinearCurves(const FbxModelCurves& model, std::int32_t frame) { return At(model, frame * kTicksPerFrame); }

// Samples the full pose at every key time and then blends between samples. Unlike
// EvaluateLinearCurves this cuts long turns short: a quarter of the way from 0 to 90 degrees about
// one axis it gives about 21.6 degrees, not 22.5.
std::vector<LocalPose> EvaluateAsBlender(const FbxModelCurves& model, std::int32_t frameCount) {
  // The set merges the times of all six curves in order and without duplicates, so a key on one
  // axis makes a sample of the whole pose.
  std::set<std::int64_t> keyTimes;
  for (const auto* set : {&model.translationCurves, &model.rotationCurves}) {
    for (const auto& curve : *set) {
      if (curve) keyTimes.insert(curve->times.begin(), curve->times.end());
    }
  }
  // A model without curves gets a single sample, its static pose, which every frame then repeats.
  if (keyTimes.empty()) keyTimes.insert(0);
  std::vector<std::int64_t> times(keyTimes.begin(), keyTimes.end());
  std::vector<LocalPose> samples;
  for (const std::int64_t t : times) {
    LocalPose pose = At(model, t);
    // Each sample takes the sign nearest the one before, as the importer does.
    if (!samples.empty() && Quaternion::Dot(samples.back().rotation, pose.rotation) < 0.0f) {
      pose.rotation = Quaternion(-pose.rotation.x, -pose.rotation.y, -pose.rotation.z, -pose.rotation.w);
    }
    samples.push_back(pose);
  }
  std::vector<LocalPose> frames;
  for (std::int32_t f = 0; f < frameCount; ++f) {
    const std::int64_t ticks = f * kTicksPerFrame;
    const auto after = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), ticks) - times.begin());
    // Frames before the first sample or from the last one on hold that sample; this also keeps
    // both neighbours below within range.
    if (after == 0 || after == times.size()) {
      frames.push_back(samples[after == 0 ? 0 : times.size() - 1]);
      continue;
    }
    const LocalPose& a = samples[after - 1];
    const LocalPose& b = samples[after];
    const float s = static_cast<float>(ticks - times[after - 1]) / static_cast<float>(times[after] - times[after - 1]);
    // No sign check is needed here, because neighbouring samples were already brought to the same
    // side above.
    const Quaternion blend(a.rotation.x + s * (b.rotation.x - a.rotation.x), a.rotation.y + s * (b.rotation.y - a.rotation.y),
                           a.rotation.z + s * (b.rotation.z - a.rotation.z), a.rotation.w + s * (b.rotation.w - a.rotation.w));
    frames.push_back({a.position + (b.position - a.position) * s, blend.normalized()});
  }
  return frames;
}

}  // namespace appweave::test_support
