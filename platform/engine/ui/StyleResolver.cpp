/*
 * Works out an element's style in layers, each written over the one before: starting values,
 * matching sheet rules from weakest to strongest, then the inline style. Resolve gathers the
 * sheets from the root down to the element, keeps the rules that match, sorts them and passes
 * their declarations to Apply. Selector matching runs the other way, from the element out through
 * its ancestors. Inherited values are copied from the parent's computed style, so a parent must be
 * resolved before its children.
 */
#include "platform/engine/ui/StyleResolver.h"

#include <algorithm>
#include <tuple>

#include "platform/engine/ui/UiImageCache.h"
#include "platform/engine/ui/VisualElement.h"

namespace engine {

namespace {

bool MatchPart(const StyleSelectorPart& part, const VisualElement& e) {
  if (!part.type.empty() && part.type != e.typeName()) return false;
  if (!part.name.empty() && part.name != e.name()) return false;
  for (const auto& c : part.classes) {
    if (!e.ClassListContains(c)) return false;
  }
  std::uint32_t states = e.pseudoStates();
  // The disabled bit is added from enabledInHierarchy(), so :enabled and :disabled follow that
  // answer.
  if (!e.enabledInHierarchy()) states |= kPseudoDisabled;
  // With hover required and disabled forbidden, a hovered disabled element has 1 | 16 = 17: the
  // first test passes, the second fails.
  return (states & part.requiredStates) == part.requiredStates && (states & part.forbiddenStates) == 0;
}

// Right to left: parts[index] must match e, and the parts before it its ancestors.
bool MatchFrom(const StyleSelector& s, std::size_t index, const VisualElement& e) {
  if (!MatchPart(s.parts[index], e)) return false;
  if (index == 0) return true;
  if (s.combinators[index - 1] == StyleCombinator::Child) {
    return e.parent() != nullptr && MatchFrom(s, index - 1, *e.parent());
  }
  // Trying just the nearest fitting ancestor would miss matches: for `A > B C`, the nearest B may
  // not be a child of A while one further out is.
  for (const VisualElement* a = e.parent(); a != nullptr; a = a->parent()) {
    if (MatchFrom(s, index - 1, *a)) return true;
  }
  return false;
}

struct Match {
  int specificity;
  int sheet;
  int rule;
  const StyleRule* ruleData;
  const StyleSheet* sheetData;
};

void Apply(StyleData& slot, const StyleData& value, StyleProperty p, const ComputedStyle* parent) {
  if (!value.HasValue()) return;
  if (value.keyword == StyleKeyword::Initial) {
    const auto& info = GetStylePropertyInfo(p);
    // Restores what Resolve starts the slot with, which for an inherited property is the parent's
    // value.
    slot = info.inherited && parent != nullptr ? parent->Get(p) : info.initial;
    return;
  }
  slot = value;
}

}  // namespace

bool StyleResolver::Matches(const StyleSelector& selector, const VisualElement& element) {
  // The empty check comes first because size() - 1 would wrap around on a selector without parts.
  return !selector.parts.empty() && MatchFrom(selector, selector.parts.size() - 1, element);
}

bool StyleResolver::Resolve(VisualElement& element, const ComputedStyle* parent, ComputedStyle& out) {
  for (std::size_t i = 0; i < kStylePropertyCount; ++i) {
    const auto p = static_cast<StyleProperty>(i);
    const auto& info = GetStylePropertyInfo(p);
    out.values[i] = info.inherited && parent != nullptr ? parent->values[i] : info.initial;
  }
  out.backgroundImage = Ref<Texture>();
  // Sheets of the ancestors first (outermost first), then the element's own.
  static thread_local std::vector<const VisualElement*> chain;
  // Kept between calls to reuse their memory, one set per thread, so Resolve must not be entered
  // again on the same thread while it runs.
  static thread_local std::vector<Match> matches;
  static thread_local std::vector<const StyleSheet*> seen;
  chain.clear();
  matches.clear();
  seen.clear();
  for (const VisualElement* a = &element; a != nullptr; a = a->parent()) chain.push_back(a);
  // Grows from the outermost sheet inwards, so at equal specificity the sheet nearer the element
  // wins.
  int sheetIndex = 0;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const auto& sheet : (*it)->styleSheets()) {
      // A shared sheet (a control's look reached through nested documents) counts at its
      // outermost place only, so it never overrides what an outer document's sheets refined.
      if (std::find(seen.begin(), seen.end(), sheet.get()) != seen.end()) continue;
      seen.push_back(sheet.get());
      int ruleIndex = 0;
      for (const auto& rule : sheet->rules) {
        // A rule counts once, with its strongest matching selector: hits of 100 and 10000 give
        // 10000. Starting at -1 lets a selector of specificity 0 count.
        int best = -1;
        for (const auto& selector : rule.selectors) {
          if (selector.specificity > best && Matches(selector, element)) best = selector.specificity;
        }
        if (best >= 0) matches.push_back({best, sheetIndex, ruleIndex, &rule, sheet.get()});
        ++ruleIndex;
      }
      ++sheetIndex;
    }
  }
  // Weakest first, so later writes win. No two entries share both sheet and rule, so the order is
  // fully determined.
  std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
    return std::tie(a.specificity, a.sheet, a.rule) < std::tie(b.specificity, b.sheet, b.rule);
  });
  const std::size_t oldCustomCount = out.customs.size();
  bool customsChanged = false;
  std::size_t customCount = 0;
  for (const Match& m : matches) {
    for (const auto& d : m.ruleData->declarations) {
      Apply(out.values[static_cast<std::size_t>(d.property)], d.value, d.property, parent);
      if (d.property == StyleProperty::BackgroundImage) {
        // The index points into the images of the sheet that declared it, so the texture is looked
        // up here, while that sheet is known.
        const int index = d.value.imageIndex;
        out.backgroundImage = index >= 0 && static_cast<std::size_t>(index) < m.sheetData->images.size()
                                  ? Ref<Texture>(UiImageCache::Load(m.sheetData->images[static_cast<std::size_t>(index)]))
                                  : Ref<Texture>();
      }
    }
    for (const auto& c : m.ruleData->customs) {
      // The first customCount entries belong to this pass; those behind are left from the last one
      // and are reused in turn, so names and values can be compared before they are overwritten.
      auto found = std::find_if(out.customs.begin(), out.customs.begin() + static_cast<std::ptrdiff_t>(customCount),
                                [&](const CustomStyleDeclaration& x) { return x.name == c.name; });
      if (found == out.customs.begin() + static_cast<std::ptrdiff_t>(customCount)) {
        if (customCount < out.customs.size()) {
          found = out.customs.begin() + static_cast<std::ptrdiff_t>(customCount);
        } else {
          out.customs.emplace_back();
          found = out.customs.end() - 1;
        }
        ++customCount;
        if (found->name != c.name) customsChanged = true;
        found->name = c.name;
      }
      const auto& v = found->value;
      if (v.kind != c.value.kind || v.number != c.value.number || v.text != c.value.text ||
          !(v.color == c.value.color)) {
        customsChanged = true;
      }
      found->value = c.value;
    }
  }
  // Catches properties dropped from the end: --a and --b before, --a alone now, leaves slot 0
  // equal but the count at 1 against 2.
  if (customCount != oldCustomCount) customsChanged = true;
  out.customs.resize(customCount);
  const InlineStyle& inl = element.style();
  for (std::size_t i = 0; i < kStylePropertyCount; ++i) {
    // Applied last, so an inline value beats a rule of whatever specificity; unset ones leave the
    // slot alone.
    Apply(out.values[i], inl.Get(static_cast<StyleProperty>(i)), static_cast<StyleProperty>(i), parent);
  }
  if (inl.Get(StyleProperty::BackgroundImage).HasValue()) out.backgroundImage = inl.backgroundImage();
  return customsChanged;
}

// The name includes the leading "--". The pointer leads into customs, so it must not be kept
// across another Resolve into this style.
const CustomStyleValue* ComputedStyle::FindCustom(std::string_view name) const {
  for (const auto& c : customs) {
    if (c.name == name) return &c.value;
  }
  return nullptr;
}

}  // namespace engine
