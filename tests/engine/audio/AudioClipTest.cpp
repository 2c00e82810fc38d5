// Decoding clips from files, and what a bad file does: a clear error, silence, no crash.
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/content/AssetCache.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/Resources.h"
#include "testing/EngineHarness.h"

namespace {

// Leaves every option but the content root at its default. Tests that build their scene in code
// take the default argument, while the one that writes its own content folder passes that folder's
// path.
testkit::EngineHarness::Options EngineOnly(const std::string& contentRoot = {}) {
    testkit::EngineHarness::Options o;
    o.contentRoot = contentRoot;
    return o;
}

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::AudioDataLoadState;

// A file that cannot be opened gives an empty vector rather than an error, because the iterator of
// a failed stream equals the end iterator. Callers that slice the result need the sound to exist.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes the parent folders first, since an ofstream creates the file but not its directory. The
// stream closes on return, so the bytes are on disk before a caller opens the path.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Appends the low bytes of v, least significant first, which is the order RIFF uses whatever the
// host's own order is. For example 24000 is 0x5DC0, so four bytes come out as C0 5D 00 00.
void Put(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A 16-bit PCM WAV; dataBytes overrides the size its header claims.
std::vector<std::uint8_t> Wav(int channels, int rate, const std::vector<std::int16_t>& values,
                              std::uint32_t claimedDataBytes = 0) {
    // Counts values, not frames: two stereo frames are four values, so 8 bytes.
    const auto dataBytes = static_cast<std::uint32_t>(values.size() * 2);
    std::vector<std::uint8_t> b;
    const char* riff = "RIFF";
    b.insert(b.end(), riff, riff + 4);
    // The RIFF size covers all that follows its own 8 bytes: 4 for "WAVE", 24 for the fmt chunk
    // and 8 for the data header make 36, plus the samples. It keeps the true size even when the
    // data chunk below is told to lie.
    Put(b, 36 + dataBytes, 4);
    const char* head = "WAVEfmt ";
    b.insert(b.end(), head, head + 8);
    Put(b, 16, 4);
    // Format tag 1 means integer PCM; the 16 written before it is the length of the fmt body in
    // bytes.
    Put(b, 1, 2);
    Put(b, static_cast<std::uint32_t>(channels), 2);
    Put(b, static_cast<std::uint32_t>(rate), 4);
    // Bytes per second, then bytes per frame. Mono at 24000 gives 48000 and 2.
    Put(b, static_cast<std::uint32_t>(rate * channels * 2), 4);
    Put(b, static_cast<std::uint32_t>(channels * 2), 2);
    Put(b, 16, 2);
    const char* data = "data";
    b.insert(b.end(), data, data + 4);
    // Zero stands for "use the true size", so a header that claims zero bytes cannot be made with
    // this helper.
    Put(b, claimedDataBytes != 0 ? claimedDataBytes : dataBytes, 4);
    // Negative values go out in two's complement: -1000 becomes 0xFC18, written as 18 FC.
    for (std::int16_t v : values)
        Put(b, static_cast<std::uint16_t>(v), 2);
    return b;
}

fs::path ShippedSound(const std::string& name) {
    return fs::path(testkit::EngineHarness::DefaultContentRoot()) / "sounds" / name;
}

// A scratch folder named after the process, removed at the end.
struct Scratch {
    // The process id keeps test programs running side by side apart. Within one process each
    // Scratch gets the same path, so two must not be alive together.
    fs::path dir = fs::temp_directory_path() / ("burrow-audio-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TEST(AudioClipTest, OggAndWavDecodeToTheMixersRateKeepingMonoOrStereo) {
    std::string error;
    auto ogg = AudioClip::Load(ShippedSound("level_complete.ogg").string(), error);
    ASSERT_NE(ogg, nullptr) << error;
    EXPECT_EQ(ogg->channels(), 2);
    EXPECT_EQ(ogg->frequency(), 48000);
    EXPECT_EQ(ogg->loadState(), AudioDataLoadState::Loaded);
    // 1.9 s is 91200 frames at 48 kHz, and the tolerance is just under 5 frames, so padding left
    // over from the codec's blocks would show here.
    EXPECT_NEAR(ogg->length(), 1.9f, 1e-4f) << "the exact length survives the encoding";

    // A mono WAV at 24 kHz: twice as many frames at 48 kHz, the level kept.
    std::vector<std::int16_t> values(2400, 16384);
    // Both temporary WAVs die at the end of this statement, while the clip is read further down.
    // The decoded frames therefore must not point into the input buffer.
    auto wav = AudioClip::LoadFromMemory(Wav(1, 24000, values).data(), Wav(1, 24000, values).size(),
                                         "half.wav", error);
    ASSERT_NE(wav, nullptr) << error;
    EXPECT_EQ(wav->channels(), 1);
    // 2400 frames at 24 kHz last 0.1 s, which is 4800 frames at 48 kHz. The slack of 2 allows for
    // the resampler's edges.
    EXPECT_NEAR(wav->samples(), 4800, 2);
    std::vector<float> middle(1);
    // Reads one frame from the middle, away from the start and end where resampling can disturb
    // the level. The expected value is 16384 / 32768 = 0.5.
    ASSERT_TRUE(wav->GetData(middle, 2400));
    EXPECT_NEAR(middle[0], 0.5f, 1e-3f);

    const std::vector<std::int16_t> lr = {1000, -1000, 2000, -2000};
    auto stereo = AudioClip::LoadFromMemory(Wav(2, 48000, lr).data(), Wav(2, 48000, lr).size(),
                                            "lr.wav", error);
    ASSERT_NE(stereo, nullptr) << error;
    // Two stereo frames, interleaved as left 0, right 0, left 1, right 1, so index 1 is the first
    // right value and index 2 the second left one. The rate is already 48 kHz, which is why the
    // tolerance can be so tight.
    std::vector<float> frames(4);
    ASSERT_TRUE(stereo->GetData(frames, 0));
    EXPECT_EQ(stereo->samples(), 2);
    EXPECT_NEAR(frames[1], -1000.0f / 32768.0f, 1e-6f);
    EXPECT_NEAR(frames[2], 2000.0f / 32768.0f, 1e-6f);
}

TEST(AudioClipTest, ABadFileIsRefusedWithAReasonThatNamesIt) {
    const std::vector<std::uint8_t> ogg = ReadBytes(ShippedSound("eaten_1.ogg"));
    // The cuts below take half the file, a middle byte and the last 3 bytes, so they need a real
    // file of some size to work on.
    ASSERT_GT(ogg.size(), 1000u);
    std::vector<std::uint8_t> truncated(ogg.begin(),
                                        ogg.begin() + static_cast<long>(ogg.size() / 2));
    std::vector<std::uint8_t> corrupt = ogg;
    // XOR with a non-zero value is sure to change the byte while the length stays the same. Only
    // the content can give the damage away, and Ogg pages carry a checksum for that.
    corrupt[corrupt.size() / 2] ^= 0x5A;
    std::vector<std::uint8_t> tail = ogg;
    tail.resize(ogg.size() - 3);
    const std::vector<std::int16_t> values(100, 5);
    // 100 values are 200 bytes, but the data chunk claims 4000.
    const std::vector<std::uint8_t> shortWav = Wav(1, 48000, values, 4000);
    const std::string text = "not a sound at all";
    // The name goes in as the clip's name and must come back in the error; reason is a piece of
    // the message, so the rest of the wording may change freely.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"half.ogg", truncated, "truncated"},
        {"tail.ogg", tail, "truncated"},  // only the last page is cut
        {"flipped.ogg", corrupt, "corrupt"},
        {"short.wav", shortWav, "WAV"},  // its header promises more data than it has
        {"text.ogg", std::vector<std::uint8_t>(text.begin(), text.end()), "neither"},
        {"empty.wav", {}, "empty"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AudioClip::LoadFromMemory(c.bytes.data(), c.bytes.size(), c.name, error), nullptr)
            << c.name;
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // Loading from a path must name the path too when there is no file to read at all.
    std::string error;
    EXPECT_EQ(AudioClip::Load("/no/such/dig.ogg", error), nullptr);
    EXPECT_NE(error.find("/no/such/dig.ogg"), std::string::npos) << error;
}

TEST(AudioClipTest, AClipOpenedFromAPathLoadsOnRequestOrFailsOnceAndStaysSilent) {
    Scratch scratch;
    const fs::path good = scratch.dir / "good.ogg";
    const fs::path bad = scratch.dir / "bad.ogg";
    const std::vector<std::uint8_t> ogg = ReadBytes(ShippedSound("pop_in.ogg"));
    WriteBytes(good, ogg);
    // The first 200 bytes keep the start of a real Ogg file but not the whole of it, so opening
    // works and decoding fails.
    WriteBytes(bad, std::vector<std::uint8_t>(ogg.begin(), ogg.begin() + 200));

    // Open decodes nothing: the clip has no samples until LoadAudioData is called.
    auto lazy = AudioClip::Open(good.string());
    EXPECT_EQ(lazy->loadState(), AudioDataLoadState::Unloaded);
    EXPECT_EQ(lazy->samples(), 0);
    EXPECT_TRUE(lazy->LoadAudioData());
    EXPECT_EQ(lazy->loadState(), AudioDataLoadState::Loaded);
    EXPECT_NEAR(lazy->length(), 0.14f, 1e-4f);

    auto broken = AudioClip::Open(bad.string());
    // One capture spans both calls, so a second report from the repeated attempt would be seen.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(broken->LoadAudioData());
    EXPECT_FALSE(broken->LoadAudioData());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(broken->loadState(), AudioDataLoadState::Failed);
    EXPECT_NE(said.find(bad.string()), std::string::npos) << said;
    // The first newline being the last character proves a single line. Empty output would pass as
    // well, since npos equals 0 - 1, so the search for the path above is needed to rule that out.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line, once: " << said;

    // Playing it is silence, not a crash.
    testkit::EngineHarness harness(EngineOnly());
    harness.EmptyScene();
    auto* source = harness.Create("Speaker").AddComponent<engine::AudioSource>();
    // The source gets a plain pointer and the test keeps the clip. It is declared before the
    // harness, so it outlives the scene that refers to it.
    source->SetClip(broken.get());
    source->Play();
    source->PlayOneShot(broken.get());
    EXPECT_FALSE(source->isPlaying());
    // Runs two frames so that the mix is really made with the failed clip assigned.
    harness.Step(2);
}

// Content that refers to a damaged or missing clip: the run goes on with a silent stand-in and
// one warning naming the clip; the content check reports it as an error at the referring field.
TEST(AudioClipTest, ContentThatRefersToABadClipPlaysSilenceWithAWarningAndFailsTheCheck) {
    Scratch scratch;
    const fs::path root = scratch.dir / "content";
    const std::vector<std::uint8_t> ogg = ReadBytes(ShippedSound("eaten_2.ogg"));
    WriteBytes(
        root / "sounds" / "cut.ogg",
        std::vector<std::uint8_t>(ogg.begin(), ogg.begin() + static_cast<long>(ogg.size() - 40)));
    // The smallest content root used here: a project file naming its first scene, and that scene
    // with no objects.
    const std::string project = R"({"firstScene": "Main"})";
    const std::string scene = R"({"objects": []})";
    WriteBytes(root / "project.json", {project.begin(), project.end()});
    WriteBytes(root / "scenes" / "Main.json", {scene.begin(), scene.end()});
    struct Case {
        const char* resource;
        const char* clip;
        const char* runReason;    // what the run's warning says
        const char* checkReason;  // what the check says
    };
    // The order counts: the findings of the content check are compared with these entries by index
    // at the end of the test.
    const Case cases[] = {
        {"Cut", "sounds/cut.ogg", "truncated", "truncated"},
        {"Gone", "sounds/gone.ogg", "cannot open", "missing file"},
    };
    // Each resource is one object whose first component refers to the clip, which is where the
    // path /components/0/fields/clip expected below comes from.
    for (const Case& c : cases) {
        const std::string speaker =
            std::string(
                R"({"name": "Speaker", "components": [{"type": "AudioSource", "fields": {"clip": {"asset": ")") +
            c.clip + R"("}}}]})";
        WriteBytes(root / "resources" / (std::string(c.resource) + ".json"),
                   {speaker.begin(), speaker.end()});
    }

    for (const Case& c : cases) {
        // A new harness for each case keeps them apart. It starts before the capture does, so only
        // output from the load itself counts towards the single line.
        testkit::EngineHarness harness(EngineOnly(root.string()));
        std::vector<engine::ContentError> errors;
        testing::internal::CaptureStderr();
        engine::GameObject* speaker =
            engine::Resources::LoadWithErrors<engine::GameObject>(c.resource, errors);
        const std::string said = testing::internal::GetCapturedStderr();
        // In a run the bad clip is a warning and not a content error. The message may call front()
        // because gtest evaluates it only when the check fails, and then the list is not empty.
        EXPECT_TRUE(errors.empty()) << c.clip << ": " << errors.front().ToString();
        ASSERT_NE(speaker, nullptr) << c.clip;
        EXPECT_NE(said.find(c.clip), std::string::npos) << said;
        EXPECT_NE(said.find(c.runReason), std::string::npos) << said;
        EXPECT_NE(said.find("silence"), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
        // The field is not left null: it holds a clip in the Failed state with no samples, so code
        // using the source needs no special case.
        engine::AudioClip* clip = speaker->GetComponent<engine::AudioSource>()->clip();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->loadState(), AudioDataLoadState::Failed);
        EXPECT_EQ(clip->samples(), 0);
    }

    const std::vector<engine::ContentError> checked = engine::CheckContent(root.string());
    // Exactly two, so the project and scene files add no findings of their own. ASSERT also guards
    // the indexing below.
    ASSERT_EQ(checked.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string text = checked[i].ToString();
        EXPECT_NE(text.find(cases[i].clip), std::string::npos) << text;
        EXPECT_NE(text.find(cases[i].checkReason), std::string::npos) << text;
        EXPECT_NE(text.find("/components/0/fields/clip"), std::string::npos) << text;
    }
}

