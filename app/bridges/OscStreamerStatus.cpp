// The status lines of the stream (rich text): whether streaming is on and where to, the format
// and whether its receiver answers, the last error, the skeleton, and what the receiver reports.
// Building them only reads the peer links: the client routine announces them.
#include <cmath>
#include <cstdio>
#include <string>

#include "app/bridges/OscProtocol.h"
#include "app/bridges/OscStreamer.h"
#include "app/bridges/OscStreamerTexts.h"
#include "app/bridges/OscTextFormat.h"
#include "app/bridges/OscValueRules.h"
#include "app/core/AppState.h"
#include "app/core/CompanionLauncher.h"
#include "app/core/OutputFormat.h"

namespace appweave {
namespace T = OscStreamerTexts;
namespace {

// A gray dash stands for a value that has no current reading, so a line keeps its shape whether or
// not data has arrived.
std::string Placeholder() { return OscStreamer::ColorText(T::kDash, T::kColorNeutral); }
std::string Notice(std::string_view text) { return OscStreamer::ColorText(text, T::kColorNotice); }

// Ends the line itself, so the finished text ends with a line break too and callers pass no
// trailing one.
void Line(std::string& builder, std::string_view text) {
  builder += text;
  builder += '\n';
}

// An exception pointer cannot be inspected directly, so the stored exception is thrown again here
// to reach its message. The result is empty when none is stored, and a fixed text when the
// exception does not derive from std::exception.
std::string LastErrorText() {
  if (!AppState::LastStreamError) return {};
  try {
    std::rethrow_exception(AppState::LastStreamError);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return std::string(T::kGeneric);
  }
}

// A reported rate is current while its own age plus the reply's age stays under 2 s.
bool RateCurrent(float reportedAge, double replyAge) { return reportedAge >= 0 && reportedAge + replyAge < 2.0; }

}  // namespace

// Inserts the text as it stands, so text from outside must go through SanitizeRichText before it
// is colored. Coloring "-" with "#9E9E9E" gives "<color=#9E9E9E>-</color>".
std::string OscStreamer::ColorText(std::string_view text, std::string_view color) {
  return "<color=" + std::string(color) + ">" + std::string(text) + "</color>";
}
std::string OscStreamer::BadText(std::string_view text) { return ColorText(text, T::kColorBad); }
std::string OscStreamer::GoodText(std::string_view text) { return ColorText(text, T::kColorGood); }

// Besides returning the word, this records the verdict in statusGood_, and the last call wins.
// Formats 2 and 8 rely on that: they start with false and call again with true once a fresh reply
// is found. A missing answer is red only while the activity runs, gray otherwise.
std::string OscStreamer::StatusWord(bool ok) {
  statusGood_ = ok;
  if (ok) return GoodText(T::kGoodWord);
  return ColorText(T::kBadWord, AppState::ActivityRunning ? T::kColorBad : T::kColorNeutral);
}

// The color follows the unrounded rate: 56.96 prints as "57.0 fps" but is still red. The buffer
// holds even the largest float: sign, 39 digits, ".0", " fps" and the terminator make 47 bytes.
std::string OscStreamer::RateText(float rate) {
  char text[48];
  std::snprintf(text, sizeof text, "%.1f fps", static_cast<double>(rate));
  return rate >= 57.0f ? GoodText(text) : BadText(text);
}

// Swaps angle brackets for similar-looking quotes, so that outside text cannot open or close a
// rich-text tag, and line breaks for spaces, so that it stays on one status line. Going byte by
// byte is sound for UTF-8, where these ASCII values never occur inside a longer sequence.
std::string OscStreamer::SanitizeRichText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '<') {
      out += "\u2039";
    } else if (c == '>') {
      out += "\u203A";
    } else if (c == '\n' || c == '\r') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// The constant brings its own leading space, so it joins directly onto the format's display name.
std::string OscStreamer::UnsupportedSourceText() {
  return OutputFormats::GetDisplayName(AppState::Settings->OscOutputFormat) + std::string(T::kUnsupportedSource);
}

