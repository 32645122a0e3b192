// The stream output settings on the stream section's document: the host and port rules, the
// format choice with its default port, what each format shows, the locks while streaming and the
// option toggles' change events.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>

#include "app/core/AppState.h"
#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/pages/StreamOutputSection.h"
#include "platform/engine/input/KeyCode.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/UiScriptDriver.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

// Adds nothing to UiPanelBase; it only gives MakePanelFromFile a type to create on the section's
// document.
class SectionPanel : public UiPanelBase {};

class StreamOutputSectionTest : public test_support::FrameworkTest {
 protected:
  // Settings written before this call are in place when the section is built, so a test that
  // starts from a particular host, format or option sets it first. The callback handed over for
  // the first option counts its calls and stores the value itself, which lets a test check both
  // the call and the setting.
  void Build(bool showOptionB) {
    panel = MakePanelFromFile<SectionPanel>("UI/Pages/StreamSection.xml");
    menus = object_->AddComponent<ContextMenuPanel>();
    Frames(1);
    StreamOutputSection::Build(Root(), panel, menus, nullptr, showOptionB,
                               [this](engine::Toggle&, bool value) {
                                 ++optionACalls;
                                 AppState::Settings->SecondPortEnabled = value;
                               });
    Frames(1);
  }
  bool Shown(std::string_view name) { return UiPanelBase::IsShown(Find(name)); }
  // Needs at least one recorded event, because back() on an empty container is undefined. The
  // tests call it after an action that reports, or after checking that the count went up.
  const test_support::RecordingTelemetry::Event& LastEvent() { return state.Telemetry->Events.back(); }
  std::size_t EventCount() const { return state.Telemetry->Events.size(); }

  // Declared before the panel and the menus, so it is destroyed after both references have been
  // released.
  test_support::AppStateScope state;
  engine::Ref<SectionPanel> panel;
  engine::Ref<ContextMenuPanel> menus;
  int optionACalls = 0;
};

TEST_F(StreamOutputSectionTest, TheHostFieldKeepsIPv4AddressesAndOtherwiseTheDefaultHost) {
  AppState::Settings->OscHost = "10.0.0.5";
  Build(true);
  auto& field = Find<engine::TextField>("stream-host-field");
  EXPECT_EQ(field.value(), "10.0.0.5");  // the watch shows the stored host

  struct Case {
    // The reported flag says whether leaving the field sends exactly one event or none, which
    // depends on the stored host changing and not on the text differing from it.
    const char* typed;
    const char* stored;
    bool reported;
  };
  // A host name is no address; the second time the default is already stored, so nothing is sent.
  for (const Case c : {Case{"10.0.0.5", "10.0.0.5", false}, Case{"192.168.1.20", "192.168.1.20", true},
                       Case{"studio-pc", "127.0.0.1", true}, Case{"other-pc", "127.0.0.1", false},
                       Case{"300.1.1.1", "127.0.0.1", false}}) {
    const std::size_t before = EventCount();
    field.Focus();
    field.SetValueWithoutNotify(c.typed);
    field.Blur();
    Frame();
    EXPECT_EQ(AppState::Settings->OscHost, c.stored) << c.typed;
    EXPECT_EQ(field.value(), c.stored) << c.typed;
    EXPECT_EQ(EventCount() - before, c.reported ? 1u : 0u) << c.typed;
  }
  // This is still the event of the studio-pc case, since the two cases after it sent nothing. Its
  // single property is the field's name, so the host itself is not part of the event.
  EXPECT_EQ(LastEvent().Category, 20);
  EXPECT_EQ(LastEvent().Kind, 1);
  ASSERT_EQ(LastEvent().Properties.size(), 1u);
  EXPECT_EQ(std::get<std::string>(LastEvent().Properties[0].second), "stream-host-field");
}

