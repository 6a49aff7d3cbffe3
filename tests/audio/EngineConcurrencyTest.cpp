// One thread renders while another triggers and changes settings, as the GUI and the audio
// callback do. Run under ThreadSanitizer (PERCUSSOMATIC_SANITIZE=thread) to check the locking.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "audio/AudioEngine.h"
#include "tests/audio/SampleFixtures.h"

namespace quillmark {
namespace {

TEST(EngineConcurrency, TriggersAndSettingsWhileRendering) {
    AudioEngine engine;
    engine.PrepareReverb(48000.0);
    const int32_t index = engine.AddSample(testing::MakeConstant(96000, 9600, 0.01f));
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};

    // Keeps rendering 512-frame blocks until done is set, and counts them so the main thread can
    // tell that rendering really took place.
    std::thread audio([&] {
        std::vector<int16_t> out(1024);
        while (!done.load()) {
            engine.RenderBlock(out.data(), 512);
            blocks.fetch_add(1);
        }
    });

    for (int i = 0; i < 3000; ++i) {
        engine.TriggerVoice(index, 0.5f);
        engine.SetSend(static_cast<uint32_t>(i % 12), 0.5f);
        engine.SetReverbEnabled(i % 7 != 0);
        engine.SetPreDelay(static_cast<float>(i % 200));
        engine.SetMasterVolume(static_cast<float>(i % 10) / 10.0f);
        engine.SetMuted(i % 50 == 0);
        if (i % 97 == 0) engine.RequestStopAll();
        // i / 500 walks through presets 0 to 5.
        if (i % 500 == 0) engine.ApplyReverbPreset(i / 500);
        // Runs at i = 0, 300 and so on to 2700, ten times, which with the sample added at the
        // start makes the 11 expected below.
        if (i % 300 == 0) engine.AddSample(testing::MakeConstant(48000, 480, 0.1f));
    }
    engine.SetMuted(false);
    while (blocks.load() < 10) std::this_thread::yield();
    // At least ten blocks are rendered by now, so a trigger loop that finished before the audio
    // thread got going cannot end the test early.
    done.store(true);
    audio.join();

    EXPECT_EQ(engine.SampleCount(), 11);
    EXPECT_LE(engine.ActiveVoiceCount(), kVoiceCount);
}

}  // namespace
}  // namespace quillmark