// Writes the streaming line and the format line, then an error line if an exception is stored. The
// caller must have worked out the status word first, since it goes into the second line, ahead of
// everything the format methods add.
void OscStreamer::AppendStatusHeader(std::string& builder, std::string_view statusWord) {
  std::string first(T::kStreamingLabel);
  if (AppState::ActivityRunning) {
    // While a client exists, the target comes from the parameters kept for it; GetTarget() is
    // asked only when there is none.
    const OscEndpoint target = client_ ? clientParameters_.Target : GetTarget();
    first += GoodText(T::kStreamingOn) + " " + SanitizeRichText(target.Host) + ":" + std::to_string(target.Port);
  } else {
    first += ColorText(T::kStreamingOff, T::kColorNeutral);
  }
  Line(builder, first);
  Line(builder, OutputFormats::GetDisplayName(AppState::Settings->OscOutputFormat) + std::string(T::kFormatSeparator) +
                    std::string(statusWord));
  const std::string error = LastErrorText();
  // Tests the stored exception and not the text, so an exception with an empty message still gets
  // its line. Sanitizing comes before coloring, or the color tag itself would be replaced.
  if (AppState::LastStreamError) Line(builder, BadText(std::string(T::kErrorPrefix) + SanitizeRichText(error)));
}

// A null snapshot shows the gray dash as its name. The count text is not sanitized, because it may
// be a colored placeholder whose tags must survive.
void OscStreamer::AppendSkeletonLine(std::string& builder, const OscFrameScratch* snapshot,
                                     const std::string& countText) {
  Line(builder, std::string(T::kSkeletonLabel) + (snapshot ? SanitizeRichText(snapshot->Name) : Placeholder()) +
                    std::string(T::kBonesLabel) + countText);
}

// Picks the status lines by output format. The text goes into the builder; the return value is a
// separate detail text that only formats 0 and 2 can fill. statusGood_ is cleared first and stays
// unset for formats 3, 4, 5, 9 and 10, which make no verdict about a receiver.
std::string OscStreamer::AppendStatusText(std::string& builder) {
  const std::int64_t now = OscClock::Now();
  statusGood_.reset();
  const bool enabled = AppState::ActivityRunning;
  // Stays null while the activity is off, even if a stream object is still held, and also when
  // that object is of another type. Everything below must therefore cope with a null snapshot.
  const OscFrameScratch* snapshot =
      enabled ? dynamic_cast<const OscFrameScratch*>(AppState::CurrentStreamObject.get()) : nullptr;
  const std::int32_t format = AppState::Settings->OscOutputFormat;
  std::string countText = Placeholder();
  if (snapshot) {
    // Format 1 counts the bone list built for it instead of the snapshot's names. Formats 2 and 8
    // do not use this text: they count layoutBones_.
    const std::size_t count = format == 1 ? BuildSkeletonBoneList(*snapshot).size() : snapshot->BoneNames.size();
    countText = std::to_string(count);
  }

  if (format == 2) return AppendFormat2Status(builder, now, snapshot);
  if (format == 8) {
    AppendFormat8Status(builder, now, snapshot);
    return {};
  }
  const bool needsSource = format == 3 || format == 4 || format == 5 || format == 9 || format == 10 || format == 11;
  if (format == 11) {
    // The order matters: the remote state is asked only if a server exists, and a clean companion
    // run counts only once the remote side is connected.
    const bool ok = RemoteServer && GetRemoteState().IsConnected() && CompanionLauncher::LastRunClean();
    const std::string word = StatusWord(ok);
    AppendStatusHeader(builder, word);
    if (!AppState::StreamActive) {
      Line(builder, Notice(UnsupportedSourceText()));
      return {};
    }
    if (const auto& message = CompanionLauncher::StatusMessage()) {
      Line(builder, CompanionLauncher::LastRunFailed() ? BadText(*message) : Notice(*message));
    }
    const RemoteControlState remote = GetRemoteState();
    // The flag counts only with a fresh heartbeat, so the last flag of a companion that went
    // silent raises no warning.
    if (remote.IsHeartbeatFresh() && remote.HeartbeatFlag) {
      Line(builder, BadText(OscTextFormat(T::kCompanionFlagged, {std::to_string(OscProtocol::kCompanionPort)})));
    }
    return {};
  }
  if (needsSource) {
    // No reply is read for these formats, so a dash takes the place of the status word.
    AppendStatusHeader(builder, Placeholder());
    if (!AppState::StreamActive) {
      // Formats 10 and 3 have their own wording; the last text covers 4, 5 and 9.
      Line(builder, Notice(format == 10  ? std::string(T::kNoticeFormat10)
                           : format == 3 ? UnsupportedSourceText()
                                         : std::string(T::kNoticeFormats459)));
      return {};
    }
    AppendSkeletonLine(builder, snapshot, countText);
    if (format == 3) Line(builder, T::kFormat3Line);
    if (format == 10) Line(builder, Notice(T::kFormat10Line));
    if (format == 5 && snapshot && snapshot->SourceKind() == 1) Line(builder, Notice(T::kFormat5SolvedLine));
    return {};
  }
  if (format == 1) {
    AppendFormat1Status(builder, now, snapshot, countText);
    return {};
  }
  // Format 0 and any number not handled above end up here.
  return AppendFormat0Status(builder, now, snapshot, countText);
}

