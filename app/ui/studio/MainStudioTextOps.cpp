// The main studio panel's text operations: element path names, the import report, dialog buttons
// and the import file filter.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

#include "app/avatar/AvatarLiterals.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/MainStudioTexts.h"
#include "platform/engine/ui/RichText.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {
namespace {

namespace T = MainStudioTexts;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool IsInnerPart(const std::string& name) {
  return name.empty() || StartsWith(name, T::kInnerPrefix) || name == T::kInnerName1 || name == T::kInnerName2;
}

std::string Underscored(std::string text) {
  std::replace(text.begin(), text.end(), '-', '_');
  return text;
}

}  // namespace

std::string MainStudioPanel::ElementPathName(const engine::VisualElement& element) {
  const engine::VisualElement* named = &element;
  while (named != nullptr && IsInnerPart(named->name())) named = named->parent();
  if (named == nullptr) return {};
  // The options' inner body shares the groups' prefix: it is passed over here too.
  for (const engine::VisualElement* group = named->parent(); group != nullptr; group = group->parent()) {
    if (StartsWith(group->name(), T::kGroupPrefix) && !IsInnerPart(group->name())) return Underscored(group->name() + T::kPathSeparator + named->name());
  }
  return Underscored(named->name());
}

std::string MainStudioPanel::ImportReportText(const std::string& path, const std::optional<std::string>& report) {
  std::string text = std::string(T::kReportBefore) + engine::RichText::Escape(std::filesystem::path(path).filename().string()) + T::kReportAfter;
  const std::string source = report.value_or(T::kNoReport);
  bool first = true;
  std::size_t start = 0;
  while (start <= source.size()) {
    const std::size_t end = std::min(source.find('\n', start), source.size());
    std::string line = source.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    while (!line.empty() && line.back() == '.') line.pop_back();
    if (!first) text += T::kReportSeparator;
    text += engine::RichText::Escape(line) + T::kReportLineEnd;
    first = false;
  }
  return text;
}

std::shared_ptr<ui::DialogButton> MainStudioPanel::MakeDialogButton(const std::string& label, int style) {
  return std::make_shared<ui::DialogButton>(ui::DialogButton{label, style, false});
}

const std::vector<MainStudioPanel::ImportFilter>& MainStudioPanel::ImportFilters() {
  // Exactly what the avatar loader dispatches on, without the dots: offering more would only let
  // the user pick files the loader refuses.
  namespace lit = AvatarLiterals;
  static const std::vector<ImportFilter> filters{
      {T::kImportFilterName,
       {std::string(lit::kModelExtension.substr(1)), std::string(lit::kVrmExtension.substr(1)),
        std::string(lit::kPackageExtension.substr(1))}}};
  return filters;
}

}  // namespace appweave
