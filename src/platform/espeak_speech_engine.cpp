// Speech over espeak-ng. Synthesis runs to completion inside speak (espeak is far faster than
// real time and this keeps the program on one thread); the samples then play as one buffer of
// the sound device, so speaking never waits for the words to be heard.

#include "platform/no_index.h"
#include "platform/platform_log.h"
#include "platform/sound_device.h"
#include "platform/speech_engine.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Set by open_speech_engine on success and cleared by the engine's destructor, so a second engine
// can open only after the first is deleted.
bool g_engine_open = false;

struct Voice {
  std::string name;
  std::string language;  // the first language the voice speaks
};

// 0 exact language, 1 same primary language, 2 any other.
int language_rank(const espeak_VOICE* v, const std::string& user) {
  // Without a '-' find gives npos and substr keeps the whole tag, so "de" is its own primary
  // language.
  std::string user_primary = user.substr(0, user.find('-'));
  int best = 2;
  // languages: a sequence of (priority byte, language text, NUL), ended by a zero priority.
  for (const char* p = v->languages; p && *p; p += std::strlen(p + 1) + 2) {
    // p stands on the priority byte, so the text starts at p + 1; the loop's step adds 2 for that
    // byte and the NUL.
    std::string lang = p + 1;
    if (lang == user) return 0;
    if (lang.substr(0, lang.find('-')) == user_primary) best = 1;
  }
  return best;
}

// Latin-1 codes equal the first 256 Unicode code points, so two bytes are the most a character
// needs: 0xE9 becomes 0xC3 0xA9.
void latin1_to_utf8(const char* text, std::string& out) {
  out.clear();
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 0x80) {
      out += static_cast<char>(*p);
    } else {
      out += static_cast<char>(0xC0 | (*p >> 6));
      out += static_cast<char>(0x80 | (*p & 0x3F));
    }
  }
}

// Called by espeak-ng during espeak_Synth, possibly many times for one text. Each block is
// appended to the vector that speak passed as user data; a call with no samples adds nothing.
// Returning 0 lets the synthesis go on.
int collect_samples(short* wav, int count, espeak_EVENT* events) {
  if (wav && count > 0 && events && events->user_data) {
    auto* samples = static_cast<std::vector<int16_t>*>(events->user_data);
    samples->insert(samples->end(), wav, wav + count);
  }
  return 0;
}

// Speaks one text at a time: speak synthesises into a local vector, then hands the samples to a
// device buffer held in playing_. That buffer is what stop, speaking and set_volume act on, and it
// must be gone before the sound device that made it.
class EspeakEngine : public SpeechEngine {
 public:
  EspeakEngine(int rate, std::vector<Voice> voices) : rate_(rate), voices_(std::move(voices)) {}
  ~EspeakEngine() override {
    playing_.reset();
    // Only the flag is cleared; espeak-ng itself stays initialised for the next engine.
    g_engine_open = false;
  }

  bool is_real() const override { return true; }
  int voice_count() const override { return static_cast<int>(voices_.size()); }
  const char* voice_description(int i) const override {
    return i >= 0 && i < voice_count() ? voices_[static_cast<size_t>(i)].name.c_str() : "";
  }
  bool select_voice(int i) override {
    if (i < 0 || i >= voice_count()) return false;
    // Choosing the current voice again costs no call to the library; selected_ changes only after
    // espeak-ng has accepted the voice.
    if (i == selected_) return true;
    if (espeak_SetVoiceByName(voices_[static_cast<size_t>(i)].name.c_str()) != EE_OK) return false;
    selected_ = i;
    return true;
  }
  void set_volume(int volume) override {
    volume_ = std::clamp(volume, 0, 100);
    // A text already being heard changes volume at once; otherwise speak applies the stored value
    // to its new buffer.
    if (playing_) playing_->set_volume(device_volume());
  }
  int volume() const override { return volume_; }