// Shows the header, the skeleton and one rate. The reply starts out empty, so a link that is not
// ready still produces the same three lines, with "no answer" and a dash for the rate.
void OscStreamer::AppendFormat1Status(std::string& builder, std::int64_t now, const OscFrameScratch* snapshot,
                                      const std::string& countText) {
  LinkReply1 reply{};
  std::string word;
  double age = 0;
  if (LinkReady(&format1Link_.Endpoint)) {
    reply = format1Link_.ReadReply();
    // Before the first reply the age runs from the first announcement. The verdict also requires a
    // reply stamp, so a recent announcement alone never counts as an answer.
    age = SecondsSince(reply.Stamp != 0 ? reply.Stamp : format1Link_.FirstAnnounceStamp, now);
    word = StatusWord(reply.Stamp != 0 && age < 3.0);
  } else {
    word = StatusWord(false);
  }
  AppendStatusHeader(builder, word);
  AppendSkeletonLine(builder, snapshot, countText);
  // Rates expire sooner than the answer itself: a reply 2.5 s old still reads "receiving", but its
  // rate is dropped. With a reported age of 1.5 s, a reply 0.4 s old shows the rate (1.9 s) and
  // one 0.6 s old shows a dash (2.1 s).
  const bool rate = reply.Stamp != 0 && reply.Count > 0 && reply.Flag && snapshot && RateCurrent(reply.Age1, age);
  Line(builder, std::string(T::kRateLabel) + (rate ? RateText(reply.Rate2) : Placeholder()));
}

