#pragma once
// Text to speech: the installed voices with their descriptions (those matching the user's
// language first), a chosen voice, a volume, and speaking without waiting, dropping whatever was
// still being spoken. The samples play through a sound device.

class SoundDevice;

class SpeechEngine {
 public:
  virtual ~SpeechEngine() = default;
  virtual bool is_real() const = 0;
  virtual int voice_count() const = 0;
  // UTF-8 description of voice i; empty when there is no voice i.
  virtual const char* voice_description(int i) const = 0;
  virtual bool select_voice(int i) = 0;
  // 0..100, a linear scale of loudness.
  virtual void set_volume(int volume) = 0;
  virtual int volume() const = 0;
  // Speaks Latin-1 text through device; returns at once, and what was being spoken is cut off.
  virtual bool speak(SoundDevice& device, const char* text) = 0;
  virtual void stop() = 0;
  virtual bool speaking() const = 0;
};

// The user's language as a lower-case tag ("en-us") from the locale settings; "en" when unset.
void user_language(char* out, int size);

// Speech over the installed voices; null with the reason in error when no voices can be listed.
// language orders the voices.
SpeechEngine* open_speech_engine(const char* language, char* error, int error_size);
// The engine with no voices: nothing is ever spoken.
SpeechEngine* create_null_speech_engine();