  bool speak(SoundDevice& device, const char* text) override {
    // Comes before the checks, so even a call that then returns false silences the previous text.
    stop();
    if (!text || !*text) return false;
    // Nothing would be heard: spare the synthesis.
    if (!device.is_real()) return false;
    // With no voice chosen yet, voice 0 is taken, the best match for the user's language after the
    // sort in open_speech_engine.
    if (selected_ < 0 && !select_voice(0)) return false;
    std::string utf8;
    latin1_to_utf8(text, utf8);
    std::vector<int16_t> samples;
    // The size counts the closing NUL. The address of samples reaches collect_samples as
    // user_data, and the vector is complete on return because the output mode is synchronous.
    espeak_ERROR e = espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0,
                                  espeakCHARS_UTF8, nullptr, &samples);
    if (e != EE_OK || samples.empty()) return false;
    WaveFormat format;
    format.format_tag = WAVE_FORMAT_PCM_TAG;
    format.channels = 1;
    format.samples_per_sec = static_cast<uint32_t>(rate_);
    format.bits_per_sample = 16;
    // One channel of 16 bits makes 2 bytes a frame, so a rate of 22050 gives 44100 bytes a second.
    format.block_align = 2;
    format.avg_bytes_per_sec = static_cast<uint32_t>(rate_) * 2;
    playing_.reset(
        device.create_buffer(format, samples.data(), static_cast<uint32_t>(samples.size() * 2)));
    if (!playing_) return false;
    playing_->set_volume(device_volume());
    playing_->play(false);
    return true;
  }
  void stop() override { playing_.reset(); }
  bool speaking() const override { return playing_ && playing_->playing(); }

 private:
  // The linear volume in hundredths of a decibel.
  int device_volume() const {
    // Zero is handled apart because its logarithm is minus infinity.
    if (volume_ <= 0) return SOUND_VOLUME_MIN;
    // Volume 100 gives 0, 50 gives -602 and 10 gives -2000.
    return static_cast<int>(std::lround(2000.0 * std::log10(volume_ / 100.0)));
  }

  int rate_;
  std::vector<Voice> voices_;
  int selected_ = kNoIndex;
  int volume_ = 100;
  std::unique_ptr<SoundBuffer> playing_;
};

// Stands in where there is no speech: it has no voices and speak refuses, but the volume is still
// clamped and kept so that it reads back as set.
class NullSpeechEngine : public SpeechEngine {
 public:
  bool is_real() const override { return false; }
  int voice_count() const override { return 0; }
  const char* voice_description(int) const override { return ""; }
  bool select_voice(int) override { return false; }
  void set_volume(int volume) override { volume_ = std::clamp(volume, 0, 100); }
  int volume() const override { return volume_; }
  bool speak(SoundDevice&, const char*) override { return false; }
  void stop() override {}
  bool speaking() const override { return false; }

 private:
  int volume_ = 100;
};

}  // namespace

// Turns the locale of the environment into a language tag in the form language_rank compares:
// "de_DE.UTF-8" becomes "de-de". The result is cut to fit size.
void user_language(char* out, int size) {
  if (!out || size <= 0) return;
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    value = std::getenv(name);
    // The first variable that is not empty decides alone: LC_ALL set to "C" gives "en" whatever
    // LANG holds.
    if (value && *value) break;
  }
  std::string tag;
  if (value && std::strcmp(value, "C") != 0 && std::strncmp(value, "C.", 2) != 0 &&
      std::strcmp(value, "POSIX") != 0) {
    for (const char* p = value; *p && *p != '.' && *p != '@'; ++p)
      tag += *p == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  }
  if (tag.empty()) tag = "en";
  std::snprintf(out, static_cast<size_t>(size), "%s", tag.c_str());
}

SpeechEngine* open_speech_engine(const char* language, char* error, int error_size) {
  // espeak-ng keeps its state in the process: one engine at a time.
  if (g_engine_open) {
    std::snprintf(error, static_cast<size_t>(error_size), "Speech is already in use");
    return nullptr;
  }
  // espeak-ng is initialised once for the life of the process: terminating it and starting it
  // again deadlocks in this version of the library.
  static int rate =
      espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
  // The static rate is the sample rate, or an error when not positive; a failed start is
  // remembered too, so later calls fail without trying again.
  if (rate <= 0) {
    std::snprintf(error, static_cast<size_t>(error_size), "No speech voices");
    return nullptr;
  }
  espeak_SetSynthCallback(collect_samples);
  std::string user = language && *language ? language : "en";
  std::vector<std::pair<int, Voice>> ranked;
  const espeak_VOICE** list = espeak_ListVoices(nullptr);
  for (int i = 0; list && list[i]; ++i) {
    const espeak_VOICE* v = list[i];
    // A voice without a name could not be selected, since select_voice goes by name.
    if (!v->name) continue;
    Voice voice;
    voice.name = v->name;
    voice.language = v->languages && *v->languages ? v->languages + 1 : "";
    ranked.emplace_back(language_rank(v, user), voice);
  }
  // Stable, so voices of equal rank keep the order espeak-ng listed them in. For "de-at" a "de-at"
  // voice comes first, then "de", then the others.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Voice> voices;
  for (auto& r : ranked) voices.push_back(std::move(r.second));
  if (voices.empty()) {
    std::snprintf(error, static_cast<size_t>(error_size), "No speech voices");
    return nullptr;
  }
  // Set only once nothing can be refused any more, so that a failed open does not block a later
  // one.
  g_engine_open = true;
  auto* engine = new EspeakEngine(rate, std::move(voices));
  return engine;
}

SpeechEngine* create_null_speech_engine() { return new NullSpeechEngine; }
