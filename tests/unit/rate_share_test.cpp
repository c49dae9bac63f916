// The rate prompt's answers and what they store, and the share of the link with and without
// a picture of the frame.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "board/data.h"
#include "content/popups.h"
#include "content/screen_art.h"
#include "engine/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_services.h"
#include "platform/platform.h"
#include "screens/rate.h"
#include "screens/share.h"
#include "services/settings_store.h"

namespace {

// Drives the rate prompt and the share component through a headless engine, with platform calls
// going to a recorder and settings to a file in a fresh temporary directory. Each test builds an
// object, clicks it, steps frames by hand, then checks three places: the static Data fields, what
// the recorder collected and what the settings file holds. Time passes only through Step, so
// anything delayed by a pulse or by drawing stays pending until the test advances it.
class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::E().Reset();
    Data::ResetAll();
    char tmpl[] = "/tmp/plorvane-rate-XXXXXX";
    dir = mkdtemp(tmpl);
    SettingsStore::Reset();
    SettingsStore::Configure(dir + "/settings.dat");
    saved = plat::Current();
    plat::Services& s = plat::Current();
    // s refers to the live table, so this assignment clears it in place. It has to come after the
    // copy into saved and before the log hook and the recorder are put in, or it would wipe them.
    s = plat::Services();
    s.cacheDir = dir + "/cache";
    plat::files::MakeDirs(s.cacheDir);
    s.log = [this](const std::string& line) { log.push_back(line); };
    recorder = plat::ServiceRecorder();
    recorder.Install(s);
    canvas = content::screen_art::MakeCanvas("Canvas", 5);
  }
  void TearDown() override {
    eng::E().Reset();
    plat::Current() = saved;
  }
  void Seconds(float s) {
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
    // one: 0.25 s gives 15 frames, 0.1 s gives 6.
    for (int k = 0, n = static_cast<int>(s * 60 + 0.5f); k < n; ++k) eng::E().Step(1.f / 60.f);
  }
  // What the settings file holds for the rate switch, read back as a next start would.
  std::string StoredAllowRate() {
    SettingsStore::Reset();
    // Asked first because GetBool falls back to true, which would make a missing key look like a
    // stored true.
    if (!SettingsStore::HasKey(Data::KEY_ALLOW_RATE)) return "absent";
    return SettingsStore::GetBool(Data::KEY_ALLOW_RATE, true) ? "true" : "false";
  }

  std::string dir;
  plat::Services saved;
  plat::ServiceRecorder recorder;
  std::vector<std::string> log;
  eng::Object* canvas = nullptr;
};

TEST_F(PopupTest, OpeningThePromptPausesTheGameAndClosingItWaitsForThePulse) {
  Rate* rate = content::BuildRate(canvas);
  EXPECT_EQ(port::Rate::instance, rate);
  rate->SetActive(true);
  EXPECT_EQ(Data::idPopup, 12);
  EXPECT_TRUE(Data::isPauseGame);
  EXPECT_TRUE(rate->imgBG->gameObject->ActiveSelf());
  EXPECT_TRUE(rate->board->ActiveSelf());
  Seconds(0.5f);
  rate->SetActive(false);
  // 12 frames after closing the prompt must still be up; the further 15 below bring it to 27, by
  // when it must be gone.
  Seconds(0.2f);
  EXPECT_EQ(Data::idPopup, 12);
  EXPECT_TRUE(rate->board->ActiveSelf());
  Seconds(0.25f);
  EXPECT_EQ(Data::idPopup, 0);
  EXPECT_FALSE(Data::isPauseGame);
  EXPECT_FALSE(rate->board->ActiveSelf());
  EXPECT_FALSE(rate->imgBG->gameObject->ActiveSelf());
  EXPECT_FLOAT_EQ(rate->board->localScale.x, 1.f);
  // Closing stores nothing: only an answer does.
  EXPECT_TRUE(Data::ALLOW_RATE);
  EXPECT_EQ(StoredAllowRate(), "absent");
}

TEST_F(PopupTest, EachAnswerSwitchesThePromptOffAndStoresWhatItShould) {
  struct Case {
    int id;
    const char* stored;
    size_t urlsOpened;
  };
  // Answer 0 opens the link and stores false, 1 clears the flag in memory only, so the key stays
  // absent, and 2 stores false without opening anything.
  for (const Case& c : {Case{0, "false", 1}, Case{1, "absent", 0}, Case{2, "false", 0}}) {
    SCOPED_TRACE(c.id);
    // A new directory and recorder for each answer, so a value stored by one case cannot be read
    // by the next.
    SetUp();
    Data::SetLinkRate("https://store.example/plorvane");
    Rate* rate = content::BuildRate(canvas);
    rate->SetActive(true);
    Seconds(0.5f);
    rate->ClickButton(c.id);
    EXPECT_FALSE(Data::ALLOW_RATE);
    Seconds(0.5f);
    EXPECT_EQ(Data::idPopup, 0);
    EXPECT_FALSE(rate->board->ActiveSelf());
    EXPECT_EQ(recorder.urls.size(), c.urlsOpened);
    if (c.urlsOpened) {
      EXPECT_EQ(recorder.urls[0], "https://store.example/plorvane");
    }
    EXPECT_EQ(StoredAllowRate(), c.stored);
    TearDown();
  }
}

