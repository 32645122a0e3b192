// Journeys of the start page and the web account, as a new user meets them: the first start
// against the fake web account with two published announcements (the upgrade offer, "Not now",
// each announcement shown and confirmed, a wrong password refused, the right one, the library),
// then the menu bar's Sign out back to the sign-in form. Pointer and keys only; outcomes from the
// window's pixels, the fake's request log, the studio's log and the preferences on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/journeys/JourneyHarness.h"

namespace appweave::journeys {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Two published announcements, the second to be ticked before it can be confirmed, and a draft
// that never shows. The fake answers every request for the list with them.
constexpr const char* kAnnouncements =
    R"([{"id": 41, "published": true, "requires_ack": false, "title": "Faster solving",)"
    R"( "text": "The solver now runs twice as fast.", "link": ""},)"
    R"( {"id": 42, "published": true, "requires_ack": true, "title": "Maintenance",)"
    R"( "text": "The web account is offline on Sunday.", "link": ""},)"
    R"( {"id": 43, "published": false, "requires_ack": false, "title": "Draft", "text": "Not yet.", "link": ""}])";

// The fake's built-in account.
constexpr const char* kEmail = "ada@example.test";
constexpr const char* kPassword = "correct horse";

// The confirm button's face (Pages.sheet's start__button) and the start page's ground: the news
// shown over the page draws the button's face where a click reaches it.
constexpr std::uint32_t kButtonFace = 0x2A3039;
constexpr std::uint32_t kStartGround = 0x15181D;
// The start page's text colour (start__text), and the share of the notes line's box that the
// fake's notes ("Faster solving" at 140 %) cover in it at least; an empty line covers none.
constexpr std::uint32_t kSectionText = 0xC8D0D8;
constexpr double kNotesTextShare = 0.02;
// A refusal's text is written into the error line under the password: at least this share of the
// line's box changes (the text's strokes), where an empty line changes none.
constexpr double kErrorTextShare = 0.02;

class AccountJourneyTest : public Journey {
 protected:
  std::string WebLog() { return webAccount() != nullptr ? webAccount()->Log() : std::string(); }
  // Waits until the fake's request log holds text at least count times.
  bool WaitForWebLog(const std::string& text, std::size_t count, std::chrono::seconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      const std::string log = WebLog();
      std::size_t n = 0;
      for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
      if (n >= count) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
};

TEST_F(AccountJourneyTest, AFirstStartReadsTheNewsSignsInAfterAWrongPasswordAndSignsOutToTheForm) {
  StartDisplay(1920, 1080);
  StartTrackingService({});
  StartWebAccount({"--reply", "GET /announcements", "200", kAnnouncements, "-1"});
  StartStudio({}, {"upgrade-skip", "announcement-confirm", "announcement-tick", "email", "password", "sign-in",
                   "menu-account", "account-button", "OK", "email"});
  ASSERT_NE(window(), 0u);

  // The offer of the newer release: "Not now".
  const Point skip = Locate("upgrade-skip");
  std::this_thread::sleep_for(500ms);
  const XwdImage offer = Shot("upgrade-offer");
  // The release's notes stand above the two buttons, in the section's text colour.
  const Box notes{skip.x - 80, skip.y - 80, 240, 24};
  EXPECT_GT(ShareOfColour(offer, notes, kSectionText, 40), kNotesTextShare) << "the offer shows no notes";
  Click(skip);

  // The first announcement, over the page: its confirm button is drawn where the click goes.
  const Point confirm = Locate("announcement-confirm");
  ASSERT_TRUE(WaitForWebLog("GET /announcements 200", 1)) << WebLog();
  std::this_thread::sleep_for(700ms);
  const XwdImage first = Shot("first-announcement");
  // 30 px left of the 80 px button's centre: inside it, clear of its caption.
  const Box face{confirm.x - 32, confirm.y - 2, 4, 4};
  EXPECT_GT(ShareOfColour(first, face, kButtonFace, 2), 0.99) << "the confirm button is not drawn where it is clicked";
  EXPECT_LT(ShareOfColour(first, face, kStartGround, 2), 0.01);
  Click(confirm);
  // The second asks for its tick first: the tick shows, the confirm takes the click after it.
  const Point tick = Locate("announcement-tick");
  std::this_thread::sleep_for(500ms);
  Shot("second-announcement");
  Click(tick);
  std::this_thread::sleep_for(300ms);
  Shot("second-announcement-ticked");
  Click(confirm);

  // The sign-in form; a wrong password is refused and the form says so.
  const Point email = Locate("email");
  const Point password = Locate("password");
  const Point signIn = Locate("sign-in");
  std::this_thread::sleep_for(500ms);
  Click(email);
  Type(kEmail);
  Click(password);
  Type("wrong horse");
  // The error line lies between the password row and the Sign in button, as wide as the form.
  const Box errorLine{signIn.x - 80, password.y + 14, 320, signIn.y - 14 - (password.y + 14)};
  const XwdImage beforeRefusal = Shot("sign-in-filled-wrong");
  Click(signIn);
  ASSERT_TRUE(WaitForWebLog("POST /auth/sign-in 401", 1)) << WebLog();
  std::this_thread::sleep_for(1500ms);
  const XwdImage refused = Shot("wrong-password-refused");
  EXPECT_GT(ChangedShare(beforeRefusal, refused, errorLine), kErrorTextShare) << "no refusal shown under the password";
  // The whole password selected and typed over: the right one signs in.
  Click(password);
  Key("ctrl+a");
  Type(kPassword);
  Click(signIn);
  ASSERT_TRUE(WaitForWebLog("POST /auth/sign-in 200", 1)) << WebLog();
  ASSERT_TRUE(WaitForLog("studio: the Library scene is built", 60s)) << StudioLog();

  // The library; the account menu's Sign out, and the dialog's Sign out.
  const Point account = Locate("menu-account");
  std::this_thread::sleep_for(1s);
  Shot("library");
  Click(account);
  const Point signOut = Locate("account-button");
  std::this_thread::sleep_for(300ms);
  Shot("account-menu");
  Click(signOut);
  const Point ok = Locate("OK");
  std::this_thread::sleep_for(500ms);
  Shot("sign-out-dialog");
  Click(ok);
  ASSERT_TRUE(WaitForLog("studio: the SignIn scene is built", 60s)) << StudioLog();
  Locate("email");
  std::this_thread::sleep_for(1s);
  Shot("signed-out-sign-in-form");
  EXPECT_EQ(CloseStudio(), 0) << StudioLog();

  // Both announcements are kept as seen, the draft is not.
  const std::string prefs = ReadText(dataDir() / "PlayerPrefs.json");
  const std::size_t seen = prefs.find("announcements.seen");
  ASSERT_NE(seen, std::string::npos) << prefs.substr(0, 2000);
  const std::string seenValue = prefs.substr(seen, prefs.find('\n', seen) - seen);
  EXPECT_NE(seenValue.find("41"), std::string::npos) << seenValue;
  EXPECT_NE(seenValue.find("42"), std::string::npos) << seenValue;
  EXPECT_EQ(seenValue.find("43"), std::string::npos) << seenValue;
}

}  // namespace
}  // namespace appweave::journeys