TEST_F(StreamOutputSectionTest, PortsOutsideOneTo65535BecomeTheDefaultPortAndChangesAreReportedWithBothValues) {
  Build(true);
  auto& field = Find<engine::IntegerField>("stream-port-field");
  struct Case {
    int typed, stored;
  };
  // The order matters for the events. After 65535 is stored, 0 changes the port to 11235 and is
  // reported; -1 and 65536 then end at the same 11235 and are silent; 9000 is reported with 11235
  // as the old value.
  for (const Case c : {Case{65535, 65535}, Case{0, 11235}, Case{-1, 11235}, Case{65536, 11235}, Case{9000, 9000}}) {
    // Read before the rule runs, because the rule overwrites the setting and the event has to
    // carry the earlier port.
    const int old = AppState::Settings->OscPort;
    const std::size_t before = EventCount();
    field.SetValueWithoutNotify(c.typed);
    // Called directly, so the range check is tested apart from focus handling. It corrects the
    // field's own value as well as the setting, and no frame is needed for either.
    StreamOutputSection::ApplyPortRule(field);
    EXPECT_EQ(AppState::Settings->OscPort, c.stored) << c.typed;
    EXPECT_EQ(field.value(), c.stored) << c.typed;
    if (old == c.stored) {
      EXPECT_EQ(EventCount(), before) << c.typed;
      // Without a change there is no new event, and LastEvent would show one from an earlier case.
      continue;
    }
    // An ASSERT, because the two lines below index into the event this case must have added.
    // Property 1 holds the old port and property 2 the new one.
    ASSERT_EQ(EventCount(), before + 1) << c.typed;
    EXPECT_EQ(std::get<std::int32_t>(LastEvent().Properties[1].second), old);
    EXPECT_EQ(std::get<std::int32_t>(LastEvent().Properties[2].second), c.stored);
  }
}

TEST_F(StreamOutputSectionTest, ChoosingAFormatSetsItsDefaultPortEvenWhenItIsTheCurrentOne) {
  Build(true);
  struct Case {
    int format, port;
  };
  // Formats 2 and 0 share port 11235, so for the last case only the format check can tell that the
  // choice took effect.
  for (const Case c : {Case{5, 39539}, Case{1, 11236}, Case{4, 11237}, Case{2, 11235}, Case{0, 11235}}) {
    StreamOutputSection::SelectFormat(c.format);
    EXPECT_EQ(AppState::Settings->OscOutputFormat, c.format);
    EXPECT_EQ(AppState::Settings->OscPort, c.port) << c.format;
  }
  StreamOutputSection::SelectFormat(1);
  // Moves the port away from the format's default, so that choosing format 1 again has something
  // to reset: 9000 goes back to 11236, and not even that port change is reported.
  AppState::Settings->OscPort = 9000;
  const std::size_t before = EventCount();
  StreamOutputSection::SelectFormat(1);
  EXPECT_EQ(AppState::Settings->OscPort, 11236);
  EXPECT_EQ(EventCount(), before);  // the same format: no change to report
  StreamOutputSection::SelectFormat(5);
  EXPECT_EQ(std::get<std::string>(LastEvent().Properties[1].second), "SkeletonPacket");

  // This platform cannot stream format 11: nine entries, the current one checked.
  const engine::DropdownMenu menu = StreamOutputSection::BuildFormatMenu();
  // An ASSERT, since the checks below index entries 0, 4 and 5. Entry 5 is the checked one because
  // format 5 was chosen last.
  ASSERT_EQ(menu.MenuItems().size(), 9u);
  EXPECT_EQ(engine::DropdownMenu::StatusOf(menu.MenuItems()[5]), engine::DropdownMenu::Status::Checked);
  EXPECT_EQ(engine::DropdownMenu::StatusOf(menu.MenuItems()[0]), engine::DropdownMenu::Status::Normal);
  // Running the entry's action takes the place of a click on it and must store the format in the
  // same way as SelectFormat.
  menu.MenuItems()[4].action();
  EXPECT_EQ(AppState::Settings->OscOutputFormat, 4);
}

// A port typed into the field is stored however the field is left: by Tab to the next control,
// by a click on the host field, or by Return and then a click.
TEST_F(StreamOutputSectionTest, ATypedPortIsStoredWhenTheFieldIsLeftByTabByAClickOrByReturn) {
  // Fixes the format, so the port that an invalid entry falls back to is known to be 11235.
  AppState::Settings->OscOutputFormat = 0;
  Build(true);
  auto& port = Find<engine::IntegerField>("stream-port-field");
  // The last case types 70000, above the limit of 65535, and shows that the range rule also
  // applies to real typing and leaving, not just to a direct ApplyPortRule call.
  const struct {
    const char* typed;
    bool byTab;
    bool returnFirst;
    int stored;
  } cases[] = {{"9000", true, false, 9000}, {"9100", false, false, 9100}, {"9200", false, true, 9200},
               {"70000", true, false, 11235}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Click(port);
    // Selecting the old digits makes the typed text replace them; otherwise it could be inserted
    // into the number already there.
    port.SelectAll();
    engine::UiScriptDriver::Type(c.typed);
    if (c.returnFirst) engine::UiScriptDriver::Key(engine::KeyCode::Return);
    if (c.byTab) engine::UiScriptDriver::Key(engine::KeyCode::Tab);
    else Click(Find("stream-host-field"));
    Frame();
    EXPECT_EQ(AppState::Settings->OscPort, c.stored);
    EXPECT_EQ(port.value(), c.stored);
  }
}