TEST_F(PopupTest, RateNowStoresTheSwitchEvenWhenTheStorePageCannotOpen) {
  recorder.urlOpens = false;
  Rate* rate = content::BuildRate(canvas);
  rate->SetActive(true);
  rate->ClickButton(0);
  EXPECT_EQ(StoredAllowRate(), "false");
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find("cannot open the store page"), std::string::npos);
}

// Width and height from a PNG file's header.
bool PngSize(const std::string& path, int& w, int& h) {
  std::string png;
  // 24 bytes cover the 8-byte signature, the first chunk's length and type, and the two sizes. On
  // failure w and h are left untouched.
  if (!plat::files::ReadFile(path, png) || png.size() < 24 || png.substr(1, 3) != "PNG") return false;
  auto be = [&](size_t at) {
    // Big-endian: bytes 0, 0, 1, 104 give 256 + 104 = 360. The casts matter for 640, whose last
    // byte is 128 and would be negative as a signed char, spoiling the OR.
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  w = be(16);
  h = be(20);
  return true;
}

TEST_F(PopupTest, SharingWithAPictureWritesTheDrawnFrameToSharedImgPngAfterTheFrame) {
  Share* share = content::EnsureShare();
  ASSERT_NE(share, nullptr);
  eng::E().camera.screenWidth = 360;
  eng::E().camera.screenHeight = 640;
  Data::SetLinkShare("https://store.example/share");
  eng::E().Step(1.f / 60.f);
  const std::string path = dir + "/cache/shared img.png";
  share->ShareClick(true);
  EXPECT_FALSE(plat::files::FileExists(path));  // the frame has not been drawn yet
  EXPECT_TRUE(recorder.shares.empty());
  // This one step draws the frame, writes the picture and sends the share.
  eng::E().Step(1.f / 60.f);
  int w = 0, h = 0;
  ASSERT_TRUE(PngSize(path, w, h));
  EXPECT_EQ(w, 360);
  EXPECT_EQ(h, 640);
  ASSERT_EQ(recorder.shares.size(), 1u);
  EXPECT_EQ(recorder.shares[0].subject, "Plorvane");
  EXPECT_EQ(recorder.shares[0].text, "https://store.example/share");
  EXPECT_EQ(recorder.shares[0].filePath, path);
  eng::E().Step(1.f / 60.f);
  EXPECT_EQ(recorder.shares.size(), 1u);  // one request, one share
}

TEST_F(PopupTest, SharingWithoutAPictureAttachesNoFile) {
  Share* share = content::EnsureShare();
  share->ShareClick(false);
  Seconds(0.1f);
  ASSERT_EQ(recorder.shares.size(), 1u);
  EXPECT_EQ(recorder.shares[0].filePath, "");
  EXPECT_FALSE(plat::files::FileExists(dir + "/cache/shared img.png"));
}

TEST_F(PopupTest, ADesktopShareSaysOnScreenThatTheLinkWasCopied) {
  recorder.shareOutcome = plat::ShareOutcome::Clipboard;
  Share* share = content::EnsureShare();
  share->ShareClick(false);
  Seconds(0.1f);
  ASSERT_TRUE(share->notice);
  EXPECT_EQ(share->notice->text, "Link copied to the clipboard");
  EXPECT_TRUE(share->notice->gameObject->ActiveInHierarchy());
  // The notice hides itself by frame time, so it must be gone 180 frames later.
  Seconds(3.f);
  EXPECT_FALSE(share->notice->gameObject->ActiveInHierarchy());
}

TEST_F(PopupTest, TheShareObjectOutlivesSceneLoadsAndStaysSingle) {
  Share* share = content::EnsureShare();
  eng::E().scenes.Register("Empty", [] {});
  eng::E().scenes.LoadNow("Empty");
  EXPECT_EQ(Share::instance.get(), share);
  EXPECT_EQ(content::EnsureShare(), share);
  eng::Object* extra = eng::CreateObject("Share 2");
  // A second component destroys its own object during AddComponent, with no step needed, and the
  // first remains the instance.
  extra->AddComponent<Share>();
  EXPECT_TRUE(extra->Destroyed());
  EXPECT_EQ(Share::instance.get(), share);
}

}  // namespace
