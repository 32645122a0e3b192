/*
 * Creates UI elements by type name from a table of creator functions. Make finds the creator,
 * which reads the attributes special to its type, and then ApplyCommon sets those shared between
 * types, such as name, classes and label. Register adds to the same table, so built-in and added
 * types take the same path.
 */
#include "platform/engine/ui/UiElementFactory.h"

#include <map>

#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/DropdownField.h"
#include "platform/engine/ui/Foldout.h"
#include "platform/engine/ui/ProgressBar.h"
#include "platform/engine/ui/RadioButtonGroup.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/TextField.h"
#include "platform/engine/ui/Toggle.h"

namespace engine {

namespace {

// The table is filled on the first call, whichever function makes it, so Register works without
// any set-up beforehand. std::less<> lets Make search with a string_view without building a
// string.
std::map<std::string, UiElementFactory::Create, std::less<>>& Registry() {
  static std::map<std::string, UiElementFactory::Create, std::less<>> registry = [] {
    std::map<std::string, UiElementFactory::Create, std::less<>> r;
    // Wraps a maker that needs no attributes in the Create signature; types made this way get only
    // what ApplyCommon reads.
    auto plain = [](auto make) { return [make](const UiAttributes&) -> std::shared_ptr<VisualElement> { return make(); }; };
    r["VisualElement"] = plain([] { return std::make_shared<VisualElement>(); });
    r["Label"] = plain([] { return std::make_shared<Label>(); });
    r["Button"] = plain([] { return std::make_shared<Button>(); });
    r["Toggle"] = [](const UiAttributes& a) -> std::shared_ptr<VisualElement> {
      auto t = std::make_shared<Toggle>();
      t->SetValueWithoutNotify(a.GetBool("value", false));
      return t;
    };
    r["Slider"] = [](const UiAttributes& a) -> std::shared_ptr<VisualElement> {
      // The bounds go to the constructor, so they are in place before the value is set.
      auto s = std::make_shared<Slider>(a.GetFloat("low-value", 0), a.GetFloat("high-value", 10));
      s->SetValueWithoutNotify(a.GetFloat("value", 0));
      return s;
    };
    r["TextField"] = [](const UiAttributes& a) -> std::shared_ptr<VisualElement> {
      auto t = std::make_shared<TextField>();
      t->SetValueWithoutNotify(a.GetString("value"));
      t->SetPasswordField(a.GetBool("password", false));
      const int max = a.GetInt("max-length", 0);
      // Zero and negative numbers leave the field without a limit; a negative one cast to size_t
      // would become a huge length. The limit is tested as characters are typed, so it does not
      // shorten the starting value.
      if (max > 0) t->SetMaxLength(static_cast<std::size_t>(max));
      return t;
    };
    r["FloatField"] = [](const UiAttributes& a) -> std::shared_ptr<VisualElement> {
      auto f = std::make_shared<FloatField>();
      f->SetValueWithoutNotify(a.GetFloat("value", 0));
      return f;
    };
    r["IntegerField"] = [](const UiAttributes& a) -> std::shared_ptr<VisualElement> {
      auto f = std::make_shared<IntegerField>();
      f->SetValueWithoutNotify(a.GetInt("value", 0));
      return f;
    };
    r["Vector3Field"] = plain([] { return std::make_shared<Vector3Field>(); });
    r["DropdownField"] = [](const UiAttributes& a) -> std::shared_ptr<VisualElement> {
      auto d = std::make_shared<DropdownField>();
      // choices="a,b,c": the list form of the attribute.
      const std::string choices = a.GetString("choices");
      std::size_t start = 0;
      // Empty entries are kept: "a,,b" gives "a", "" and "b", and "a," gives "a" and "". After the
      // last entry comma equals the size, so start passes it and the loop ends. An empty attribute
      // adds no choices.
      while (!choices.empty() && start <= choices.size()) {
        const std::size_t comma = std::min(choices.find(',', start), choices.size());
        d->choices.push_back(choices.substr(start, comma - start));
        start = comma + 1;
      }
      // Set after the loop so that the full list of choices is there when the index arrives.
      d->SetIndex(a.GetInt("index", -1));
      return d;
    };
    r["Foldout"] = [](const UiAttributes& a) -> std::shared_ptr<VisualElement> {
      auto f = std::make_shared<Foldout>();
      f->SetValueWithoutNotify(a.GetBool("value", true));
      return f;
    };
    r["ProgressBar"] = [](const UiAttributes& a) -> std::shared_ptr<VisualElement> {
      auto p = std::make_shared<ProgressBar>();
      // The range is set before the value, so SetValue runs with the final bounds.
      p->lowValue = a.GetFloat("low-value", 0);
      p->highValue = a.GetFloat("high-value", 100);
      p->SetValue(a.GetFloat("value", 0));
      p->SetTitle(a.GetString("title"));
      return p;
    };
    r["ScrollView"] = plain([] { return std::make_shared<ScrollView>(); });
    r["ListView"] = [](const UiAttributes& a) -> std::shared_ptr<VisualElement> {
      auto l = std::make_shared<ListView>();
      l->SetFixedItemHeight(a.GetFloat("fixed-item-height", 22));
      return l;
    };
    r["RadioButtonGroup"] = plain([] { return std::make_shared<RadioButtonGroup>(); });
    return r;
  }();
  return registry;
}

}  // namespace

// Registering a name again replaces its creator, built-in ones included; elements already made are
// not touched.
void UiElementFactory::Register(std::string typeName, Create create) { Registry()[std::move(typeName)] = std::move(create); }

std::shared_ptr<VisualElement> UiElementFactory::Make(std::string_view typeName, const UiAttributes& attributes) {
  auto& r = Registry();
  const auto it = r.find(typeName);
  // An unknown type gives nullptr without a message, so the caller has to check for it. A creator
  // may return null too, and the common attributes are then skipped.
  if (it == r.end()) return nullptr;
  std::shared_ptr<VisualElement> e = it->second(attributes);
  if (e) ApplyCommon(*e, attributes);
  return e;
}

// Runs after the type's creator. The Has tests keep an absent attribute from overwriting what the
// element already holds, while one that is present but empty still counts.
void UiElementFactory::ApplyCommon(VisualElement& e, const UiAttributes& a) {
  if (a.Has("name")) e.SetName(a.GetString("name"));
  const std::string classes = a.GetString("class");
  std::size_t i = 0;
  // Splits on spaces only, and runs of them add no empty class: "a  b" gives "a" and "b". With
  // trailing spaces i reaches the size, end equals i, and the loop stops.
  while (i < classes.size()) {
    while (i < classes.size() && classes[i] == ' ') ++i;
    const std::size_t end = std::min(classes.find(' ', i), classes.size());
    if (end > i) e.AddToClassList(std::string_view(classes).substr(i, end - i));
    i = end;
  }
  if (a.Has("tooltip")) e.tooltip = a.GetString("tooltip");
  // Only the exact text "Ignore" turns picking off; any other value gives Position.
  if (a.Has("picking-mode")) e.pickingMode = a.GetString("picking-mode") == "Ignore" ? PickingMode::Ignore : PickingMode::Position;
  // The element's current setting is the fallback, so a malformed value warns and leaves it as it
  // was.
  if (a.Has("focusable")) e.focusable = a.GetBool("focusable", e.focusable);
  if (a.Has("top-layer")) e.topLayer = a.GetBool("top-layer", e.topLayer);
  if (a.Has("enabled")) e.SetEnabled(a.GetBool("enabled", true));
  if (auto* text = dynamic_cast<TextElement*>(&e); text != nullptr && a.Has("text")) text->SetText(a.GetString("text"));
  if (auto* foldout = dynamic_cast<Foldout*>(&e); foldout != nullptr && a.Has("text")) foldout->SetText(a.GetString("text"));
  if (a.Has("label")) {
    // BaseField instances for different value types share no common type that is used here, so
    // each is tried in turn. A field with another value type needs its own branch, or its label is
    // dropped silently.
    if (auto* f = dynamic_cast<BaseField<bool>*>(&e)) f->SetLabel(a.GetString("label"));
    else if (auto* s = dynamic_cast<BaseField<float>*>(&e)) s->SetLabel(a.GetString("label"));
    else if (auto* t = dynamic_cast<BaseField<std::string>*>(&e)) t->SetLabel(a.GetString("label"));
    else if (auto* n = dynamic_cast<BaseField<int>*>(&e)) n->SetLabel(a.GetString("label"));
    else if (auto* v = dynamic_cast<BaseField<Vector3>*>(&e)) v->SetLabel(a.GetString("label"));
  }
}

}  // namespace engine
