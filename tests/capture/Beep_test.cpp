// The beep: a short tone through GStreamer's audio output. Where no sound
// device exists (as on build machines) autoaudiosink still takes the tone to
// its end, so the count of tones played is what the tests check.

#include "capture/Beep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ruvqr::capture::test {
namespace {

// Polls until `count` tones have been played, for up to 5 s.
bool WaitForPlayed(TBeep &beep, unsigned count) {
  for (int i = 0; i < 500 && beep.Played() < count; ++i) {
    EXPECT_FALSE(beep.Poll()) << beep.LastError();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return beep.Played() >= count;
}

TEST(Beep, EveryPlayIsATonePlayedToItsEnd) {
  TBeep beep;
  EXPECT_EQ(beep.Played(), 0U);
  ASSERT_TRUE(beep.Play()) << beep.LastError();
  ASSERT_TRUE(WaitForPlayed(beep, 1)) << beep.LastError();
  EXPECT_EQ(beep.Started(), 1U);
  // The same pipeline plays again.
  ASSERT_TRUE(beep.Play()) << beep.LastError();
  ASSERT_TRUE(WaitForPlayed(beep, 2)) << beep.LastError();
  EXPECT_EQ(beep.Started(), 2U);
}

TEST(Beep, APlayWhileSoundingStartsTheToneOver) {
  TBeep beep;
  ASSERT_TRUE(beep.Play());
  ASSERT_TRUE(beep.Play()); // at once: the first tone is cut short
  ASSERT_TRUE(WaitForPlayed(beep, 1)) << beep.LastError();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  beep.Poll();
  EXPECT_EQ(beep.Started(), 2U);
  EXPECT_EQ(beep.Played(), 1U); // one tone reached its end
}

} // namespace
} // namespace ruvqr::capture::test