// Compares the skeleton the receiver reports with the snapshot being streamed, then shows the
// rates. It returns one yes/no line per check, but only if all three checks could be made;
// otherwise the result is empty.
std::string OscStreamer::AppendFormat0Status(std::string& builder, std::int64_t now, const OscFrameScratch* snapshot,
                                             const std::string& countText) {
  const bool enabled = AppState::ActivityRunning;
  LinkReply0 reply{};
  std::string word;
  double age = 0;
  if (LinkReady(&format0Link_.Endpoint)) {
    reply = format0Link_.ReadReply();
    age = SecondsSince(reply.Stamp != 0 ? reply.Stamp : format0Link_.FirstAnnounceStamp, now);
    word = StatusWord(reply.Stamp != 0 && age < 3.0);
  } else {
    word = StatusWord(false);
  }
  AppendStatusHeader(builder, word);
  AppendSkeletonLine(builder, snapshot, countText);
  Line(builder,
       std::string(T::kPeerLabel) +
           (reply.Flag1 && !reply.SkeletonName.empty() ? SanitizeRichText(reply.SkeletonName) : Placeholder()) +
           std::string(T::kPeerBones) + (reply.Flag1 ? std::to_string(reply.BoneCount) : Placeholder()) +
           std::string(T::kPeerEnd));

  // Each check has three states; an empty one means "not compared" and must not read as a failure.
  // A ready receiver that sends no name leaves the name check empty while the count and the digest
  // are still compared.
  std::optional<bool> nameCheck, countCheck, digestCheck;
  if (reply.Flag1 && snapshot && reply.Text1 == T::kPeerReady) {
    if (!reply.SkeletonName.empty()) nameCheck = reply.SkeletonName == snapshot->Name;
    countCheck = reply.BoneCount == static_cast<std::int32_t>(snapshot->BoneNames.size());
    // ComputeBoneNameDigest writes lowercase hex; ignoring case also accepts a receiver that sends
    // uppercase digits.
    digestCheck = OscValueRules::EqualsIgnoringCase(ComputeBoneNameDigest(snapshot->BoneNames), reply.Digest);
  }
  const std::array<std::pair<std::string_view, std::optional<bool>>, 3> checks{
      {{T::kCheckName, nameCheck}, {T::kCheckCount, countCheck}, {T::kCheckDigest, digestCheck}}};
  std::string failed;
  bool anyTrue = false;
  for (const auto& [name, value] : checks) {
    // An empty optional equals neither false nor true, so a check that was not made is skipped
    // here and below. Writing !value instead would report it as failed.
    if (value == false) {
      if (!failed.empty()) failed += T::kCheckSeparator;
      failed += std::string(T::kCheckFailedPrefix) + std::string(name);
    }
    anyTrue = anyTrue || value == true;
  }
  // One failure outweighs any passes, for example "wrong name, wrong bone count". "ok" needs at
  // least one passed check and no failed one; with no check made at all, the dash remains.
  Line(builder, std::string(T::kCheckLabel) + (!failed.empty() ? BadText(failed)
                                               : anyTrue       ? GoodText(T::kCheckOk)
                                                               : Placeholder()));
  std::string returned;
  // Dereferencing the values in the loop is valid only because this condition has found all three
  // set.
  if (nameCheck && countCheck && digestCheck) {
    for (const auto& [name, value] : checks) {
      if (!returned.empty()) returned += '\n';
      returned += std::string(name) + std::string(T::kCheckIs) + (*value ? GoodText(T::kYes) : BadText(T::kNo));
    }
  }
  if (!failed.empty()) Line(builder, BadText(T::kCheckWarning));

  // A gray dash means there is nothing to show: streaming is off or the reported age is negative.
  // A red dash means an age was reported, but the receiver is not ready, the flag is off or the
  // rate is too old.
  auto rateText = [&](float reportedAge, bool flag, float rate) {
    if (!enabled || reportedAge < 0) return Placeholder();
    if (reply.Text1 == T::kPeerReady && flag && RateCurrent(reportedAge, age)) return RateText(rate);
    return BadText(T::kDash);
  };
  const std::string first = rateText(reply.Age1, reply.Flag2, reply.Rate1);
  const std::string second =
      AppState::Settings->SecondPortEnabled ? rateText(reply.Age2, reply.Flag3, reply.Rate2) : Placeholder();
  Line(builder, std::string(T::kRateLabel) + first + std::string(T::kRateSecond) + second + std::string(T::kRateEnd));
  return returned;
}

// Shows the rates of format 8 from a reply younger than 3 s. Without one, the status word from the
// first line below and the dashes stay as they are.
void OscStreamer::AppendFormat8Status(std::string& builder, std::int64_t now, const OscFrameScratch* snapshot) {
  const bool enabled = AppState::ActivityRunning;
  const bool second = AppState::Settings->SecondPortEnabled;
  std::string word = StatusWord(false);
  std::string rateA = Placeholder(), rateB = Placeholder(), rateC = Placeholder();
  if (LinkReady(nullptr)) {
    const LinkReply8 reply = format8Link_.ReadReply();
    const double age = SecondsSince(reply.Stamp != 0 ? reply.Stamp : format8Link_.FirstAnnounceStamp, now);
    if (reply.Stamp != 0 && age < 3.0) {
      word = StatusWord(true);
      // An outdated rate becomes a red "0.0 fps" here, not a dash: a reported age of 1.2 s plus a
      // reply age of 0.9 s makes 2.1 s. A negative age means no rate, and the dash stays.
      if (reply.Age3 >= 0) rateA = RateText(reply.Age3 + age >= 2.0 ? 0.0f : reply.Rate3);
      // The names must match, so that a rate measured for another skeleton is not shown as this
      // one's.
      if (snapshot && reply.Flag && reply.Name == snapshot->Name && reply.Age1 >= 0) {
        rateB = RateText(reply.Age1 + age >= 2.0 ? 0.0f : reply.Rate1);
      }
      if (enabled && second && reply.Flag && reply.Age2 >= 0)
        rateC = RateText(reply.Age2 + age >= 2.0 ? 0.0f : reply.Rate2);
    } else {
      word = StatusWord(false);
    }
  }
  AppendStatusHeader(builder, word);
  AppendSkeletonLine(builder, snapshot, snapshot ? std::to_string(layoutBones_.size()) : Placeholder());
  // The printed order differs from the order above: rateB comes first, rateC is the second and
  // rateA the source rate.
  Line(builder, std::string(T::kRateLabel) + rateB + std::string(T::kRateSecond) + rateC + std::string(T::kRateThird) +
                    rateA + std::string(T::kRateEnd));
}

