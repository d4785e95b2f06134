#pragma once
// Speaks texts aloud (status messages, tutorial messages, the sound screen's voice test) with a
// voice the user chooses; speaking never waits and cuts off whatever was being said.

#include "platform/speech_engine.h"

#include <cstdint>
#include <memory>

constexpr int kMaxVoices = 24;

class Speech {
 public:
  Speech();
  ~Speech();
  Speech(const Speech&) = delete;
  Speech& operator=(const Speech&) = delete;

  // Lists the voices (at most kMaxVoices); speech plays through the sound device of g_sound.
  bool init();
  void release();
  // The description of voice i as Latin-1 text of at most size - 1 characters; nothing when
  // there is no voice i.
  void voice_name(int i, char* out, int size) const;
  void say(const char* text);
  void stop();
  // 0..100, when the voice exists.
  void set_volume(int volume);

  SpeechEngine& engine() { return *engine_; }

  uint8_t speech_on = 1;
  uint8_t available = 0;
  int voice_count = 0;
  int selected_voice = 0;

 private:
  std::unique_ptr<SpeechEngine> engine_;
};

extern Speech* g_speech;
