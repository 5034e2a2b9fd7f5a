// The bell's wave player against stand-in sound players on a private PATH:
// the first player on PATH, loops, sounds from memory, failures.
#include "session/WavePlayer.h"

#include "support/DesktopStandIns.h"

#include <gtest/gtest.h>

// Loop holds only while Async is on: setting it on a synchronous player leaves it false, and
// switching Async off clears a loop already set.
TEST(WavePlayer, LoopOnlyWhileAsync) {
    TWavePlayer p;
    p.SetLoop(true);
    EXPECT_FALSE(p.Loop());
    p.SetAsync(true);
    p.SetLoop(true);
    EXPECT_TRUE(p.Loop());
    p.SetAsync(false);
    EXPECT_FALSE(p.Loop()) << "turning Async off clears Loop";
}

TEST(WavePlayer, NoPlayerIsSilenceAndFalse) {
    TStandIns s;
    TScratchFolder::Write(s.Dir.File("beep.wav"), "RIFF");
    TWavePlayer p;
    p.WaveName = s.Dir.File("beep.wav");
    int before = 0, after = 0;
    p.BeforePlay = [&] { ++before; };
    p.AfterPlay = [&] { ++after; };
    EXPECT_FALSE(p.Play());
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
}

// All three players are on PATH, but only pw-play is started, so it is the first one tried.
TEST(WavePlayer, FirstPlayerOnPathPlaysTheFile) {
    TStandIns s;
    s.Program("aplay");
    s.Program("paplay");
    s.Program("pw-play");
    // The name holds a blank, a semicolon and a $(...), so the argument check below shows the path
    // reached the player as one unchanged argument.
    std::string wav = s.Dir.File("a beep; $(x).wav");
    TScratchFolder::Write(wav, "RIFF");
    TWavePlayer p;
    p.WaveName = wav;
    EXPECT_TRUE(p.Play());
    EXPECT_EQ(TStandIns::FirstArgs(s.Log("pw-play")), std::vector<std::string>{wav});
    EXPECT_EQ(s.Log("paplay") + s.Log("aplay"), "");
}

TEST(WavePlayer, AplayQuietlyAndFailuresReadFalse) {
    TStandIns s;
    s.Program("aplay", "exit 3");
    TScratchFolder::Write(s.Dir.File("b.wav"), "RIFF");
    TWavePlayer p;
    p.WaveName = s.Dir.File("b.wav");
    EXPECT_FALSE(p.Play()) << "the player failed";
    // aplay gets -q before the file name.
    EXPECT_EQ(TStandIns::FirstArgs(s.Log("aplay")),
              (std::vector<std::string>{"-q", s.Dir.File("b.wav")}));
    // A missing file is refused before any player starts: the aplay log still holds the single
    // start from the first Play.
    p.WaveName = s.Dir.File("missing.wav");
    EXPECT_FALSE(p.Play());
    EXPECT_EQ(TStandIns::Count(s.Log("aplay"), "start"), 1) << "no player for a missing file";
}

TEST(WavePlayer, SoundFromMemoryGoesThroughAPrivateFileThatIsRemoved) {
    TStandIns s;
    s.Program("pw-play", "cp \"$1\" '" + s.Dir.File("copy.wav") + "'; stat -c %a \"$1\" > '" +
                             s.Dir.File("mode") + "'");
    TWavePlayer p;
    p.WaveLocation = TWaveLocation::wlRAM;
    // The data is eleven bytes with a NUL inside, so the private file must be written by length
    // and not stop at the NUL.
    p.WaveData = std::string("RIFF\0\x01\x02WAVE", 11);
    EXPECT_TRUE(p.Play());
    EXPECT_EQ(TScratchFolder::Read(s.Dir.File("copy.wav")), p.WaveData);
    // Mode 600 means only the owner can read or write the temporary file.
    EXPECT_EQ(TScratchFolder::Read(s.Dir.File("mode")), "600\n");
    std::string used = TStandIns::FirstArgs(s.Log("pw-play")).at(0);
    // By the time a synchronous Play returns, the file it handed to the player has been removed.
    EXPECT_FALSE(std::filesystem::exists(used)) << used;
}

TEST(WavePlayer, ANewSoundEndsTheOneStillPlaying) {
    TStandIns s;
    // Plays until told to stop; says "start" once it listens for that.
    std::string path = s.Dir.File("bin/pw-play");
    std::string log = s.Dir.File("pw-play.log");
    // The trap kills the background sleep and logs "end" on TERM. Running sleep in the background
    // and waiting on it lets the trap run at once, not only after the thirty seconds.
    TScratchFolder::Write(path, "#!/bin/sh\nPATH=/usr/bin:/bin\n"
                                "trap 'kill $!; echo end >> \"" +
                                    log +
                                    "\"; exit 0' TERM\n"
                                    "echo start >> '" +
                                    log + "'\nsleep 30 & wait $!\n");
    ::chmod(path.c_str(), 0755);
    TScratchFolder::Write(s.Dir.File("c.wav"), "RIFF");
    TWavePlayer p;
    p.SetAsync(true);
    p.WaveName = s.Dir.File("c.wav");
    // Polls the log up to 1000 times, 10 ms apart (about ten seconds), until at least n start
    // lines appear.
    auto started = [&](int n) {
        for (int i = 0; i < 1000; ++i) {
            if (TStandIns::Count(s.Log("pw-play"), "start") >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    ASSERT_TRUE(p.Play());
    EXPECT_TRUE(p.Playing());
    ASSERT_TRUE(started(1));
    // The first player is still sleeping, so this second Play must end it before the new one
    // starts.
    ASSERT_TRUE(p.Play());
    ASSERT_TRUE(started(2));
    p.Stop();
    EXPECT_FALSE(p.Playing());
    // Each player was ended before the next started: never two at once.
    EXPECT_EQ(s.Log("pw-play"), "start\nend\nstart\nend\n");
}

TEST(WavePlayer, LoopRestartsUntilStopped) {
    TStandIns s;
    s.Program("pw-play");
    TScratchFolder::Write(s.Dir.File("d.wav"), "RIFF");
    TWavePlayer p;
    p.SetAsync(true);
    p.SetLoop(true);
    p.WaveName = s.Dir.File("d.wav");
    ASSERT_TRUE(p.Play());
    // Three ends in the log show the looping player was restarted after each run finished.
    EXPECT_TRUE(s.WaitForEnds("pw-play", 3)) << "played again after it ended";
    p.Stop();
    EXPECT_FALSE(p.Playing());
}

TEST(WavePlayer, ALoopEndsWhenThePlayerFails) {
    TStandIns s;
    s.Program("pw-play", "echo end >> \"$log\"; exit 1");
    TScratchFolder::Write(s.Dir.File("e.wav"), "RIFF");
    TWavePlayer p;
    p.SetAsync(true);
    p.SetLoop(true);
    p.WaveName = s.Dir.File("e.wav");
    ASSERT_TRUE(p.Play()) << "the player took it";
    ASSERT_TRUE(s.WaitForEnds("pw-play", 1));
    // Waits up to about five seconds for the loop to notice the failure.
    for (int i = 0; i < 500 && p.Playing(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(p.Playing());
    // A single start shows the failure ended the loop instead of restarting the player.
    EXPECT_EQ(TStandIns::Count(s.Log("pw-play"), "start"), 1);
}