// Shows the receiver's skeleton, its progress and three rates. The returned text is filled only
// when a snapshot exists and the reply's first flag and age are good; in all other cases it is
// empty.
std::string OscStreamer::AppendFormat2Status(std::string& builder, std::int64_t now, const OscFrameScratch* snapshot) {
  const bool enabled = AppState::ActivityRunning;
  const bool second = AppState::Settings->SecondPortEnabled;
  std::string word = StatusWord(false);
  std::string nameText = Placeholder(), totalText = Placeholder(), detail;
  std::string progress;
  std::string returned;
  std::string rate1 = Placeholder(), rate2 = Placeholder(), rate3 = Placeholder();
  if (LinkReady(nullptr)) {
    const LinkReply2 reply = format2Link_.ReadReply();
    const double age = SecondsSince(reply.Stamp != 0 ? reply.Stamp : format2Link_.FirstAnnounceStamp, now);
    if (reply.Stamp != 0 && age < 3.0) {
      word = StatusWord(true);
      if (!reply.Name.empty()) {
        nameText = SanitizeRichText(reply.Name);
        totalText = std::to_string(reply.Total);
      }
      // Kept regardless of the flags, so the receiver's message still appears when progress and
      // rates are missing.
      detail = reply.Detail;
      if (snapshot && reply.Flag1 && RateCurrent(reply.Age1, age)) {
        // Good only with a Count of zero and a Done of at least 1: Done 3 and Count 0 return "ok
        // 3/0", with "ok" in green. The red dash also serves as a marker that is tested further
        // down.
        progress = reply.Count != 0 || reply.Done < 1 ? BadText(T::kDash) : GoodText(T::kCheckOk);
        returned =
            OscTextFormat(T::kProgressFormat, {progress, std::to_string(reply.Done), std::to_string(reply.Count)});
        rate1 = RateText(reply.Rate1);
        rate2 = RateText(reply.Rate2);
      }
      // Needs neither the snapshot nor the first flag, so this rate can appear while the other two
      // show dashes.
      if (enabled && second && reply.Flag2 && RateCurrent(reply.Age2, age)) rate3 = RateText(reply.Rate3);
    } else {
      word = StatusWord(false);
    }
  }
  AppendStatusHeader(builder, word);
  AppendSkeletonLine(builder, snapshot, snapshot ? std::to_string(layoutBones_.size()) : Placeholder());
  Line(builder,
       std::string(T::kPeerLabel) + nameText + std::string(T::kPeerBones) + totalText + std::string(T::kPeerEnd));
  // Recognizes the failed state by comparing with the very text assigned above, so both places
  // must build the same colored dash. An empty progress text means there was no current report,
  // which gives a gray dash and no warning.
  const bool missing = progress == BadText(T::kDash);
  Line(builder, std::string(T::kProgressLabel) + (progress.empty() ? Placeholder()
                                                  : missing        ? BadText(T::kProgressMissing)
                                                                   : progress));
  if (missing) Line(builder, BadText(T::kProgressWarning));
  if (!detail.empty()) Line(builder, BadText(std::string(T::kDetailPrefix) + SanitizeRichText(detail)));
  Line(builder, std::string(T::kRateLabel) + rate1 + std::string(T::kRateSecond) + rate2 + std::string(T::kRateThird) +
                    rate3 + std::string(T::kRateEnd));
  return returned;
}

}  // namespace appweave
