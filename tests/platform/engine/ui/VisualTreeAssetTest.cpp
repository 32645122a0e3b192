/*
 * Loads UI documents from text and files, and checks the element tree they give and the errors
 * they raise. The fixture gives each test a folder of its own on disk and registers a custom
 * element. Sheets and templates named by a document are looked up under that folder. The first
 * test follows a document through loading, instantiation and styling in a panel; the second feeds
 * in broken documents and compares where each error is reported.
 */
#include "platform/engine/ui/VisualTreeAsset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/UiElementFactory.h"
#include "platform/engine/ui/UiParseException.h"
#include "tests/platform/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

// A custom element with a typed attribute.
class MeterElement : public VisualElement {
 public:
  std::string_view typeName() const override { return "MeterElement"; }
  float speed = 1;
};

class VisualTreeAssetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    folder = std::filesystem::temp_directory_path() / ("ui_docs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "UI");
    // The factory turns the tag name into an element and reads its typed attribute, falling back
    // to 1 when the attribute is absent.
    UiElementFactory::Register("MeterElement", [](const UiAttributes& a) {
      auto m = std::make_shared<MeterElement>();
      m->speed = a.GetFloat("speed", 1);
      return m;
    });
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  void Write(const std::string& path, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // can be loaded at once.
    std::ofstream(folder / path) << text;
  }
  std::filesystem::path folder;
};

TEST_F(VisualTreeAssetTest, TemplatesCustomElementsSheetsAndPreOrderQueries) {
  // The two sheets set the same properties with rules of equal and of different specificity, so
  // the checks below can tell which rule won.
  Write("UI/base.sheet", ".row { height: 10px; } Label { color: #00ff00; } #title { font-size: 20px; }");
  Write("UI/over.sheet", ".row { height: 12px; } .row > Label { color: #0000ff; }");
  Write("UI/row.xml",
        "<Document><Label name=\"cell\" class=\"cell\" text=\"a\"/><Label name=\"cell2\" class=\"cell\"/></Document>");
  Write("UI/main.xml",
        "<Document>\n"
        "  <Style src=\"UI/base.sheet\"/>\n"
        "  <Style src=\"UI/over.sheet\"/>\n"
        "  <Template name=\"Row\" src=\"UI/row.xml\"/>\n"
        "  <VisualElement name=\"top\">\n"
        "    <Label name=\"title\" text=\"Hi\" style=\"font-size: 30px\"/>\n"
        "    <Instance template=\"Row\" name=\"r1\" class=\"row\"/>\n"
        "    <MeterElement name=\"meter\" speed=\"2.5\"/>\n"
        "    <Instance template=\"Row\" name=\"r2\" class=\"row\"/>\n"
        "    <Button name=\"go\" text=\"Go\" class=\"cell\"/>\n"
        "  </VisualElement>\n"
        "</Document>\n");
  const auto asset = VisualTreeAsset::Load("UI/main.xml", folder);
  Panel panel;
  auto root = asset->Instantiate();
  panel.visualTree().Add(root);

  std::vector<std::string> names;
  for (auto* e : root->Query<VisualElement>({}, "cell")) names.push_back(e->name());
  // Each instance of the row template adds its own cell and cell2, r1 before r2, and the button
  // carries the same class. Document order therefore gives five names, with the template's names
  // repeated.
  EXPECT_EQ(names, (std::vector<std::string>{"cell", "cell2", "cell", "cell2", "go"}));
  EXPECT_EQ(root->Q<MeterElement>("meter")->speed, 2.5f);
  EXPECT_NE(root->Q<Button>("go"), nullptr);
  EXPECT_EQ(root->Q<Button>("title"), nullptr);  // name matches, type does not

  VisualElement* r1 = root->Q("r1");
  EXPECT_EQ(r1->resolvedStyle().Get(StyleProperty::Height).length.value, 12.0f);  // later sheet, same specificity
  EXPECT_EQ(r1->Q("cell")->resolvedStyle().color(), Color(0, 0, 1, 1));          // child selector beats type
  EXPECT_EQ(root->Q("title")->resolvedStyle().fontSize(), 30.0f);                 // inline beats #name
  EXPECT_EQ(root->Q<Label>("title")->text(), "Hi");
}

TEST_F(VisualTreeAssetTest, BrokenAndUnsafeDocumentsGiveFileLineColumn) {
  // This template names itself as its source, so loading it would never end unless the cycle is
  // noticed.
  Write("UI/loop.xml", "<Document><Template name=\"L\" src=\"UI/loop.xml\"/></Document>");
  struct Case {
    const char* text;
    const char* where;
  };
  const Case cases[] = {
      {"<Document>\n  <Label text=\"x\">\n</Document>", "d.xml:3:"},
      {"<Document>\n  <Wobble/>\n</Document>", "d.xml:2:"},
      {"<!DOCTYPE x [<!ENTITY a \"b\">]><Document/>", "d.xml:1:"},
      {"<Document><Style src=\"../secret.sheet\"/></Document>", "d.xml:1:"},
      {"<Document><Style src=\"/etc/passwd\"/></Document>", "d.xml:1:"},
      {"<Document><Template name=\"L\" src=\"UI/loop.xml\"/></Document>", "UI/loop.xml:1:"},
      {"<Document><Instance template=\"Nope\"/></Document>", "d.xml:1:"},
      {"<Document>\n<Label style=\"width: 10px; color: 12\"/></Document>", "d.xml:2:"},
      {"<Other/>", "d.xml:1:1:"},
  };
  for (const Case& c : cases) {
    try {
      VisualTreeAsset::Parse(c.text, "d.xml", folder);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const UiParseException& e) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << c.text << " -> " << e.what();
    }
  }
  // A deep nest is refused, not recursed into.
  std::string deep = "<Document>";
  for (int i = 0; i < 200; ++i) deep += "<VisualElement>";
  for (int i = 0; i < 200; ++i) deep += "</VisualElement>";
  deep += "</Document>";
  EXPECT_THROW(VisualTreeAsset::Parse(deep, "deep.xml"), UiParseException);
}

}  // namespace
}  // namespace engine