TEST_F(StreamOutputSectionTest, TheFormatDecidesWhatIsShownAndAStreamLocksTheDestination) {
  // Switched on before the build with format 1, which carries the option, so the later switch to
  // format 11 has something to clear.
  AppState::Settings->StreamFingers = true;
  AppState::Settings->OscOutputFormat = 1;
  Build(true);
  EXPECT_TRUE(Shown("format-params"));
  EXPECT_TRUE(Shown("fingers"));
  EXPECT_TRUE(Shown("stream-host-field"));

  // Written straight to the setting and not through SelectFormat, so the section has to notice the
  // change by itself in the next frame.
  AppState::Settings->OscOutputFormat = 11;
  Frame();
  EXPECT_FALSE(Shown("stream-host-field"));
  EXPECT_FALSE(Shown("stream-port-field"));
  EXPECT_FALSE(Shown("stream-extra"));
  EXPECT_FALSE(Shown("format-params"));
  EXPECT_FALSE(Shown("fingers"));
  EXPECT_FALSE(AppState::Settings->StreamFingers);  // the format cannot carry it

  // Format 5 brings the host and port back but not the parameters or the finger option, so these
  // follow separate rules.
  AppState::Settings->OscOutputFormat = 5;
  Frame();
  EXPECT_TRUE(Shown("stream-host-field"));
  EXPECT_FALSE(Shown("format-params"));
  EXPECT_FALSE(Shown("fingers"));

  // Checked before the stream starts, so the disabled state below can be put down to the stream
  // and not to format 5. The second port toggle stays usable while streaming.
  EXPECT_TRUE(Find("stream-format-button").enabledSelf());
  AppState::ActivityRunning = true;
  Frame();
  EXPECT_FALSE(Find("stream-host-field").enabledSelf());
  EXPECT_FALSE(Find("stream-port-field").enabledSelf());
  EXPECT_FALSE(Find("stream-format-button").enabledSelf());
  EXPECT_TRUE(Find("second-port").enabledSelf());
}

// The formats that carry option B are 0-4, 8 and 9; every other value (and one out of range)
// does not, and choosing it clears the option.
TEST_F(StreamOutputSectionTest, OptionBGoesWithFormatsZeroToFourEightAndNineOnly) {
  for (std::int32_t format = -1; format <= 12; ++format) {
    const bool carried = (format >= 0 && format <= 4) || format == 8 || format == 9;
    EXPECT_EQ(StreamOutputSection::SupportsOptionB(format), carried) << format;
  }
  AppState::Settings->StreamFingers = true;
  AppState::Settings->OscOutputFormat = 4;
  Build(true);
  EXPECT_TRUE(Shown("fingers"));
  EXPECT_TRUE(AppState::Settings->StreamFingers);
  // The option is still on at this point, so finding it off after the frame shows that the switch
  // to format 6 cleared it, not merely hid its toggle.
  AppState::Settings->OscOutputFormat = 6;
  Frame();
  EXPECT_FALSE(Shown("fingers"));
  EXPECT_FALSE(AppState::Settings->StreamFingers);
}

TEST_F(StreamOutputSectionTest, OptionBIsHiddenForTheSecondViewAndTheTogglesReportWhatTheSettingsHold) {
  Build(false);
  EXPECT_FALSE(Shown("fingers"));
  // SetValue notifies, unlike SetValueWithoutNotify, so one call runs the callback from Build once
  // and sends the event.
  Find<engine::Toggle>("second-port").SetValue(true);
  EXPECT_EQ(optionACalls, 1);
  EXPECT_TRUE(AppState::Settings->SecondPortEnabled);
  EXPECT_EQ(std::get<std::string>(LastEvent().Properties[0].second), "second-port");
  EXPECT_EQ(std::get<bool>(LastEvent().Properties[2].second), true);

  // The toggle is hidden here but still wired: setting it from code stores the value and reports
  // it.
  Find<engine::Toggle>("fingers").SetValue(true);
  EXPECT_TRUE(AppState::Settings->StreamFingers);
  EXPECT_EQ(std::get<std::string>(LastEvent().Properties[0].second), "fingers");

  // The setting takes the new number at once; no frame runs between the change and the check.
  Find<engine::FloatField>("format-param-b").SetValue(2.5f);
  EXPECT_FLOAT_EQ(AppState::Settings->RootScale, 2.5f);
}

}  // namespace
}  // namespace appweave::ui
