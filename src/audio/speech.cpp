/*
 * Speaks texts through a speech engine, with a null engine filling its place before init, after
 * release and when no real one opens, so stop can call it without a check. init sets the voice
 * count and the available flag that voice_name, say and set_volume test before they reach the
 * engine. The chosen voice and the volume are applied afresh on every say.
 */
#include "audio/speech.h"

#include "audio/sound_manager.h"
#include "platform/platform_log.h"

#include <algorithm>
#include <cstdio>

Speech* g_speech = nullptr;

Speech::Speech() : engine_(create_null_speech_engine()) {}

Speech::~Speech() { release(); }

bool Speech::init() {
  release();
  char language[32];
  user_language(language, sizeof language);
  char error[160] = {};
  SpeechEngine* engine = open_speech_engine(language, error, sizeof error);
  if (!engine) return false;
  engine_.reset(engine);
  voice_count = std::min(engine_->voice_count(), kMaxVoices);
  available = 1;
  return true;
}

void Speech::release() {
  engine_.reset(create_null_speech_engine());
  voice_count = 0;
  available = 0;
}

// UTF-8 to Latin-1; characters outside Latin-1 become '?'.
static void utf8_to_latin1(const char* in, char* out, int size) {
  int n = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(in);
  while (*p && n < size - 1) {
    unsigned code = *p;
    int follow = 0;
    if (code >= 0xF0) code &= 0x07, follow = 3;
    else if (code >= 0xE0) code &= 0x0F, follow = 2;
    else if (code >= 0xC0) code &= 0x1F, follow = 1;
    else if (code >= 0x80) code = '?';
    ++p;
    // Stops at the first byte that is no continuation, the terminator included, so a cut-off
    // sequence ends with follow above 0 and gives '?'. Bytes C3 A9 give 3 << 6 | 0x29 = 0xE9.
    for (; follow > 0 && (*p & 0xC0) == 0x80; --follow, ++p) code = code << 6 | (*p & 0x3F);
    out[n++] = static_cast<char>(code < 0x100 && follow == 0 ? code : '?');
  }
  out[n] = '\0';
}

void Speech::voice_name(int i, char* out, int size) const {
  if (!out || size <= 0 || i < 0 || i >= voice_count) return;
  utf8_to_latin1(engine_->voice_description(i), out, size);
}

void Speech::say(const char* text) {
  if (!speech_on || !available || !text || !*text) return;
  if (selected_voice < 0 || selected_voice >= voice_count) return;
  if (!engine_->select_voice(selected_voice)) return;
  engine_->set_volume(g_sound ? g_sound->volume_speech : 100);
  if (g_sound) engine_->speak(g_sound->device(), text);
}

void Speech::stop() { engine_->stop(); }

void Speech::set_volume(int volume) {
  if (available) engine_->set_volume(std::clamp(volume, 0, 100));
}