// A cache that is let go frees the clips it decoded: at once those that never played, even
// when no frame runs after it, and the one a source was playing once the mixer has let go.
TEST(AudioClipTest, ADiscardedAssetCacheFreesItsDecodedClips) {
    Scratch scratch;
    const fs::path root = scratch.dir / "content";
    // 4800 frames are 0.1 s, or six steps of 800 frames, so the played clip is still going after
    // the single step below.
    const std::vector<std::int16_t> values(4800, 8000);
    for (const char* name : {"a.wav", "b.wav", "played.wav"})
        WriteBytes(root / "sounds" / name, Wav(1, 48000, values));

    testkit::EngineHarness harness(EngineOnly());
    harness.EmptyScene();
    auto* source = harness.Create("Speaker").AddComponent<engine::AudioSource>();
    // Weak pointers watch the sample data without keeping it alive.
    std::vector<std::weak_ptr<const engine::AudioSamples>> decoded;
    {
        // The cache owns the clips and dies with this block. The loader is declared after it and
        // so goes first, never left with a dead cache.
        engine::AssetCache cache;
        std::vector<engine::ContentError> errors;
        engine::ContentLoader loader(root, cache, errors);
        for (const char* path : {"sounds/a.wav", "sounds/b.wav", "sounds/played.wav"}) {
            auto* clip = dynamic_cast<engine::AudioClip*>(loader.LoadAsset(path));
            ASSERT_NE(clip, nullptr)
                << path << ": " << (errors.empty() ? "" : errors[0].ToString());
            ASSERT_NE(clip->sampleData(), nullptr) << path;
            decoded.push_back(clip->sampleData());
            // Each clip is assigned in turn but only the last, played.wav, is still set when Play
            // is called. The first two have touched a source without ever reaching the mixer.
            source->SetClip(clip);
        }
        source->Play();
        harness.Step(1);
        ASSERT_TRUE(source->isPlaying());
        // Takes the clip off the source before the cache destroys it, so that the source is not
        // left referring to it.
        source->SetClip(nullptr);
    }
    // No step may come between the end of the block and these two checks, or they would no longer
    // show that unplayed clips are freed at once.
    EXPECT_TRUE(decoded[0].expired()) << "a clip that never played outlived its cache";
    EXPECT_TRUE(decoded[1].expired()) << "a clip that never played outlived its cache";
    harness.Step(2);
    EXPECT_TRUE(decoded[2].expired()) << "the played clip outlived its cache";
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace
